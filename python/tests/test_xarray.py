"""The xarray engine "geospot": found through the package's entry points, a
lazy (band, y, x) array with the image's attributes, in dask chunks with
chunks=."""

import importlib.metadata
from pathlib import Path

import numpy as np
import pytest

import geospot

xr = pytest.importorskip("xarray", reason="xarray is missing (Debian: python3-xarray): the engine is not tested")

MiB = 2**20


def bytes_read():
    with open("/proc/self/io") as io:
        return int(next(line for line in io if line.startswith("rchar")).split()[1])


@pytest.fixture(scope="module")
def large_image(tmp_path_factory):
    """An 8192 x 8192 three-band image, 192 MiB of pixels in a sparse file."""
    base = tmp_path_factory.mktemp("large") / "large"
    base.with_suffix(".hdr").write_text("NCOLS 8192\nNROWS 8192\nNBANDS 3\n")
    with open(base.with_suffix(".bil"), "wb") as pixels:
        pixels.truncate(192 * MiB)
    return base.with_suffix(".bil")


def test_the_engine_is_found_through_the_entry_points_beside_the_package():
    (entry,) = [e for e in importlib.metadata.entry_points(group="xarray.backends") if e.name == "geospot"]
    assert entry.value == "geospot._xarray:GeoSpotBackendEntrypoint"
    # The metadata beside the package this test imports: the build tree's.
    metadata = importlib.metadata.distribution("geospot")
    assert metadata.version == geospot.__version__
    assert Path(metadata.locate_file("geospot")) == Path(geospot.__file__).parent
    assert "geospot" in xr.backends.list_engines()


@pytest.mark.parametrize("name", ["scene", "terrain", "bars"])
def test_open_dataarray_gives_the_pixels_as_band_y_x_with_the_images_attributes(examples_dir, name):
    path = examples_dir / f"{name}.bil"
    image = geospot.open(path)
    array = xr.open_dataarray(path, engine="geospot")
    assert array.dims == ("band", "y", "x") and array.name == "band_data"
    assert array.shape == (image.bands, image.height, image.width) and array.dtype == image.dtype
    np.testing.assert_array_equal(array.values, image.read().reshape(image.height, image.width, -1).transpose(2, 0, 1))
    # Pixel numbers only: the header places no pixel on the ground.
    np.testing.assert_array_equal(array.x, np.arange(image.width))
    np.testing.assert_array_equal(array.y, np.arange(image.height))
    np.testing.assert_array_equal(array.band, np.arange(1, image.bands + 1))
    assert array.x.attrs["units"] == array.y.attrs["units"] == "pixel"
    assert array.attrs["resolution"] == image.resolution[:2]
    assert array.attrs["pixel_size"] == image.pixel_size[:2]
    assert array.attrs["resolution_unit"] == image.resolution[2]
    assert (array.attrs["bits_per_sample"], array.attrs["photometric"]) == (image.bits, image.photometric)
    if image.bands == 3:
        assert "palette" not in array.attrs
    else:
        np.testing.assert_array_equal(array.attrs["palette"], image.palette)


def test_the_dataset_holds_one_variable_and_takes_geospots_options(examples_dir, tmp_path):
    path = examples_dir / "scene.bil"
    dataset = xr.open_dataset(path)  # the engine is guessed from the .bil and its .hdr
    assert list(dataset.data_vars) == ["band_data"] and dataset.band_data.attrs["resolution"] == (0.04, 0.04)
    assert list(xr.open_dataset(path, engine="geospot", drop_variables=["band_data"]).data_vars) == []
    with pytest.raises(geospot.ReadError, match="cannot load the reader module"):
        xr.open_dataset(path, engine="geospot", module=tmp_path / "none.so")


def test_the_array_is_lazy_and_an_index_reads_only_its_rows(large_image):
    before = bytes_read()
    array = xr.open_dataarray(large_image, engine="geospot")
    assert bytes_read() - before < MiB
    before = bytes_read()
    corner = array[:, 5000:5002, :4].values
    assert bytes_read() - before < 2 * 8192 * 3 + 2 * MiB  # two rows and the host file's read-ahead
    assert corner.shape == (3, 2, 4) and not corner.any()
    before = bytes_read()
    assert array.isel(y=7000, band=1).shape == (8192,)
    assert array.isel(y=7000, band=1).values.shape == (8192,)
    assert bytes_read() - before < 8192 * 3 + 2 * MiB


def test_chunks_give_dask_arrays_in_the_chunks_to_dask_chooses(examples_dir, large_image):
    da = pytest.importorskip("dask.array", reason="dask is missing (Debian: python3-dask)")
    import dask

    with dask.config.set({"num_workers": 6}):
        lazy = xr.open_dataarray(large_image, engine="geospot", chunks={})
        assert isinstance(lazy.data, da.Array)
        assert lazy.chunks == ((3,), geospot.to_dask(large_image).chunks[0], (8192,))
        assert len(lazy.chunks[1]) == 6
    path = examples_dir / "terrain.bil"
    chunked = xr.open_dataarray(path, engine="geospot", chunks={"y": 10})
    assert chunked.chunks[1] == (10,) * 9 + (6,)
    np.testing.assert_array_equal(chunked.mean("x").compute(scheduler="threads").values,
                                  geospot.open(path).read().mean(axis=1)[None])


def test_a_cluster_of_processes_computes_the_chunks(examples_dir):
    distributed = pytest.importorskip("distributed", reason="dask.distributed is missing (Debian: python3-distributed)")
    path = examples_dir / "scene.bil"
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        means = xr.open_dataarray(path, engine="geospot", chunks={"y": 16}).mean(("y", "x"))
        np.testing.assert_array_equal(client.compute(means.data).result(), geospot.open(path).read().mean(axis=(0, 1)))
