"""The examples of docs/python.md run as written, from the top of the source
tree against the samples in examples/, so that the page cannot drift from
the package."""

import os
import re
from pathlib import Path

import pytest

PAGE = Path(os.environ.get("GEOSPOT_EXAMPLES", "examples")).parent / "docs" / "python.md"
TEXT = PAGE.read_text() if PAGE.is_file() else ""
# (line, code) of each ```python block of the page.
EXAMPLES = [(TEXT.count("\n", 0, found.start()) + 2, found.group(1))
            for found in re.finditer(r"^```python\n(.*?)^```$", TEXT, flags=re.S | re.M)]
# What an example needs beyond numpy, by the words that show it.
NEEDS = [("xarray", "xarray", "python3-xarray"), ("dask", "dask.array", "python3-dask"),
         ("geospot.stack", "dask.array", "python3-dask")]


def test_the_page_has_an_example_for_numpy_xarray_and_dask():
    sections = re.split(r"^## ", TEXT, flags=re.M)
    for name in ("numpy", "xarray", "Dask"):
        (section,) = [s for s in sections if s.startswith(name + "\n")]
        assert "```python\n" in section, name


@pytest.mark.parametrize("line, code", EXAMPLES, ids=[f"python.md:{line}" for line, _ in EXAMPLES])
def test_the_example_runs(examples_dir, monkeypatch, line, code):
    for word, module, package in NEEDS:
        if word in code:
            pytest.importorskip(module, reason=f"{module} is missing (Debian: {package}): the example is not run")
    monkeypatch.chdir(examples_dir.parent)
    exec(compile(code, f"{PAGE}:{line}", "exec"), {"__name__": "docs_example"})
