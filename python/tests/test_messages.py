"""What geospot.open says of a file it does not take for an image, as
geospot says it: why the header cannot be read, or what size of pixel file
it describes."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

import geospot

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


@pytest.mark.parametrize("header, said", [
    ({"LAYOUT": "BIP"}, "its header says LAYOUT BIP, but the module reads every image as band-interleaved by line"),
    ({"PIXELTYPE": "COMPLEX"}, "its header says PIXELTYPE COMPLEX"),
])
def test_what_the_module_does_not_follow_is_warned_of_at_open(write_image, header, said):
    import geospot
    path = write_image("odd", {"NROWS": 2, "NCOLS": 4, "NBANDS": 1, "NBITS": 8, **header}, bytes(8))
    with pytest.warns(geospot.ImageWarning) as caught:
        image = geospot.open(path)
    assert len(caught) == 1 and str(caught[0].message).startswith(f"{path}: warning: {said}")
    assert len(image.warnings) == 1 and image.warnings[0].startswith(said)


def test_an_image_the_module_reads_as_written_opens_without_warning(examples_dir):
    import warnings
    import geospot
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert geospot.open(examples_dir / "terrain.bil").warnings == ()


def test_a_pixel_file_of_another_size_is_told_the_size_its_header_describes(tmp_path):
    path = tmp_path / "short.bil"
    header = path.with_suffix(".hdr")
    header.write_text("NCOLS 160\nNROWS 120\nNBANDS 3\n")
    path.write_bytes(bytes(1000))
    with pytest.raises(geospot.NotAnImage) as raised:
        geospot.open(path)
    assert str(raised.value) == (f"{path}: not a GeoSPOT image (its header {header} describes a pixel file of 57,600 "
                                 f"bytes, SKIPBYTES 0 + NROWS 120 x TOTALROWBYTES 480; {path} has 1,000)")
