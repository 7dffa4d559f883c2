"""geospot.open and Image.read: attributes, pixels, row slices, errors."""

import errno
import os
import pickle
import subprocess
import threading
from pathlib import Path

import numpy as np
import pytest

import geospot
from conftest import SAMPLE_KINDS, pack_samples, read_pnm


@pytest.mark.parametrize("kind", SAMPLE_KINDS)
def test_read_shows_the_picture_the_sample_was_made_of(make_sample, kind):
    pixel_file, expected_pnm = make_sample(kind, name=kind)
    image = geospot.open(pixel_file)
    pixels = image.read()
    expected = read_pnm(expected_pnm)
    assert pixels.shape == image.shape == (image.height, image.width) + ((3,) if image.bands == 3 else ())
    assert pixels.dtype == image.dtype == np.uint8
    if image.bands == 3:
        assert image.palette is None
        np.testing.assert_array_equal(pixels, expected)
    elif expected.ndim == 2:  # grey: the samples themselves
        np.testing.assert_array_equal(pixels, expected)
    else:  # palette colour: the colours the samples index
        np.testing.assert_array_equal(image.palette[pixels][..., :3], expected)


def delivered_bytes(image, pixels):
    """The rows as the module delivers them: samples below a byte packed again."""
    if image.bands == 1 and image.bits < 8:
        return pack_samples(pixels, image.bits)
    return pixels.tobytes()


@pytest.mark.parametrize("example", sorted(p.stem for p in Path(os.environ.get("GEOSPOT_EXAMPLES", ".")).glob("*.bil")))
def test_read_gives_the_rows_geospot_delivers_as_raw(examples_dir, example):
    path = examples_dir / f"{example}.bil"
    raw = subprocess.run([os.environ["GEOSPOT_TOOL"], "convert", str(path), "--format", "raw", "-o", "-"],
                         check=True, capture_output=True).stdout
    image = geospot.open(path)
    assert delivered_bytes(image, image.read()) == raw


@pytest.mark.parametrize("name, attributes", [
    ("scene", dict(width=160, height=120, bands=3, bits=8, photometric="RGB", unit="centimetre", ppu=0.04)),
    ("terrain", dict(width=128, height=96, bands=1, bits=8, photometric="palette colour", unit="inch", ppu=1 / 24)),
    ("bars", dict(width=96, height=64, bands=1, bits=4, photometric="palette colour", unit="inch", ppu=100)),
])
def test_attributes_are_the_modules_answers(examples_dir, name, attributes):
    image = geospot.open(examples_dir / f"{name}.bil")
    for key in ("width", "height", "bands", "bits", "photometric"):
        assert getattr(image, key) == attributes[key]
    x, y, unit = image.resolution
    assert unit == attributes["unit"]
    assert x == pytest.approx(attributes["ppu"], rel=1e-6) and y == pytest.approx(attributes["ppu"], rel=1e-6)


@pytest.mark.parametrize("header, resolution, pixel_size, shown", [
    ({"MAPUNITS": "meters", "XDIM": 0.25, "YDIM": 0.25}, (0.04, 0.04), (25.0, 25.0), "0.04"),  # not 0.03999999910593033
    ({"MAPUNITS": "feet", "XDIM": 2, "YDIM": 2}, (0.041666668, 0.041666668), (24.0, 24.0), "0.041666668"),
    ({"MAPUNITS": "inches", "XDIM": 0.01, "YDIM": 0.02}, (100.0, 50.0), (0.01, 0.02), "100.0"),
    ({"MAPUNITS": "meters", "XDIM": 3, "YDIM": 3}, (0.0033333334, 0.0033333334), (300.0, 300.0), "0.0033333334"),
    ({}, (0.25, 0.5), (4.0, 2.0), "0.25"),  # no XDIM: 1 / NCOLS per unit of none
    ({"MAPUNITS": "meters", "XDIM": 0, "YDIM": 0}, (float("inf"),) * 2, (0.0, 0.0), "inf"),
])
def test_resolution_is_the_shortest_decimal_of_the_modules_value_with_the_pixel_size_beside_it(
        write_image, header, resolution, pixel_size, shown):
    image = geospot.open(write_image("res", {"NCOLS": 4, "NROWS": 2, **header}, bytes(8)))
    unit = {"meters": "centimetre", "feet": "inch", "inches": "inch"}.get(header.get("MAPUNITS"), "none")
    assert image.resolution == resolution + (unit,)
    assert image.pixel_size == pixel_size + (unit,)
    assert repr(image.resolution[0]) == shown


