#include "header/HeaderText.h"

#include <memory>
#include <new>

#include "host/Limits.h"
#include "platform/FileRead.h"
#include "platform/Raise.h"

namespace geospot {

HeaderText::~HeaderText() = default;

TextLoad HeaderText::load(const char* path) {
    buffer.reset();
    bytes = 0;
    file.Close();

    if (!file.Open(path, platform::CFile::modeRead)) return TextLoad::notOpened;
    const std::uint64_t length = file.GetLength();
    if (length > host_limits::kLargestHeaderText || length == 0) return TextLoad::rejected;
    const auto size = static_cast<std::size_t>(length);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size + 1]);
    if (copy == nullptr) AfxThrowMemoryException();
    // A file cut short since it was measured is refused like one that
    // cannot be mapped.
    if (!platform::readFileStart(file, copy.get(), size)) return TextLoad::rejected;
    copy[size] = '\0';
    buffer = std::move(copy);
    bytes = size;
    return TextLoad::loaded;
}

} // namespace geospot
