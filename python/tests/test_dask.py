"""geospot.to_dask and geospot.stack: lazy arrays whose chunks open their
image in the worker that computes them."""

import os
import pickle

import numpy as np
import pytest

import geospot

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def three_band_images(tmp_path_factory):
    """Four 3-band images of one shape: random pixels, stored red first or blue first."""
    folder = tmp_path_factory.mktemp("stack")
    rng = np.random.default_rng(16)
    paths, pictures = [], []
    for k in range(4):
        rgb = rng.integers(0, 256, size=(150, 200, 3), dtype=np.uint8)
        order = [0, 1, 2] if k % 2 == 0 else [2, 1, 0]
        bands = np.stack([rgb[:, :, c] for c in order], axis=1)  # band rows, band after band
        base = folder / f"scene{k}"
        base.with_suffix(".hdr").write_text(f"NCOLS 200\nNROWS 150\nNBANDS 3\nBAND_RGB {'123' if k % 2 == 0 else '321'}\n")
        base.with_suffix(".bil").write_bytes(bands.tobytes())
        paths.append(str(base.with_suffix(".bil")))
        pictures.append(rgb)
    return paths, np.stack(pictures)


def graph_values(array):
    return [value for task in dict(array.__dask_graph__()).values() for value in task[1:]]


def test_stack_holds_the_images_behind_an_image_axis(three_band_images):
    paths, pictures = three_band_images
    stacked = geospot.stack(paths, rows_per_chunk=64)
    assert stacked.shape == pictures.shape and stacked.dtype == np.uint8
    assert stacked.chunks[:2] == ((1, 1, 1, 1), (64, 64, 22))
    np.testing.assert_array_equal(stacked.compute(scheduler="synchronous"), pictures)


def test_the_graph_holds_paths_and_row_numbers_only(three_band_images):
    paths, _ = three_band_images
    for array in (geospot.stack(paths, rows_per_chunk=16), geospot.to_dask(paths[0], rows_per_chunk=16)):
        values = graph_values(array)
        assert values and all(v is None or isinstance(v, (str, int)) for v in values)
        assert len(pickle.dumps(dict(array.__dask_graph__()))) < 200 * len(array.__dask_graph__())


def test_to_dask_of_one_band_gives_the_read_in_row_blocks(examples_dir):
    path = examples_dir / "bars.bil"
    lazy = geospot.to_dask(path, rows_per_chunk=10)
    assert lazy.chunks == ((10,) * 6 + (4,), (96,))
    np.testing.assert_array_equal(lazy.compute(scheduler="threads"), geospot.open(path).read())


def test_force_reaches_the_workers(tmp_path):
    # 32 MiB of rows claimed over an empty pixel file: refused unless forced.
    path = tmp_path / "endless.bil"
    path.with_suffix(".hdr").write_text("NCOLS 4096\nNROWS 8192\nTOTALROWBYTES 0\n")
    path.write_bytes(b"")
    with pytest.raises(geospot.UnboundedWork):
        geospot.to_dask(path)
    with pytest.raises(geospot.UnboundedWork):
        geospot.stack([path])
    lazy = geospot.to_dask(path, rows_per_chunk=4096, force=True)
    assert not lazy[4000:4200].compute(scheduler="synchronous").any()
    assert geospot.stack([path, path], force=True)[1, -3:].compute(scheduler="synchronous").shape == (3, 4096)


@pytest.mark.parametrize("bad", [0, -3, 2.5])
def test_rows_per_chunk_is_a_positive_whole_number(examples_dir, bad):
    with pytest.raises(ValueError, match="rows_per_chunk"):
        geospot.to_dask(examples_dir / "bars.bil", rows_per_chunk=bad)


def test_stack_refuses_images_of_another_shape(examples_dir):
    with pytest.raises(ValueError, match="terrain.bil.*differs from"):
        geospot.stack([examples_dir / "shapes.bil", examples_dir / "terrain.bil"])
    with pytest.raises(ValueError, match="at least one"):
        geospot.stack([])


def test_a_cluster_of_two_processes_computes_band_means_of_a_stack(client, three_band_images):
    paths, pictures = three_band_images
    stacked = geospot.stack(paths, rows_per_chunk=40)
    means = client.compute(stacked.mean(axis=(0, 1, 2))).result()
    per_image = client.compute(stacked.mean(axis=(1, 2))).result()
    full = np.stack([geospot.open(p).read() for p in paths])
    np.testing.assert_array_equal(means, full.mean(axis=(0, 1, 2)))
    np.testing.assert_array_equal(per_image, full.mean(axis=(1, 2)))


def test_a_cluster_of_two_processes_computes_band_means_of_a_large_image(client, make_sample):
    path, _ = make_sample("rgb", 2048, 1536)
    lazy = geospot.to_dask(path, rows_per_chunk=100)
    assert lazy.numblocks[0] == 16
    means = client.compute(lazy.mean(axis=(0, 1))).result()
    np.testing.assert_array_equal(means, geospot.open(path).read().mean(axis=(0, 1)))
    # Both worker processes opened images through the module themselves.
    loaded = client.run(lambda: __import__("sys").modules.get("geospot._geospot") is not None)
    assert list(loaded.values()) == [True, True]


def test_a_chunk_whose_file_changed_raises_the_workers_error_at_the_client(client, tmp_path):
    path = tmp_path / "cut.bil"
    path.with_suffix(".hdr").write_text("NCOLS 64\nNROWS 40\n")
    path.write_bytes(bytes(64 * 40))
    lazy = geospot.to_dask(path, rows_per_chunk=10)
    os.truncate(path, 64 * 25)  # the worker's module no longer takes it for the image its header describes
    with pytest.raises(geospot.NotAnImage, match=r"cut.bil: not a GeoSPOT image"):
        client.compute(lazy[20:30].sum()).result()
