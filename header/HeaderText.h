// The whole content of a header or palette file as a NUL-terminated text.
// The file is opened read-only, measured, copied into a buffer one byte
// longer (platform/FileRead.h says how) and closed with a NUL. The buffer
// and the file are released when the object goes.
#pragma once

#include <cstddef>
#include <memory>

#include "header/KeywordScanner.h"
#include "platform/CFile.h"

namespace geospot {

enum class TextLoad {
    loaded,
    notOpened,  // missing, unreadable, or not a regular file
    rejected,   // longer than host_limits::kLargestHeaderText, empty, not mappable, or cut short while read
};

class HeaderText {
public:
    HeaderText() = default;
    HeaderText(const HeaderText&) = delete;
    HeaderText& operator=(const HeaderText&) = delete;
    ~HeaderText();

    // Raises CFileException when the opened file cannot be measured and
    // CMemoryException when the buffer cannot be made.
    TextLoad load(const char* path);

    const char* text() const noexcept { return buffer.get(); }
    int length() const noexcept { return static_cast<int>(bytes); }

    // Looks keyword up in this text (KeywordScanner.h).
    template <typename Value>
    Lookup lookUp(const char* keyword, Value* value) const {
        return lookUpKeyword(keyword, text(), length(), value);
    }

private:
    // Declared so that destruction releases the buffer, then the file.
    platform::CFile file;
    std::unique_ptr<char[]> buffer;
    std::size_t bytes = 0;  // before the closing NUL
};

} // namespace geospot
