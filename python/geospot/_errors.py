"""geospot's errors that come from the file system (no such file, permission
denied, a folder named, ...): each is also the OSError Python raises for its
errno value (FileNotFoundError, PermissionError, IsADirectoryError, or OSError
itself), with errno, strerror and filename, and still the geospot.Error it was
(ReadError, or NotAnImage for a folder); its message stays geospot's."""

import os

_classes = {}


class _FileSystemFailure(OSError):
    """What the errors of the file system add to a geospot.Error: OSError's
    attributes, geospot's message, and pickling that keeps both (a dask
    worker's error reaches the client whole)."""

    def __init__(self, message, errno, filename):
        super().__init__(message)
        self.errno = errno
        self.strerror = os.strerror(errno)
        self.filename = filename

    def __str__(self):
        return self.args[0]

    def __reduce__(self):
        return _rebuild, (self._geospot_type, self._system_type, self.args[0], self.errno, self.filename)


def _class_for(geospot_type, system_type):
    key = (geospot_type, system_type)
    if key not in _classes:
        name = system_type.__name__ if system_type is not OSError else "FileSystemError"
        _classes[key] = type(name, (geospot_type, _FileSystemFailure, system_type), {
            "__module__": "geospot",
            "__doc__": f"geospot.{geospot_type.__name__} from the file system, also {system_type.__name__}.",
            "_geospot_type": geospot_type,
            "_system_type": system_type,
        })
    return _classes[key]


def _rebuild(geospot_type, system_type, message, errno, filename):
    return _class_for(geospot_type, system_type)(message, errno, filename)


def file_system_error(geospot_type, message, errno, filename):
    """The error of `geospot_type` (geospot.ReadError, geospot.NotAnImage)
    with `message`, as the OSError subclass Python gives errno `errno`."""
    system_type = type(OSError(errno, os.strerror(errno)))  # OSError picks the subclass of an errno
    return _class_for(geospot_type, system_type)(message, errno, filename)
