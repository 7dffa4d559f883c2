#include "header/HeaderText.h"

#include <cstring>
#include <new>

#include "platform/Raise.h"
#include "host/Limits.h"

namespace geospot {

HeaderText::~HeaderText() = default;

TextLoad HeaderText::load(const char* path) {
    view.release();
    buffer.reset();
    bytes = 0;
    file.Close();

    if (!file.Open(path, platform::CFile::modeRead)) return TextLoad::notOpened;
    const std::uint64_t length = file.GetLength();
    if (length > host_limits::kLargestHeaderText) return TextLoad::rejected;
    const auto size = static_cast<std::size_t>(length);
    if (!view.map(file, size)) return TextLoad::rejected;
    char* copy = new (std::nothrow) char[size + 1];
    if (copy == nullptr) AfxThrowMemoryException();
    buffer.reset(copy);
    std::memcpy(copy, view.data(), size);
    copy[size] = '\0';
    bytes = size;
    return TextLoad::loaded;
}

} // namespace geospot