def test_the_packages_names_are_public_and_documented():
    public = sorted(name for name in dir(geospot) if not name.startswith("_"))
    assert public == sorted(set(geospot.__all__) - {"__version__"})  # no os, no DEFAULT_MODULE
    for name in public:
        assert (getattr(geospot, name).__doc__ or "").strip(), name
    for name in (n for n in dir(geospot.Image) if not n.startswith("_")):
        doc = getattr(geospot.Image, name).__doc__ or ""
        # pybind11 opens a method's doc with its signature: the words must follow it.
        words = doc.split("\n", 1)[1] if doc.startswith(name + "(") else doc
        assert words.strip(), f"Image.{name}"


def test_palette_is_the_colour_map_with_its_fourth_byte(examples_dir, write_image):
    palette = geospot.open(examples_dir / "terrain.bil").palette
    assert palette.shape == (256, 4) and palette.dtype == np.uint8
    assert (palette[:, 3] == 255).all()
    grey = geospot.open(write_image("grey", {"NCOLS": 4, "NROWS": 1}, bytes(4))).palette
    np.testing.assert_array_equal(grey[:, :3], np.repeat(np.arange(256, dtype=np.uint8)[:, None], 3, axis=1))


@pytest.mark.parametrize("bits, width", [(1, 11), (2, 7), (3, 9), (4, 5), (5, 6), (7, 3)])
def test_samples_below_a_byte_are_unpacked(write_image, bits, width):
    rng = np.random.default_rng(bits)
    values = rng.integers(0, 2 ** bits, size=(3, width), dtype=np.uint8)
    values[0, :] = 2 ** bits - 1  # every bit set: the last sample must not take padding
    row_bytes = (width * bits + 7) // 8
    image = geospot.open(write_image(f"b{bits}", {"NCOLS": width, "NROWS": 3, "NBITS": bits,
                                                  "TOTALROWBYTES": row_bytes}, pack_samples(values, bits)))
    pixels = image.read()
    assert pixels.dtype == np.uint8
    np.testing.assert_array_equal(pixels, values)


def test_samples_a_short_stored_row_does_not_hold_read_as_zero(write_image):
    # By default a row of 11 one-bit samples is stored in 11 * 1 // 8 = 1 byte.
    values = np.array([[1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1]] * 2, dtype=np.uint8)
    stored = bytes([0b10110111, 0b10110111])
    image = geospot.open(write_image("short", {"NCOLS": 11, "NROWS": 2, "NBITS": 1}, stored))
    expected = values.copy()
    expected[:, 8:] = 0
    np.testing.assert_array_equal(image.read(), expected)


@pytest.mark.parametrize("bits, dtype", [(16, "<u2"), (32, "<u4")])
def test_wide_samples_are_little_endian(write_image, bits, dtype):
    values = np.array([[0, 1, 258, 2 ** bits - 1], [4660, 2 ** (bits - 1), 255, 256]], dtype=np.uint64)
    image = geospot.open(write_image(f"w{bits}", {"NCOLS": 4, "NROWS": 2, "NBITS": bits},
                                     values.astype(dtype).tobytes()))
    pixels = image.read()
    assert pixels.dtype == np.dtype(dtype)
    np.testing.assert_array_equal(pixels, values)


@pytest.mark.parametrize("name", ["scene", "bars", "shapes"])
def test_row_slices_are_the_rows_of_the_full_read(examples_dir, name):
    image = geospot.open(examples_dir / f"{name}.bil")
    full = image.read()
    # Forward, backward and again forward on one image: the module starts
    # over at row 0 when asked for an earlier row.
    for rows in [slice(10, 20), slice(20, 35), slice(5, 8), slice(None, 3), slice(-4, None),
                 slice(30, 30), slice(40, 10**6), slice(0, None)]:
        np.testing.assert_array_equal(image.read(rows=rows), full[rows])


