"""The xarray backend engine "geospot": xarray.open_dataset(path, engine="geospot")
and xarray.open_dataarray give an image as a lazy (band, y, x) array, the
dims of rasters in xarray, whose rows are read when indexed or computed
(in dask chunks with chunks=). xarray finds the engine through the package's
entry points (group xarray.backends).

x and y are pixel numbers, columns and rows from the top left: the header
gives the size of a pixel, never where the image lies, so no map coordinates
are made up."""

import os

import numpy as np
from xarray.backends import BackendArray, BackendEntrypoint
from xarray.core import indexing

import xarray as xr

# The variable of the dataset, as xarray's raster engines name it.
VARIABLE = "band_data"

# The image's attributes the array carries, by name; one line each. A None
# (the palette of a three-band image) is left out.
ATTRIBUTES = {
    "resolution": lambda image: image.resolution[:2],        # (x, y), pixels per resolution_unit
    "resolution_unit": lambda image: image.resolution[2],    # "inch", "centimetre" or "none"
    "pixel_size": lambda image: image.pixel_size[:2],        # (x, y), resolution_unit per pixel
    "bits_per_sample": lambda image: image.bits,
    "pixel_type": lambda image: image.pixel_type,            # "unsigned", "signed" or "float"
    "byte_order": lambda image: image.byte_order,            # "little" or "big", as the file stores them
    "photometric": lambda image: image.photometric,
    "palette": lambda image: image.palette,                  # (256, 4) uint8, or None
}


def _open(path, module, force):
    from . import open as open_image

    return open_image(path, module, force=force)


class GeoSpotBackendArray(BackendArray):
    """The pixels of one image as (band, y, x), read on indexing: each read
    opens the image in the process that makes it (a dask worker's, say) and
    fetches only the rows the index picks."""

    def __init__(self, path, module, force, shape, dtype):
        self.path, self.module, self.force = path, module, force
        self.shape = shape
        self.dtype = dtype

    def __getitem__(self, key):
        return indexing.explicit_indexing_adapter(key, self.shape, indexing.IndexingSupport.BASIC, self._read)

    def _read(self, key):
        bands, rows, columns = key
        picked = rows if isinstance(rows, slice) else slice(rows, rows + 1)
        with _open(self.path, self.module, self.force) as image:
            pixels = image.read(rows=picked)
        pixels = pixels.reshape(pixels.shape[:2] + (self.shape[0],))  # (rows, x, band)
        return np.moveaxis(pixels, -1, 0)[bands, slice(None) if isinstance(rows, slice) else 0, columns]


class GeoSpotBackendEntrypoint(BackendEntrypoint):
    """GeoSPOT images (a pixel file, its .hdr beside it) read through the
    GeoSPOT reader module: xarray.open_dataset(path, engine="geospot") gives
    a dataset of one variable, band_data (band, y, x), lazy; module and force
    are geospot.open's."""

    description = "GeoSPOT raster images (a pixel file and its .hdr), read through the GeoSPOT reader module"
    open_dataset_parameters = ("filename_or_obj", "drop_variables", "module", "force")

    def guess_can_open(self, filename_or_obj):
        try:
            path = os.fspath(filename_or_obj)
        except TypeError:
            return False
        if isinstance(path, bytes):
            path = os.fsdecode(path)
        base, extension = os.path.splitext(path)
        return extension.lower() == ".bil" and os.path.isfile(base + ".hdr")

    def open_dataset(self, filename_or_obj, *, drop_variables=None, module=None, force=False):
        from ._dask import default_row_chunks

        path = os.fspath(filename_or_obj)
        with _open(path, module, force) as image:
            bands, height, width = image.bands, max(image.height, 0), max(image.width, 0)
            dtype = image.dtype
            attrs = {name: value for name, value in ((n, get(image)) for n, get in ATTRIBUTES.items())
                     if value is not None}
        rows = default_row_chunks(height, width * bands * dtype.itemsize)
        data = indexing.LazilyIndexedArray(GeoSpotBackendArray(path, module, force, (bands, height, width), dtype))
        variable = xr.Variable(("band", "y", "x"), data, attrs=attrs, encoding={
            "preferred_chunks": {"band": bands, "y": tuple(stop - start for start, stop in rows), "x": width},
            "dtype": dtype,
        })
        coords = {
            "band": ("band", np.arange(1, bands + 1), {"long_name": "band, from 1 (red, green, blue for RGB)"}),
            "y": ("y", np.arange(height), {"long_name": "row of pixels, from 0 at the top", "units": "pixel"}),
            "x": ("x", np.arange(width), {"long_name": "column of pixels, from 0 at the left", "units": "pixel"}),
        }
        variables = {} if drop_variables and VARIABLE in drop_variables else {VARIABLE: variable}
        return xr.Dataset(variables, coords=coords)
