// The whole content of a header or palette file as a NUL-terminated text.
// The file is opened read-only, measured, mapped read-only, copied into a
// buffer one byte longer and closed with a NUL. Everything acquired is
// released when the object goes: the view, the mapping, the buffer, the file.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/CFile.h"
#include "platform/FileMapping.h"

namespace geospot {

inline constexpr std::size_t kMaxHeaderTextBytes = 1048576;

enum class TextLoad {
    loaded,
    notOpened,  // missing, unreadable, or not a regular file
    rejected,   // longer than kMaxHeaderTextBytes, empty, or not mappable
};

class HeaderText {
public:
    HeaderText() = default;
    HeaderText(const HeaderText&) = delete;
    HeaderText& operator=(const HeaderText&) = delete;
    ~HeaderText();

    // Raises CFileException when the opened file cannot be measured and
    // CMemoryException (or std::bad_alloc) when the buffer cannot be made.
    TextLoad load(const char* path);

    const char* text() const noexcept { return m_text.get(); }
    int length() const noexcept { return static_cast<int>(m_length); }

private:
    // Declared so that destruction releases view, buffer and file in that order.
    platform::CFile m_file;
    std::unique_ptr<char[]> m_text;
    std::size_t m_length = 0;
    platform::ReadOnlyView m_view;
};

} // namespace geospot
