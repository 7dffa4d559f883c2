"""What geospot.open says of a header it cannot read: the reason, as
geospot says it, not that the header does not describe its file."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

CHILD = """
import sys, geospot
try:
    geospot.open(sys.argv[1])
except geospot.NotAnImage as e:
    print(e)
"""


def run_unprivileged(path):
    """The child's output, run as a user for whom mode 000 keeps a file shut:
    this one when it is not root, else nobody; None when neither can."""
    command = [sys.executable, "-c", CHILD, str(path)]
    if os.geteuid() != 0:
        return subprocess.run(command, capture_output=True, text=True).stdout
    if shutil.which("setpriv") is None:
        return None
    done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command,
                          capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else None


def test_a_header_that_cannot_be_read_is_told_with_the_reason():
    # A folder of its own: pytest's lies in one only root may enter.
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)
        path = Path(folder) / "locked.bil"
        path.write_bytes(bytes(8))
        header = path.with_suffix(".hdr")
        header.write_text("NCOLS 4\nNROWS 2\n")
        os.chmod(header, 0)
        said = run_unprivileged(path)
    if said is None:
        pytest.skip("no user without privileges can run the package here")
    assert said.strip() == f"{path}: not a GeoSPOT image (its header {header} cannot be read: Permission denied)"
