"""GeoSPOT raster images as numpy arrays, read through the GeoSPOT reader module.

    import geospot
    image = geospot.open("scene.bil")
    pixels = image.read()                   # (height, width, 3) uint8 for three bands
    top = image[0:100]                      # the first 100 rows, read alone

geospot.to_dask and geospot.stack give lazy dask arrays of one image or of many;
xarray.open_dataarray(path, engine="geospot") a labelled one.
"""

import os as _os
import warnings as _warnings

from ._geospot import Error, NotAnImage, ReadError, UnboundedWork
from ._image import Image
from ._build import DEFAULT_MODULE as _DEFAULT_MODULE, VERSION as __version__
from ._dask import stack, to_dask

__all__ = ["__version__", "open", "Image", "Error", "NotAnImage", "ReadError", "UnboundedWork", "ImageWarning", "to_dask", "stack", "module_path"]


def module_path(module=None):
    """The reader module that open() loads: `module` when given, else the
    GEOSPOT_MODULE environment variable, else the module built or installed
    with this package."""
    if module is not None:
        return _os.fspath(module)
    return _os.environ.get("GEOSPOT_MODULE") or _DEFAULT_MODULE


def _system_path(path):
    """`path` as the bytes the system sees: a str from os.listdir that holds
    a name which is not UTF-8 reaches the same file, and a NUL, where the
    system would cut the name short and so name another file, is refused."""
    raw = _os.fsencode(path)
    if b"\0" in raw:
        raise ValueError(f"embedded null byte in {path!r}")
    return raw


def open(path, module=None, force=False):  # noqa: A001 - the package's verb, as in io.open
    """Opens the GeoSPOT image whose pixel file is `path` through the reader
    module (see module_path). Raises NotAnImage when the module does not
    recognise the file, ReadError when it cannot be opened, and UnboundedWork
    (a ReadError) when its rows would come to far more than its pixel file
    holds (more than 16 times its size plus 16 MiB), as geospot refuses such
    an image: its header is likely wrong. force=True opens it anyway, as
    geospot's --force. What the header or palette file says that the module
    does not follow (LAYOUT BIP, say, whose pixels will be wrong) is warned of
    as geospot warns of it, and kept in Image.warnings."""
    image = Image(_system_path(path), _system_path(module_path(module)), force)
    for warning in image.warnings:
        _warnings.warn(f"{image.path}: warning: {warning}", ImageWarning, stacklevel=2)
    return image


class ImageWarning(UserWarning):
    """A header or palette file says what the module does not follow: the
    pixels will be wrong, or the grey ramp stands for the palette."""
