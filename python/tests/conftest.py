"""Fixtures of the geospot package's tests: the built programs, sample
images made by geospot-make-samples, and small images written here."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

# One of each kind geospot-make-samples writes, by kind.
SAMPLE_KINDS = ["rgb", "clr", "pal", "grey", "4bit"]


def _program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} is not set: run the tests through ctest, which names the built programs")
    return path


@pytest.fixture(scope="session")
def examples_dir():
    return Path(_program("GEOSPOT_EXAMPLES"))


@pytest.fixture(scope="session")
def make_sample(tmp_path_factory):
    """make_sample(kind, width=None, height=None) -> (pixel file, expected PNM)."""
    tool = _program("GEOSPOT_MAKE_SAMPLES")
    folder = tmp_path_factory.mktemp("samples")

    def make(kind, width=None, height=None, name=None):
        base = folder / (name or f"{kind}-{width}x{height}")
        command = [tool, "--kind", kind, "--out", str(base), "--expected", str(base) + ".pnm"]
        if width:
            command += ["--width", str(width), "--height", str(height)]
        subprocess.run(command, check=True)
        return base.with_suffix(".bil"), Path(str(base) + ".pnm")

    return make


def read_pnm(path):
    """The pixels of a binary PNM (P5 of 8 or 16 bits, P6 of 8) as numpy."""
    data = Path(path).read_bytes()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1  # the single whitespace byte after the maximum
    kind, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    dtype = ">u2" if top > 255 else "u1"
    shape = (height, width, 3) if kind == b"P6" else (height, width)
    return np.frombuffer(data[at:], dtype=dtype).reshape(shape)


def pack_samples(values, bits):
    """One-band rows as a pixel file stores them: samples packed from the
    high bit down, each row padded to whole bytes."""
    out = bytearray()
    for row in values:
        text = "".join(format(int(v), f"0{bits}b") for v in row)
        text += "0" * (-len(text) % 8)
        out += bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))
    return bytes(out)


@pytest.fixture
def write_image(tmp_path):
    """write_image(name, header, pixels) -> pixel file: a .bil and its .hdr."""

    def write(name, header, pixels):
        base = tmp_path / name
        base.with_suffix(".hdr").write_text("".join(f"{k} {v}\n" for k, v in header.items()))
        base.with_suffix(".bil").write_bytes(pixels)
        return base.with_suffix(".bil")

    return write
