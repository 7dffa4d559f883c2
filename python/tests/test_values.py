"""Image.read gives the numbers the pixel file stores, as its header says
they are stored (PIXELTYPE, BYTEORDER), or refuses with a geospot.Error
that says why."""

import numpy as np
import pytest

import geospot

WORDS = [258, 65528, 32768, 255]
SIGNED = [-8, 5, -32768, 32767]
FLOATS = [1.5, -2.25, 0.0, -1e30]


def stored(values, dtype):
    return np.array(values, dtype=dtype).tobytes()


# header keywords beyond NCOLS 2 and NROWS 2, the file's bytes, and the array read() gives.
CASES = [
    ("lsb-first 16", {"NBITS": 16}, stored(WORDS, "<u2"), np.array(WORDS, np.uint16), "unsigned", "little"),
    ("msb-first 16", {"NBITS": 16, "BYTEORDER": "M"}, stored(WORDS, ">u2"), np.array(WORDS, np.uint16),
     "unsigned", "big"),
    ("msbfirst 32", {"NBITS": 32, "BYTEORDER": "MSBFIRST"}, stored([1, 2 ** 32 - 8, 2 ** 31, 7], ">u4"),
     np.array([1, 2 ** 32 - 8, 2 ** 31, 7], np.uint32), "unsigned", "big"),
    ("signed 8", {"PIXELTYPE": "SIGNEDINT"}, stored([-8, 5, -128, 127], "i1"),
     np.array([-8, 5, -128, 127], np.int8), "signed", "little"),
    ("signed 16", {"NBITS": 16, "PIXELTYPE": "SIGNEDINT"}, stored(SIGNED, "<i2"), np.array(SIGNED, np.int16),
     "signed", "little"),
    ("signed 16 msb-first", {"NBITS": 16, "PIXELTYPE": "signedint", "BYTEORDER": "M"}, stored(SIGNED, ">i2"),
     np.array(SIGNED, np.int16), "signed", "big"),
    ("signed 32", {"NBITS": 32, "PIXELTYPE": "SIGNEDINT"}, stored([-8, 5, -2 ** 31, 2 ** 31 - 1], "<i4"),
     np.array([-8, 5, -2 ** 31, 2 ** 31 - 1], np.int32), "signed", "little"),
    ("float 32", {"NBITS": 32, "PIXELTYPE": "FLOAT"}, stored(FLOATS, "<f4"), np.array(FLOATS, np.float32),
     "float", "little"),
    ("float 32 msb-first", {"NBITS": 32, "PIXELTYPE": "FLOAT", "BYTEORDER": "M"}, stored(FLOATS, ">f4"),
     np.array(FLOATS, np.float32), "float", "big"),
    # Narrower than a byte: the sample values, whatever a picture would make of them.
    ("one bit", {"NBITS": 1, "NCOLS": 8}, bytes([0xAA, 0x55]),
     np.array([[1, 0] * 4, [0, 1] * 4], np.uint8), "unsigned", "little"),
]


@pytest.mark.parametrize("name, header, pixels, expected, pixel_type, byte_order", CASES, ids=[c[0] for c in CASES])
def test_read_gives_the_stored_numbers(write_image, name, header, pixels, expected, pixel_type, byte_order):
    fields = {"NCOLS": 2, "NROWS": 2, **header}
    image = geospot.open(write_image(name.replace(" ", "-"), fields, pixels))
    assert (image.pixel_type, image.byte_order) == (pixel_type, byte_order)
    values = image.read()
    assert values.dtype == expected.dtype == image.dtype
    np.testing.assert_array_equal(values, expected.reshape(image.shape))
    np.testing.assert_array_equal(image.read(rows=slice(1, 2)), expected.reshape(image.shape)[1:])


@pytest.mark.parametrize("header, why", [
    ({"NBANDS": 3, "NBITS": 16, "BAND_RGB": 123}, "three bands of 16 bits are delivered one byte per band and column"),
    ({"NBANDS": 3, "NBITS": 4, "BAND_RGB": 123}, "three bands of 4 bits are delivered one byte per band and column"),
    ({"NBITS": 16, "PIXELTYPE": "FLOAT"}, "floating-point samples of 16 bits"),
    ({"NBITS": 4, "PIXELTYPE": "SIGNEDINT"}, "signed samples of 4 bits"),
])
def test_what_no_array_holds_as_stored_is_refused_by_name(write_image, header, why):
    fields = {"NCOLS": 4, "NROWS": 2, **header}
    row = fields["NCOLS"] * fields["NBITS"] * fields.get("NBANDS", 1) // 8
    image = geospot.open(write_image("refused", fields, bytes(row * fields["NROWS"])))
    assert image.width == 4
    with pytest.raises(geospot.Error, match=why) as raised:
        image.read()
    assert str(raised.value).startswith(image.path + ": ")


def test_eight_bits_a_band_read_as_rgb(write_image):
    pixels = np.arange(24, dtype=np.uint8).reshape(2, 3, 4)  # rows, bands, columns as stored
    image = geospot.open(write_image("rgb", {"NCOLS": 4, "NROWS": 2, "NBANDS": 3, "BAND_RGB": 123}, pixels.tobytes()))
    np.testing.assert_array_equal(image.read(), pixels.transpose(0, 2, 1))
    assert (image.pixel_type, image.byte_order) == ("unsigned", "little")


def test_reads_shared_by_threads_give_the_stored_numbers(write_image):
    # 16 MiB of big-endian signed samples: a read shared by several readers.
    values = (np.arange(4096 * 2048, dtype=np.int64) % 65536 - 32768).astype(np.int16).reshape(2048, 4096)
    path = write_image("shared", {"NCOLS": 4096, "NROWS": 2048, "NBITS": 16, "PIXELTYPE": "SIGNEDINT",
                                  "BYTEORDER": "M"}, values.astype(">i2").tobytes())
    image = geospot.open(path)
    np.testing.assert_array_equal(image.read(threads=4), values)
    np.testing.assert_array_equal(image.read(rows=slice(1000, 2048), threads=3), values[1000:])


def test_xarray_carries_the_pixel_type_and_byte_order(write_image):
    xr = pytest.importorskip("xarray")
    path = write_image("dem", {"NCOLS": 2, "NROWS": 2, "NBITS": 16, "PIXELTYPE": "SIGNEDINT", "BYTEORDER": "M"},
                       stored(SIGNED, ">i2"))
    array = xr.open_dataarray(path, engine="geospot")
    assert (array.attrs["pixel_type"], array.attrs["byte_order"]) == ("signed", "big")
    assert array.dtype == np.int16
    np.testing.assert_array_equal(array.values[0], np.array(SIGNED, np.int16).reshape(2, 2))