def padded_one_band(rng):
    pixels = rng.integers(0, 256, size=(40, 30), dtype=np.uint8)
    stored = b"\x01" * 7 + b"".join(row.tobytes() + b"\xee" * 5 for row in pixels)
    return {"NCOLS": 30, "NROWS": 40, "SKIPBYTES": 7, "TOTALROWBYTES": 35}, stored, pixels


def padded_three_bands(rng):
    pixels = rng.integers(0, 256, size=(40, 30, 3), dtype=np.uint8)
    stored = b"\x02" * 5 + b"".join(b"\xee" * 3 + pixels[y, :, c].tobytes() for y in range(40) for c in range(3))
    return ({"NCOLS": 30, "NROWS": 40, "NBANDS": 3, "BAND_RGB": 123, "SKIPBYTES": 5, "RECORDSKIPBYTES": 3,
             "BANDROWBYTES": 30, "TOTALROWBYTES": 99}, stored, pixels)


@pytest.mark.parametrize("layout", [padded_one_band, padded_three_bands])
def test_slices_of_padded_layouts_are_their_rows(write_image, layout):
    header, stored, pixels = layout(np.random.default_rng(7))
    image = geospot.open(write_image(layout.__name__, header, stored))
    np.testing.assert_array_equal(image.read(), pixels)
    for rows in [slice(1, 2), slice(2, 3), slice(17, 40), slice(0, 1), slice(3, 9), slice(9, 10), slice(39, 40)]:
        np.testing.assert_array_equal(image.read(rows=rows), pixels[rows])
    np.testing.assert_array_equal(geospot.open(image.path).read(rows=slice(25, 31)), pixels[25:31])


def test_rows_before_a_slice_are_passed_over_not_read(write_image):
    width, height = 4096, 512  # 2 MiB
    path = write_image("tall", {"NCOLS": width, "NROWS": height}, np.arange(width * height, dtype=np.uint8).tobytes())
    image = geospot.open(path)

    def bytes_read():
        with open("/proc/self/io") as io:
            return int(next(line for line in io if line.startswith("rchar")).split()[1])

    before = bytes_read()
    last = image.read(rows=slice(height - 1, height))
    assert bytes_read() - before < 512 * 1024
    np.testing.assert_array_equal(last[0], np.arange(width * (height - 1), width * height, dtype=np.uint64) % 256)


