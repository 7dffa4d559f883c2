"""geospot.Image: one opened image, indexed and converted as a numpy array is,
reading from its pixel file only the rows an index asks for."""

import operator

import numpy as np

from . import _geospot


def _row_index(key, height):
    """The rows of `key` (an integer or a slice) in the order asked for, and
    whether the row axis stays (a slice) or goes (an integer)."""
    if isinstance(key, slice):
        return range(*key.indices(height)), True
    if isinstance(key, (bool, np.bool_)):  # numpy takes it for a mask, not a row
        raise TypeError(f"rows are picked by an integer or a slice, not {type(key).__name__}")
    try:
        row = operator.index(key)
    except TypeError:
        raise TypeError(f"rows are picked by an integer or a slice, not {type(key).__name__}") from None
    if not -height <= row < height:
        raise IndexError(f"row {row} is outside the image's {height} rows")
    return range(row % height, row % height + 1), False


class Image(_geospot.Image):
    """One GeoSPOT image, opened through the reader module by geospot.open.

    It behaves as the array read() gives, without holding it: len(image) is
    its rows, image[rows], image[rows, columns] and image[rows, columns, bands]
    read only the rows picked and take the rest from those, and
    numpy.asarray(image) reads the whole image."""

    __slots__ = ()
    __module__ = "geospot"

    def read(self, rows=None, *, threads=None):
        """The image, or the rows `rows` picks, as a numpy array: (rows, width, 3)
        uint8 for three bands, (rows, width) for one band (uint8 up to 8 bits,
        uint16, uint32). `rows` is None (every row), a slice (any step, negative
        too) or an integer (one row, as (width[, 3]), as image[row] gives).
        Only the rows picked are fetched from the pixel file. A read of 16 MiB
        or more of consecutive rows is shared by up to `threads` threads (by
        default up to 8, one per core), each reading a stretch of the rows;
        threads=1 reads on the calling thread alone."""
        if rows is None:
            return super().read(threads=threads)
        pixels, keeps_axis = self._picked_rows(rows, threads)
        return pixels if keeps_axis else pixels[0]

    def _picked_rows(self, rows, threads=None):
        """The rows `rows` picks, always with their axis, and whether the
        index keeps that axis (a slice) or drops it (an integer)."""
        picked, keeps_axis = _row_index(rows, len(self))
        if abs(picked.step) == 1 or len(picked) < 2:
            # Consecutive rows: one read from the top, turned over for a step of -1.
            top = picked[-1] if picked and picked.step < 0 else picked.start
            pixels = super().read(rows=slice(top, top + len(picked)), threads=threads)
            return (pixels[::-1] if picked.step < 0 else pixels), keeps_axis
        # The module delivers rows from the top down: the rows of a step are
        # read in that order, each moving past the ones between them.
        pixels = None
        ascending = picked[::-1] if picked.step < 0 else picked
        for k, row in enumerate(ascending):
            one = super().read(rows=slice(row, row + 1), threads=threads)
            if pixels is None:
                pixels = _empty_like_rows(one, len(picked))
            pixels[k] = one[0]
        return (pixels[::-1] if picked.step < 0 else pixels), keeps_axis

    def __len__(self):
        """The rows of the image, as len() of the array read() gives."""
        return max(self.height, 0)

    def __getitem__(self, key):
        """image[rows], image[rows, columns], image[rows, columns, bands]:
        as indexing the array read() gives, fetching only the rows picked
        (an integer or a slice of any step); columns and bands are any index
        numpy takes."""
        key = _expanded(key if isinstance(key, tuple) else (key,), len(self.shape))
        if not key:
            return self.read()
        if key[0] is None:
            raise TypeError("rows are picked by an integer or a slice, not None")
        pixels, keeps_axis = self._picked_rows(key[0])
        # The rows index the picked rows as they index the image: a row
        # number becomes 0, so that numpy treats it as it would the number
        # (beside a list of columns, say).
        return pixels[(slice(None) if keeps_axis else 0,) + key[1:]]

    def __array__(self, dtype=None, copy=None):
        """The whole image for numpy.asarray and numpy.array, in `dtype` when
        given. The image holds no pixels in memory, so copy=False, which asks
        for the memory the image holds, is refused with ValueError."""
        if copy is False:
            raise ValueError("a geospot.Image holds no pixels to share: reading them makes a new array "
                             "(numpy.asarray(image) without copy=False reads it)")
        pixels = self.read()
        return pixels if dtype is None else pixels.astype(dtype, copy=False)


def _expanded(key, axes):
    """`key` with its Ellipsis spelt out as slices, so that its first entry
    picks rows; IndexError for more entries than axes."""
    ellipses = [k for k, entry in enumerate(key) if entry is Ellipsis]
    if len(ellipses) > 1:
        raise IndexError("an index can only have a single ellipsis ('...')")
    named = len(key) - len(ellipses)
    if named > axes:
        raise IndexError(f"too many indices: the image has {axes} axes, {named} were given")
    if ellipses:
        at = ellipses[0]
        key = key[:at] + (slice(None),) * (axes - named) + key[at + 1:]
    return key


def _empty_like_rows(one_row, count):
    return np.empty((count,) + one_row.shape[1:], dtype=one_row.dtype)
