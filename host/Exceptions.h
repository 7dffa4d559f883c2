// The exception types of the class library the module was designed against,
// part of the host contract: hosts may throw them from their HostFile
// operations, and the module turns file and memory failures into its
// integer results where it is documented to do so. With the Microsoft C++
// ABI they are thrown and caught as pointers (catch (CFileException* e),
// then e->Delete()); elsewhere by value, caught by reference. Their
// definition is the module's platform layer's, handed on here:
// platform/ClassLibraryExceptions.h in the sources, installed beside this
// header.
#pragma once

#include <geospot/ClassLibraryExceptions.h>