def test_threads_sharing_one_image_read_it_one_at_a_time(make_sample):
    pixel_file, _ = make_sample("rgb", 512, 384)
    image = geospot.open(pixel_file)
    full = image.read()
    failures = []

    def read_slices(first):
        for k in range(40):
            start = (first * 37 + k * 53) % 300
            if not np.array_equal(image.read(rows=slice(start, start + 80)), full[start:start + 80]):
                failures.append((first, k))

    threads = [threading.Thread(target=read_slices, args=(n,)) for n in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


@pytest.mark.parametrize("case", ["header named", "no header", "folder"])
def test_what_the_module_does_not_recognise_is_not_an_image(examples_dir, tmp_path, case):
    if case == "header named":
        path = examples_dir / "scene.hdr"
    elif case == "no header":
        path = tmp_path / "lonely.bil"
        path.write_bytes(bytes(100))
    else:
        path = tmp_path
    with pytest.raises(geospot.NotAnImage, match=str(path)) as raised:
        geospot.open(path)
    assert isinstance(raised.value, geospot.Error)


@pytest.mark.parametrize("case, system_type, geospot_type, number, words", [
    ("missing", FileNotFoundError, geospot.ReadError, errno.ENOENT, "cannot open: No such file or directory"),
    ("folder", IsADirectoryError, geospot.NotAnImage, errno.EISDIR, "is a folder, not a pixel file"),
    ("below a file", NotADirectoryError, geospot.ReadError, errno.ENOTDIR, "cannot open: Not a directory"),
    ("name too long", OSError, geospot.ReadError, errno.ENAMETOOLONG, "cannot open: File name too long"),
])
def test_what_the_file_system_refuses_is_its_oserror_and_a_geospot_error(tmp_path, case, system_type, geospot_type,
                                                                          number, words):
    (tmp_path / "plain").write_bytes(b"")
    path = {"missing": tmp_path / "missing.bil", "folder": tmp_path, "below a file": tmp_path / "plain" / "x.bil",
            "name too long": tmp_path / ("n" * 300 + ".bil")}[case]
    with pytest.raises(system_type) as raised:
        geospot.open(path)
    error = raised.value
    assert isinstance(error, geospot_type) and isinstance(error, OSError)
    assert (error.errno, error.strerror, error.filename) == (number, os.strerror(number), str(path))
    assert str(error) == f"{path}: {words}"
    # A dask worker's error reaches the client whole.
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is type(error)
    assert (str(again), again.errno, again.filename) == (str(error), error.errno, error.filename)


def test_errors_of_the_image_itself_are_no_oserror(examples_dir, tmp_path):
    (tmp_path / "lonely.bil").write_bytes(bytes(4))
    with pytest.raises(geospot.NotAnImage) as raised:
        geospot.open(tmp_path / "lonely.bil")
    assert not isinstance(raised.value, OSError)


def test_a_file_the_user_may_not_read_is_a_permission_error(examples_dir, tmp_path):
    # As a user without the right to read it: root reads every file, so a
    # forked child drops to nobody's user first.
    locked = tmp_path / "locked.bil"
    locked.write_bytes((examples_dir / "ramp.bil").read_bytes())
    (tmp_path / "locked.hdr").write_bytes((examples_dir / "ramp.hdr").read_bytes())
    locked.chmod(0)
    tmp_path.chmod(0o755)
    outcome_read, outcome_write = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            if os.geteuid() == 0:
                os.setgid(65534)
                os.setuid(65534)
        except OSError as e:
            outcome = f"cannot drop privileges: {e}"
        else:
            # A checkout in a private folder keeps nobody from the module too.
            module = os.environ.get("GEOSPOT_MODULE") or geospot._DEFAULT_MODULE
            if os.access(locked, os.R_OK):
                outcome = "still allowed to read it"
            elif not os.access(module, os.R_OK):
                outcome = f"cannot reach the module {module}"
            else:
                outcome = "opened"
        try:
            if outcome == "opened":
                geospot.open(locked)
        except BaseException as e:
            outcome = repr((type(e).__name__, isinstance(e, geospot.ReadError), getattr(e, "errno", None),
                            getattr(e, "filename", None), str(e)))
        finally:
            os.write(outcome_write, outcome.encode())
            os._exit(0)
    os.close(outcome_write)
    with os.fdopen(outcome_read) as pipe:
        outcome = pipe.read()
    os.waitpid(child, 0)
    if outcome.startswith(("cannot drop privileges", "still allowed", "cannot reach")):
        pytest.skip(f"no user without the right to read the file: {outcome}")
    assert outcome == repr(("PermissionError", True, errno.EACCES, str(locked), f"{locked}: cannot open: Permission denied"))


def test_names_that_are_not_utf8_open_as_the_system_lists_them(tmp_path):
    (tmp_path / os.fsdecode(b"odd \xff.hdr")).write_bytes(b"NCOLS 4\nNROWS 2\n")
    (tmp_path / os.fsdecode(b"odd \xff.bil")).write_bytes(bytes(range(8)))
    listed = os.path.join(tmp_path, next(n for n in os.listdir(tmp_path) if n.endswith(".bil")))
    for name in (listed, os.fsencode(listed), Path(listed)):
        image = geospot.open(name)
        assert image.path == listed and listed in repr(image)
        np.testing.assert_array_equal(image.read(), np.arange(8, dtype=np.uint8).reshape(2, 4))
    missing = os.path.join(tmp_path, "gone \udcfe.bil")
    with pytest.raises(geospot.ReadError) as raised:
        geospot.open(missing)
    assert str(raised.value) == f"{missing}: cannot open: No such file or directory"


@pytest.mark.parametrize("argument", ["path", "module"])
def test_a_nul_in_a_name_is_refused_not_cut_short(examples_dir, argument):
    scene = str(examples_dir / "scene.bil")
    with pytest.raises(ValueError, match="embedded null byte"):
        if argument == "path":
            geospot.open(scene + "\0.other")   # cut short at the NUL it would name scene.bil
        else:
            geospot.open(scene, module=geospot.module_path() + "\0.other")


def test_a_pixel_file_cut_short_after_open_is_a_read_error_naming_the_row(write_image):
    path = write_image("cut", {"NCOLS": 8, "NROWS": 4}, bytes(32))
    image = geospot.open(path)
    os.truncate(path, 20)
    with pytest.raises(geospot.ReadError, match=r"cut.bil: row 2 could not be read: the pixel file ends early"):
        image.read()


@pytest.mark.parametrize("header, why", [
    ({"NCOLS": 4, "NROWS": 2, "NBANDS": 2}, "has 2 bands"),
    ({"NCOLS": 4, "NROWS": 2, "NBITS": 12}, "12 bits"),
])
def test_images_no_array_can_hold_open_but_do_not_read(write_image, header, why):
    row = header["NCOLS"] * header.get("NBITS", 8) * header.get("NBANDS", 1) // 8
    image = geospot.open(write_image("odd", header, bytes(row * header["NROWS"])))
    assert image.width == 4
    with pytest.raises(geospot.ReadError, match=why):
        image.read()


def test_the_module_is_the_one_named_or_in_the_environment(examples_dir, tmp_path, monkeypatch):
    bogus = tmp_path / "no-module.so"
    with pytest.raises(geospot.ReadError, match=f"scene.bil: cannot load the reader module {bogus}"):
        geospot.open(examples_dir / "scene.bil", module=bogus)
    monkeypatch.setenv("GEOSPOT_MODULE", str(bogus))
    assert geospot.module_path() == str(bogus)
    with pytest.raises(geospot.ReadError, match=str(bogus)):
        geospot.open(examples_dir / "scene.bil")


def test_a_closed_image_keeps_its_attributes_and_reads_no_more(examples_dir):
    def descriptors():
        return len(os.listdir("/proc/self/fd"))

    before = descriptors()
    with geospot.open(examples_dir / "terrain.bil") as image:
        assert not image.closed and descriptors() > before
        first = image.read(rows=slice(0, 1))
    assert image.closed and descriptors() == before
    assert (image.width, image.height, image.palette.shape) == (128, 96, (256, 4))
    with pytest.raises(geospot.ReadError, match="terrain.bil: is closed"):
        image.read()
    np.testing.assert_array_equal(first, geospot.open(examples_dir / "terrain.bil").read()[:1])


@pytest.mark.parametrize("bits, dtype", [(8, np.uint8), (16, "<u2")])
def test_columns_a_short_stored_row_does_not_hold_read_as_zero(write_image, bits, dtype):
    # TOTALROWBYTES stores 8 columns of the 10 NCOLS gives: the module stores
    # those and leaves the rest of the row to the host.
    item = bits // 8
    image = geospot.open(write_image(f"short{bits}", {"NCOLS": 10, "NROWS": 3, "NBITS": bits,
                                                      "TOTALROWBYTES": 8 * item}, b"\x07" * (24 * item)))
    np.full(30 * item, 0xAB, dtype=np.uint8)  # memory given back full of other bytes, for the next array
    pixels = image.read()
    expected = np.zeros((3, 10), dtype=dtype)
    expected[:, :8] = 0x0707 if bits == 16 else 7
    np.testing.assert_array_equal(pixels, expected)


def test_the_version_is_the_projects():
    shown = subprocess.run([os.environ["GEOSPOT_TOOL"], "--version"], check=True, capture_output=True, text=True)
    assert shown.stdout.split() == ["geospot", geospot.__version__]


def test_an_image_whose_rows_far_exceed_its_pixel_file_is_refused_unless_forced(write_image):
    # 2 GiB of rows claimed over an empty pixel file: refused at open, before
    # any row is fetched, in the words of geospot's own refusal.
    path = write_image("endless", {"NCOLS": 65536, "NROWS": 32768, "TOTALROWBYTES": 0}, b"")
    with pytest.raises(geospot.UnboundedWork) as refused:
        geospot.open(path)
    assert isinstance(refused.value, geospot.ReadError)
    message = str(refused.value)
    rule = ("would deliver 2147483648 bytes of rows from a pixel file of 0 bytes, more than 16 times its size "
            "plus 16 MiB; its header is likely wrong")
    assert message == f"{path}: {rule} (force=True reads it anyway)"
    tool = subprocess.run([os.environ["GEOSPOT_TOOL"], "checksum", str(path)], capture_output=True, text=True)
    assert tool.returncode == 1
    assert f"{path}: {rule} (--force reads it anyway)" in tool.stderr

    image = geospot.open(path, force=True)
    assert image.shape == (32768, 65536)
    assert not image.read(rows=slice(0, 2)).any()


def test_rows_up_to_the_bound_open_without_force(write_image):
    # 16 times 1 MiB plus 16 MiB of rows is the most a pixel file of 1 MiB may deliver.
    path = write_image("bound", {"NCOLS": 1024, "NROWS": 32768, "TOTALROWBYTES": 32}, bytes(1 << 20))
    assert geospot.open(path).height == 32768
    path = write_image("past", {"NCOLS": 1025, "NROWS": 32768, "TOTALROWBYTES": 32}, bytes(1 << 20))
    with pytest.raises(geospot.UnboundedWork, match="past.bil: would deliver"):
        geospot.open(path)


def large_one_band(rng):
    pixels = rng.integers(0, 256, size=(4200, 4096), dtype=np.uint8)
    stored = b"\x01" * 7 + b"".join(row.tobytes() + b"\xee" * 4 for row in pixels)
    return {"NCOLS": 4096, "NROWS": 4200, "SKIPBYTES": 7, "TOTALROWBYTES": 4100}, stored, pixels


def large_three_bands(rng):
    pixels = rng.integers(0, 256, size=(2500, 2400, 3), dtype=np.uint8)
    stored = b"".join(b"\xee" * 3 + pixels[y, :, c].tobytes() for y in range(2500) for c in range(3))
    return ({"NCOLS": 2400, "NROWS": 2500, "NBANDS": 3, "BAND_RGB": 123, "RECORDSKIPBYTES": 3,
             "BANDROWBYTES": 2400, "TOTALROWBYTES": 7209}, stored, pixels)


def large_four_bits(rng):
    pixels = rng.integers(0, 16, size=(4300, 4096), dtype=np.uint8)
    return {"NCOLS": 4096, "NROWS": 4300, "NBITS": 4}, pack_samples(pixels, 4), pixels


# Reads of 16 MiB and more are shared by threads, each reading a stretch of
# the rows through a reader of its own: the same rows as small reads, and the
# image left where a read of every row leaves it.
@pytest.mark.parametrize("layout", [large_one_band, large_three_bands, large_four_bits])
def test_large_reads_shared_by_threads_are_the_rows(write_image, layout):
    header, stored, pixels = layout(np.random.default_rng(11))
    image = geospot.open(write_image(layout.__name__, header, stored))
    np.testing.assert_array_equal(image.read(), pixels)
    height = pixels.shape[0]
    np.testing.assert_array_equal(image.read(rows=slice(37, height - 50)), pixels[37:height - 50])
    np.testing.assert_array_equal(image.read(rows=slice(height - 50, height - 40)), pixels[height - 50:height - 40])
    small = np.concatenate([image.read(rows=slice(y, y + 500)) for y in range(0, height, 500)])
    np.testing.assert_array_equal(small, pixels)
    for threads in (1, 3):
        np.testing.assert_array_equal(image.read(threads=threads), pixels)
    with pytest.raises(ValueError, match="threads must be at least 1"):
        image.read(threads=0)
