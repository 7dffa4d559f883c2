"""Lazy dask arrays of GeoSPOT images in blocks of rows.

Every chunk is a task that opens its image through the reader module in the
worker that computes it and reads its rows there, so the graph holds paths
and row numbers, never pixel data, and runs on a dask.distributed cluster
whose workers can reach the files and have this package.
"""

import os

# The pixels of one chunk when rows_per_chunk is not given.
DEFAULT_CHUNK_BYTES = 64 * 2**20


def _read_rows(path, module, start, stop):
    from . import open as open_image  # in the worker; the image opens there

    # Dask shares the chunks among its workers: each chunk is read on one thread.
    return open_image(path, module).read(rows=slice(start, stop), threads=1)


def _read_rows_of_one(path, module, start, stop):
    return _read_rows(path, module, start, stop)[None]


def _row_chunks(image, rows_per_chunk):
    height = max(image.height, 0)
    if rows_per_chunk is None:
        # As few chunks as keep each within DEFAULT_CHUNK_BYTES, of even size:
        # a short last chunk would leave a worker idle while the others read.
        row_bytes = max(image.width, 1) * (3 if image.bands == 3 else 1) * image.dtype.itemsize
        chunks = -(-height * row_bytes // DEFAULT_CHUNK_BYTES)
        rows_per_chunk = max(1, -(-height // max(chunks, 1)))
    if int(rows_per_chunk) != rows_per_chunk or rows_per_chunk < 1:
        raise ValueError(f"rows_per_chunk must be a positive whole number, not {rows_per_chunk!r}")
    rows_per_chunk = int(rows_per_chunk)
    starts = range(0, height, rows_per_chunk) if height else [0]
    return [(s, min(s + rows_per_chunk, height)) for s in starts]


def _array(name, tasks, chunks, dtype):
    from dask.array import Array
    from dask.highlevelgraph import HighLevelGraph

    return Array(HighLevelGraph.from_collections(name, tasks, dependencies=()), name, chunks, dtype=dtype)


def _token(*parts):
    from dask.base import tokenize

    return tokenize(*parts)


def _file_state(path):
    # A rewritten file gets new keys, so no stale chunk is reused.
    st = os.stat(path)
    return (os.path.abspath(path), st.st_size, st.st_mtime_ns)


def to_dask(path, rows_per_chunk=None, module=None):
    """A lazy dask array of the image at `path`, in chunks of `rows_per_chunk`
    rows (default: chunks of even size, each 64 MiB of pixels or less), of the shape and dtype that
    geospot.open(path).read() gives. `module` names the reader module for the
    workers, as in geospot.open; None lets each worker find its own."""
    from . import open as open_image

    path = os.fspath(path)
    image = open_image(path, module)
    bands_axis = ((3,),) if image.bands == 3 else ()
    rows = _row_chunks(image, rows_per_chunk)
    name = "geospot-" + _token(_file_state(path), module, rows)
    tasks = {(name, i) + (0,) * (1 + len(bands_axis)): (_read_rows, path, module, start, stop)
             for i, (start, stop) in enumerate(rows)}
    chunks = (tuple(stop - start for start, stop in rows), (image.width,)) + bands_axis
    return _array(name, tasks, chunks, image.dtype)


def stack(paths, rows_per_chunk=None, module=None):
    """A lazy dask array of many images of one shape and dtype, with a leading
    image axis: stack(paths)[k] is to_dask(paths[k]). Raises ValueError for
    images that differ from the first."""
    from . import open as open_image

    paths = [os.fspath(p) for p in paths]
    if not paths:
        raise ValueError("stack needs at least one image")
    first = open_image(paths[0], module)
    for p in paths[1:]:
        other = open_image(p, module)
        if (other.shape, other.dtype) != (first.shape, first.dtype):
            raise ValueError(f"{p}: {other.shape} {other.dtype} differs from {paths[0]}: {first.shape} {first.dtype}")
    bands_axis = ((3,),) if first.bands == 3 else ()
    rows = _row_chunks(first, rows_per_chunk)
    name = "geospot-stack-" + _token([_file_state(p) for p in paths], module, rows)
    tasks = {(name, k, i) + (0,) * (1 + len(bands_axis)): (_read_rows_of_one, p, module, start, stop)
             for k, p in enumerate(paths) for i, (start, stop) in enumerate(rows)}
    chunks = ((1,) * len(paths), tuple(stop - start for start, stop in rows), (first.width,)) + bands_axis
    return _array(name, tasks, chunks, first.dtype)
