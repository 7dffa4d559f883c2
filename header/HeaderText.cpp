#include "header/HeaderText.h"

#include <cstring>
#include <new>

#include "host/Exceptions.h"

namespace geospot {

HeaderText::~HeaderText() = default;

TextLoad HeaderText::load(const char* path) {
    m_view.release();
    m_text.reset();
    m_length = 0;
    m_file.Close();

    if (!m_file.Open(path, platform::CFile::modeRead)) return TextLoad::notOpened;
    const std::uint64_t length = m_file.GetLength();
    if (length > kMaxHeaderTextBytes) return TextLoad::rejected;
    const auto size = static_cast<std::size_t>(length);
    if (!m_view.map(m_file, size)) return TextLoad::rejected;
    char* buffer = new (std::nothrow) char[size + 1];
    if (buffer == nullptr) throw CMemoryException();
    m_text.reset(buffer);
    std::memcpy(buffer, m_view.data(), size);
    buffer[size] = '\0';
    m_length = size;
    return TextLoad::loaded;
}

} // namespace geospot
