// Growable 8-bit string with direct buffer access (GetBuffer/ReleaseBuffer),
// the shape the module's path and word handling is written against.
// Allocation failure raises CMemoryException.
#pragma once

#include <cstddef>

namespace platform {

class CString {
public:
    CString() noexcept = default;
    CString(const char* text);  // NOLINT(google-explicit-constructor): string literal conversion is the point
    CString(const char* text, std::size_t length);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    ~CString();

    std::size_t GetLength() const noexcept { return charCount; }
    bool IsEmpty() const noexcept { return charCount == 0; }
    const char* c_str() const noexcept { return chars ? chars : ""; }
    operator const char*() const noexcept { return c_str(); }  // NOLINT(google-explicit-constructor)

    // Room for at least minLength characters plus a NUL; contents kept.
    char* GetBuffer(std::size_t minLength);
    // Length set to newLength, or to the text's NUL-terminated length when negative.
    void ReleaseBuffer(long newLength = -1) noexcept;
    void swap(CString& other) noexcept;

    // Case-insensitive (ASCII) comparison: <0, 0, >0.
    int CompareNoCase(const char* other) const noexcept;

private:
    void assign(const char* text, std::size_t length);

    char* chars = nullptr;
    std::size_t charCount = 0;
    std::size_t roomChars = 0;  // characters, not counting the NUL
};

bool operator==(const CString& a, const char* b) noexcept;

} // namespace platform

using platform::CString;
