/*
 * Loads a whole file into a fresh buffer that becomes the object's own only once every byte has
 * been read, so a failed load leaves text() null and length() 0.
 */
#include "platform/TextFile.h"

#include <cstdint>
#include <memory>
#include <new>

#include "platform/ClassLibraryExceptions.h"
#include "platform/FileRead.h"

namespace platform {

TextFile::~TextFile() = default;

TextLoad TextFile::load(const char* path, std::size_t largest) {
    buffer.reset();
    bytes = 0;
    file.Close();

    if (!file.Open(path)) return TextLoad::notOpened;
    const std::uint64_t length = file.GetLength();
    // Tested on the 64-bit length, before it is narrowed to size_t and sets the size of the
    // allocation.
    if (length > largest || length == 0) return TextLoad::rejected;
    const auto size = static_cast<std::size_t>(length);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size + 1]);
    if (copy == nullptr) AfxThrowMemoryException();
    // A file cut short since it was measured is refused like an empty one.
    if (!readFileStart(file, copy.get(), size)) return TextLoad::rejected;
    copy[size] = '\0';
    buffer = std::move(copy);
    bytes = size;
    return TextLoad::loaded;
}

} // namespace platform
