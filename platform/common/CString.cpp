/*
 * Keeps an owned, NUL-terminated byte string whose buffer is either null, standing for the empty
 * text, or one character longer than roomChars. The copying constructors go through assign;
 * assignments build a temporary and swap it in, so the old text stays whole if allocation throws.
 * Direct writing takes GetBuffer first, then ReleaseBuffer, which brings charCount back in line
 * with what was written.
 */
#include "platform/CString.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/ClassLibraryExceptions.h"

namespace platform {

namespace {

char* allocateChars(std::size_t capacity) {
    // The NUL's extra byte would wrap the largest size_t round to a request for 0 bytes.
    if (capacity == static_cast<std::size_t>(-1)) AfxThrowMemoryException();
    auto* p = static_cast<char*>(::operator new(capacity + 1, std::nothrow));
    if (p == nullptr) AfxThrowMemoryException();
    return p;
}

char asciiLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

CString::CString(const char* text) {
    if (text != nullptr) assign(text, std::strlen(text));
}

CString::CString(const char* text, std::size_t length) { assign(text, length); }

CString::CString(const CString& other) { assign(other.chars, other.charCount); }

CString::CString(CString&& other) noexcept { swap(other); }

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        CString copy(other);
        swap(copy);
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    CString moved(std::move(other));
    swap(moved);
    return *this;
}

// The text may lie in this string's own buffer: it is copied before the swap, and the old buffer
// is freed only when copy is destroyed. Null gives an empty string.
CString& CString::operator=(const char* text) {
    CString copy(text);
    swap(copy);
    return *this;
}

CString::~CString() { ::operator delete(chars); }

void CString::assign(const char* text, std::size_t length) {
    if (length == 0) return;
    char* p = allocateChars(length);
    std::memcpy(p, text, length);
    p[length] = '\0';
    ::operator delete(chars);
    chars = p;
    charCount = length;
    roomChars = length;
}

char* CString::GetBuffer(std::size_t minLength) {
    // With 3 characters held and room for 3, a request for 10 allocates 11 bytes and keeps the 3;
    // a request for 2 returns the present buffer.
    if (chars == nullptr || minLength > roomChars) {
        std::size_t capacity = minLength > charCount ? minLength : charCount;
        char* p = allocateChars(capacity);
        if (charCount != 0) std::memcpy(p, chars, charCount);
        p[charCount] = '\0';
        ::operator delete(chars);
        chars = p;
        roomChars = capacity;
    }
    return chars;
}

void CString::ReleaseBuffer(long newLength) noexcept {
    if (chars == nullptr) {
        charCount = 0;
        return;
    }
    std::size_t length = newLength < 0 ? std::strlen(chars) : static_cast<std::size_t>(newLength);
    // The closing NUL must land inside the buffer, so a length past the room is cut to it.
    if (length > roomChars) length = roomChars;
    chars[length] = '\0';
    charCount = length;
}

void CString::swap(CString& other) noexcept {
    std::swap(chars, other.chars);
    std::swap(charCount, other.charCount);
    std::swap(roomChars, other.roomChars);
}

int CString::CompareNoCase(const char* other) const noexcept {
    const char* a = c_str();
    const char* b = other != nullptr ? other : "";
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes above 127 sort after ASCII. "AB" against "abc" differs at
        // the third character and gives 0 - 99 = -99.
        const auto ca = static_cast<unsigned char>(asciiLower(*a));
        const auto cb = static_cast<unsigned char>(asciiLower(*b));
        if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

bool operator==(const CString& a, const char* b) noexcept {
    return std::strcmp(a.c_str(), b != nullptr ? b : "") == 0;
}

} // namespace platform
