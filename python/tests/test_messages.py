"""What geospot.open says of a header it cannot read: the reason, as
geospot says it, not that the header does not describe its file."""

import os
import shutil
import subprocess
import sys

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


def test_a_header_that_cannot_be_read_is_told_with_the_reason(tmp_path, write_image):
    path = write_image("locked", {"NCOLS": 4, "NROWS": 2}, bytes(8))
    os.chmod(tmp_path, 0o755)
    os.chmod(path.with_suffix(".hdr"), 0)
    said = run_unprivileged(path)
    if said is None:
        pytest.skip("no user without privileges can run the package here")
    assert said.strip() == f"{path}: not a GeoSPOT image (its header {path.with_suffix('.hdr')} cannot be read: " \
                           f"Permission denied)"
