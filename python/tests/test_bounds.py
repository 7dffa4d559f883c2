"""Image.read works no more than the pixel file can hold, as geospot does:
a header that asks for far more rows than its file stores is refused in a
few MB unless force=True, and memory that cannot be had is a geospot.Error.
Each case runs in a process of its own, which reports its peak memory."""

import json
import os
import subprocess
import sys
import textwrap

import pytest

import geospot

# Peak memory a refusal may add to a process that has imported the package.
FEW_MB = 16 * 1024 * 1024

CHILD = textwrap.dedent("""
    import json, resource, sys
    import numpy
    import geospot
    path, force, rows, limit = sys.argv[1], sys.argv[2] == "1", json.loads(sys.argv[3]), int(sys.argv[4])
    if limit:  # on top of what the process has mapped so far
        with open("/proc/self/statm") as statm:
            mapped = int(statm.read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (mapped + limit, mapped + limit))
    def peak():
        return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    before = peak()
    outcome = {}
    try:
        image = geospot.open(path, force=force)
        pixels = image.read(rows=None if rows is None else slice(*rows))
        outcome["shape"] = list(pixels.shape)
    except BaseException as e:
        outcome["error"] = [type(e).__name__, isinstance(e, geospot.Error), str(e)]
    outcome["added"] = peak() - before
    print(json.dumps(outcome))
""")


def run_child(path, force=False, rows=None, limit=0):
    env = dict(os.environ, MALLOC_PERTURB_="0")
    done = subprocess.run([sys.executable, "-c", CHILD, str(path), "1" if force else "0", json.dumps(rows), str(limit)],
                          capture_output=True, text=True, env=env, check=True)
    return json.loads(done.stdout)


def header_over(write_image, name, header, size):
    return write_image(name, header, bytes(size))


# Headers over files they cannot describe; each would deliver far more than
# 16 times its pixel file plus 16 MiB.
UNBOUNDED = [
    ("endless row", {"NCOLS": 2147483647, "NROWS": 1, "TOTALROWBYTES": 0}, 0),
    ("three bands of one byte a row", {"NCOLS": 100000, "NROWS": 10000, "NBANDS": 3, "BAND_RGB": 123,
                                       "BANDROWBYTES": 1}, 30000),
]


@pytest.mark.parametrize("name, header, size", UNBOUNDED, ids=[c[0] for c in UNBOUNDED])
def test_a_header_beyond_its_file_is_refused_in_a_few_mb(write_image, name, header, size):
    path = header_over(write_image, name.replace(" ", "-"), header, size)
    outcome = run_child(path)
    kind, is_ours, message = outcome["error"]
    assert is_ours and kind == "UnboundedWork", outcome
    assert message.startswith(f"{path}: would deliver ") and "force=True" in message, message
    assert outcome["added"] < FEW_MB, outcome


def test_no_rows_of_an_endless_width_cost_nothing(write_image):
    path = header_over(write_image, "no-rows", {"NCOLS": 2147483647, "NROWS": 0, "TOTALROWBYTES": 0}, 0)
    outcome = run_child(path)
    assert outcome.get("shape") == [0, 2147483647], outcome
    assert outcome["added"] < FEW_MB, outcome


def test_force_lifts_the_rule(write_image):
    # 20 MB of rows from an empty file: just beyond the rule, cheap to read.
    path = header_over(write_image, "forced", {"NCOLS": 20_000_000, "NROWS": 1, "TOTALROWBYTES": 0}, 0)
    with pytest.raises(geospot.UnboundedWork, match="would deliver 20000000 bytes of rows from a pixel file of 0 bytes"):
        geospot.open(path).read()
    pixels = geospot.open(path, force=True).read()
    assert pixels.shape == (1, 20_000_000) and not pixels.any()


@pytest.mark.parametrize("rows", [None, [1, 1]], ids=["the array", "a row passed over"])
def test_memory_that_cannot_be_had_is_a_geospot_error(write_image, rows):
    # Forced, each needs 2 GiB or more: for its array, or for the row a read
    # from row 1 passes over; the process may map 1 GiB more than it has.
    path = header_over(write_image, "huge", {"NCOLS": 2147483647, "NROWS": 2, "TOTALROWBYTES": 0}, 0)
    outcome = run_child(path, force=True, rows=rows, limit=1 << 30)
    kind, is_ours, message = outcome["error"]
    assert is_ours and kind == "ReadError", outcome
    assert message.startswith(f"{path}: ") and "memory" in message, message


def test_an_array_beyond_any_memory_is_a_geospot_error(write_image):
    path = header_over(write_image, "vast", {"NCOLS": 2147483647, "NROWS": 2147483647, "TOTALROWBYTES": 0}, 0)
    with pytest.raises(geospot.ReadError, match="memory"):
        geospot.open(path, force=True).read()
