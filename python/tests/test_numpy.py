"""geospot.Image as numpy users expect: len, indexing, numpy.asarray, and
read() of single rows and stepped slices, fetching only the rows asked for."""

import numpy as np
import pytest

import geospot

KEYS = [
    0, -1, 7, np.int64(3),
    slice(None), slice(0, 10, 2), slice(None, None, -1), slice(50, 3, -7), slice(-5, None, 3),
    slice(10, 10), slice(40, 10), slice(5, 10, -1), slice(-3, 0, -1), slice(5, 10**6, 9), slice(10**6, None, -11),
    (slice(2, 30, 4), slice(5, 9)), (-2, slice(None, None, -3)), (slice(None, 8), 4), (3, 5),
    (Ellipsis, 2), (slice(1, 4), Ellipsis), (Ellipsis,), (), (slice(0, 6), [1, 5, 3]),
]


@pytest.mark.parametrize("name", ["scene", "bars"])  # three bands; one band of 4 bits
def test_indexing_gives_what_indexing_the_read_gives(examples_dir, name):
    image = geospot.open(examples_dir / f"{name}.bil")
    full = image.read()
    assert len(image) == image.height == full.shape[0]
    np.testing.assert_array_equal(np.stack(list(image)), full)  # iterating gives the rows in turn
    for key in KEYS + ([(slice(None, None, 5), slice(None, None, 5), 0), (0, 0, slice(None, None, -1)),
                        (2, slice(None), [0, 1]), (slice(3, 9, 2), [4, 1], [2, 0])] if image.bands == 3 else []):
        np.testing.assert_array_equal(image[key], full[key], err_msg=f"image[{key!r}]")
        assert image[key].shape == full[key].shape
        if not isinstance(key, tuple):
            np.testing.assert_array_equal(image.read(rows=key), full[key], err_msg=f"read(rows={key!r})")


@pytest.mark.parametrize("key, error, words", [
    (64, IndexError, "row 64 is outside the image's 64 rows"),
    (-65, IndexError, "outside"),
    ((0, 0, 0), IndexError, "too many indices"),
    ((Ellipsis, 0, Ellipsis), IndexError, "single ellipsis"),
    ([1, 2], TypeError, "integer or a slice, not list"),
    (None, TypeError, "not None"),
    (2.0, TypeError, "not float"),
    (True, TypeError, "not bool"),
])
def test_an_index_the_array_would_refuse_is_refused(examples_dir, key, error, words):
    image = geospot.open(examples_dir / "bars.bil")  # 64 rows of one band
    with pytest.raises(error, match=words):
        image[key]


def test_read_takes_the_same_rows_as_indexing(examples_dir):
    image = geospot.open(examples_dir / "scene.bil")
    with pytest.raises(IndexError, match="row 120 is outside"):
        image.read(rows=120)
    with pytest.raises(TypeError, match="integer or a slice"):
        image.read(rows="0:5")
    full = image.read(threads=1)
    for rows in (slice(3, 90, 7), slice(None, None, -2), 9):
        np.testing.assert_array_equal(image.read(rows=rows, threads=2), full[rows])
    with pytest.raises(ValueError, match="threads must be at least 1"):
        image.read(rows=slice(0, 5, 2), threads=0)


def test_numpy_asarray_reads_the_whole_image_in_the_dtype_asked_for(examples_dir):
    image = geospot.open(examples_dir / "terrain.bil")
    full = image.read()
    as_array = np.asarray(image)
    assert as_array.dtype == np.uint8 and as_array.shape == full.shape
    np.testing.assert_array_equal(as_array, full)
    as_float = np.array(image, dtype=np.float32)
    assert as_float.dtype == np.float32
    np.testing.assert_array_equal(as_float, full.astype(np.float32))
    # As numpy 2 calls it: a fresh array for copy=True and None, a refusal for
    # copy=False, since the image holds no pixels the array could share.
    np.testing.assert_array_equal(image.__array__(copy=True), full)
    np.testing.assert_array_equal(image.__array__(np.uint16, copy=None), full.astype(np.uint16))
    with pytest.raises(ValueError, match="holds no pixels"):
        image.__array__(copy=False)
    assert np.mean(image) == full.mean()


def test_rows_not_picked_are_not_fetched(write_image):
    width, height = 4096, 4096  # 16 MiB of one band
    pixels = (np.arange(width * height, dtype=np.uint64) % 251).astype(np.uint8).reshape(height, width)
    image = geospot.open(write_image("tall", {"NCOLS": width, "NROWS": height}, pixels.tobytes()))

    def bytes_read():
        with open("/proc/self/io") as io:
            return int(next(line for line in io if line.startswith("rchar")).split()[1])

    image[0]
    # Each row fetched costs its bytes and at most one read-ahead of the host
    # file (128 KiB; 1 MiB allowed): far less than the rows passed over.
    for key, rows in [(slice(None, None, 1400), 3), (slice(None, None, -2000), 3), (3000, 1), (slice(9, 5, -1), 4),
                      ((slice(2000, 2004), slice(5, 9)), 4), (slice(100, None, 4095), 1)]:
        before = bytes_read()
        got = image[key]
        assert bytes_read() - before < rows * (width + 2**20), key
        np.testing.assert_array_equal(got, pixels[key])
