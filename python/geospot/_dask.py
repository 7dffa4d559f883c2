"""Lazy dask arrays of GeoSPOT images in blocks of rows.

Every chunk is a task that opens its image through the reader module in the
worker that computes it and reads its rows there, so the graph holds paths
and row numbers, never pixel data, and runs on a dask.distributed cluster
whose workers can reach the files and have this package.
"""

import os
import sys

# The smallest chunk made to give a worker one of its own: below it opening
# the image and scheduling the task cost more than reading the rows.
SMALLEST_CHUNK_BYTES = 4 * 2**20


def _read_rows(path, module, force, start, stop):
    from . import open as open_image  # in the worker; the image opens there

    # Dask shares the chunks among its workers: each chunk is read on one thread.
    return open_image(path, module, force=force).read(rows=slice(start, stop), threads=1)


def _read_rows_of_one(path, module, force, start, stop):
    return _read_rows(path, module, force, start, stop)[None]


def workers():
    """The threads that will compute chunks: those of the dask.distributed
    client in use, else dask's num_workers setting, else the cores dask's
    threads may use."""
    distributed = sys.modules.get("distributed")  # a client in use has imported it
    if distributed is not None:
        try:
            client = distributed.default_client()
        except ValueError:  # no client
            client = None
        if client is not None:
            return max(sum(client.nthreads().values()), 1)
    import dask
    import dask.system

    return max(int(dask.config.get("num_workers", None) or dask.system.CPU_COUNT or os.cpu_count() or 1), 1)


def default_row_chunks(height, row_bytes):
    """The chunks, as (start, stop) rows, of an image of `height` rows of
    `row_bytes` bytes: none above dask's array.chunk-size setting; at least a
    chunk per worker (see workers) where each keeps SMALLEST_CHUNK_BYTES, or
    array.chunk-size if that is smaller; beyond that, whole rounds of the
    workers, so that none idles at the end; and of even size, a row apart at most."""
    import dask
    import dask.array  # noqa: F401 - sets dask's array defaults, array.chunk-size among them
    from dask.utils import parse_bytes

    if height <= 0:
        return [(0, 0)]
    row_bytes = max(row_bytes, 1)
    # dask's default stands where a dask.config.set made before dask.array
    # was first imported has taken the setting away on leaving.
    limit = max(parse_bytes(dask.config.get("array.chunk-size", None) or "128MiB"), 1)
    count = -(-height // max(limit // row_bytes, 1))  # the fewest within the setting
    threads = workers()
    if count < threads:
        count = max(count, min(threads, height * row_bytes // min(SMALLEST_CHUNK_BYTES, limit)))
    else:
        count = -(-count // threads) * threads
    count = min(count, height)
    edges = [height * k // count for k in range(count + 1)]
    return list(zip(edges[:-1], edges[1:]))


def _row_chunks(image, rows_per_chunk):
    height = max(image.height, 0)
    if rows_per_chunk is None:
        row_bytes = max(image.width, 1) * (3 if image.bands == 3 else 1) * image.dtype.itemsize
        return default_row_chunks(height, row_bytes)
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


def to_dask(path, rows_per_chunk=None, module=None, force=False):
    """A lazy dask array of the image at `path`, in chunks of `rows_per_chunk`
    rows, of the shape and dtype that geospot.open(path).read() gives. By
    default the chunks are of even size, none above dask's array.chunk-size
    setting, and a large image has at least as many as there are workers (the
    threads of the dask.distributed client in use, else of this machine); see
    default_row_chunks. `module` names the reader module for the
    workers, as in geospot.open; None lets each worker find its own. force
    is geospot.open's, here and in every worker."""
    from . import open as open_image

    path = os.fspath(path)
    image = open_image(path, module, force=force)
    bands_axis = ((3,),) if image.bands == 3 else ()
    rows = _row_chunks(image, rows_per_chunk)
    name = "geospot-" + _token(_file_state(path), module, force, rows)
    tasks = {(name, i) + (0,) * (1 + len(bands_axis)): (_read_rows, path, module, force, start, stop)
             for i, (start, stop) in enumerate(rows)}
    chunks = (tuple(stop - start for start, stop in rows), (image.width,)) + bands_axis
    return _array(name, tasks, chunks, image.dtype)


def stack(paths, rows_per_chunk=None, module=None, force=False):
    """A lazy dask array of many images of one shape and dtype, with a leading
    image axis: stack(paths)[k] is to_dask(paths[k]), in the chunks to_dask
    would choose for the first. Raises ValueError for images that differ
    from the first."""
    from . import open as open_image

    paths = [os.fspath(p) for p in paths]
    if not paths:
        raise ValueError("stack needs at least one image")
    first = open_image(paths[0], module, force=force)
    for p in paths[1:]:
        other = open_image(p, module, force=force)
        if (other.shape, other.dtype) != (first.shape, first.dtype):
            raise ValueError(f"{p}: {other.shape} {other.dtype} differs from {paths[0]}: {first.shape} {first.dtype}")
    bands_axis = ((3,),) if first.bands == 3 else ()
    rows = _row_chunks(first, rows_per_chunk)
    name = "geospot-stack-" + _token([_file_state(p) for p in paths], module, force, rows)
    tasks = {(name, k, i) + (0,) * (1 + len(bands_axis)): (_read_rows_of_one, p, module, force, start, stop)
             for k, p in enumerate(paths) for i, (start, stop) in enumerate(rows)}
    chunks = ((1,) * len(paths), tuple(stop - start for start, stop in rows), (first.width,)) + bands_axis
    return _array(name, tasks, chunks, first.dtype)
