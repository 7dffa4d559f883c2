"""The chunks to_dask and stack cut an image into by default: from the image,
dask's array.chunk-size setting and the workers that will compute them."""

import pytest

import geospot

dask = pytest.importorskip("dask")
pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")

MiB = 2**20


@pytest.fixture(scope="module")
def large_image(tmp_path_factory):
    """An 8192 x 8192 three-band image, 192 MiB of pixels in a sparse file:
    choosing chunks reads no row of it."""
    base = tmp_path_factory.mktemp("large") / "large"
    base.with_suffix(".hdr").write_text("NCOLS 8192\nNROWS 8192\nNBANDS 3\n")
    with open(base.with_suffix(".bil"), "wb") as pixels:
        pixels.truncate(192 * MiB)
    return base.with_suffix(".bil")


def row_chunks(path, **kwargs):
    return geospot.to_dask(path, **kwargs).chunks[0]


@pytest.mark.parametrize("workers, chunk_size, chunks", [
    (15, "128MiB", 15),   # as many as workers, where the setting alone makes two
    (2, "128MiB", 2),
    (1, "128MiB", 2),     # never above the setting
    (4, "24MiB", 8),      # eight of the setting: two rounds of four workers
    (3, "24MiB", 9),      # eight rounded up to three whole rounds of three
    (64, "128MiB", 48),   # no chunk below 4 MiB to give every worker one
    (64, "1MiB", 256),    # ... unless the setting is smaller: 42 rows of 1 MiB, 196 chunks, four rounds
])
def test_a_large_image_gives_a_chunk_per_worker_within_the_setting(large_image, workers, chunk_size, chunks):
    with dask.config.set({"num_workers": workers, "array.chunk-size": chunk_size}):
        rows = row_chunks(large_image)
    assert len(rows) == chunks and sum(rows) == 8192
    assert max(rows) - min(rows) <= 1  # of even size
    assert max(rows) * 8192 * 3 <= dask.utils.parse_bytes(chunk_size)


def test_without_a_setting_the_workers_are_the_machines_cores(large_image, monkeypatch):
    monkeypatch.setattr(dask.system, "CPU_COUNT", 7)
    assert len(row_chunks(large_image)) == 7
    monkeypatch.setattr(dask.system, "CPU_COUNT", 1)
    with dask.config.set({"array.chunk-size": "48MiB"}):
        assert len(row_chunks(large_image)) == 4


def test_a_small_image_is_one_chunk(examples_dir):
    with dask.config.set({"num_workers": 15}):
        assert row_chunks(examples_dir / "scene.bil") == (120,)


def test_the_workers_of_a_distributed_client_in_use_count(large_image):
    with dask.config.set({"num_workers": 15, "array.chunk-size": "24MiB"}):
        assert len(row_chunks(large_image)) == 15
        with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=False,
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            assert len(row_chunks(large_image)) == 8  # eight of the setting: two rounds of four threads
            with dask.config.set({"array.chunk-size": "128MiB"}):
                assert len(row_chunks(large_image)) == 4  # two of the setting, a chunk per thread
        assert len(row_chunks(large_image)) == 15


def test_rows_per_chunk_overrides_the_choice(large_image):
    with dask.config.set({"num_workers": 15}):
        assert row_chunks(large_image, rows_per_chunk=3000) == (3000, 3000, 2192)
        assert geospot.stack([large_image, large_image]).chunks[1] == row_chunks(large_image)
