/*
 * Implements Text on one owned heap buffer. The constructors and both appends get their room from
 * reserve, then write the bytes, the length and a terminating zero in that order. A text that has
 * not allocated has a null buffer and zero length, which is also the state a move leaves behind.
 * Bytes are counted, so zeros inside a text are kept.
 */
#include "support/Text.h"

#include <cstring>

namespace wintest {

Text::Text(const char* text) : Text(text, text != nullptr ? std::strlen(text) : 0) {}

Text::Text(const char* from, std::size_t count) {
    reserve(count);
    if (count != 0) std::memcpy(bytes, from, count);
    length = count;
    if (bytes != nullptr) bytes[length] = '\0';
}

Text::Text(std::size_t count, char fill) {
    reserve(count);
    if (count != 0) std::memset(bytes, fill, count);
    length = count;
    if (bytes != nullptr) bytes[length] = '\0';
}

Text::Text(const Text& other) : Text(other.c_str(), other.length) {}

Text::Text(Text&& other) noexcept : bytes(other.bytes), length(other.length), capacity(other.capacity) {
    other.bytes = nullptr;
    other.length = other.capacity = 0;
}

// Copies first and then moves the copy in, so a failed allocation leaves the target as it was.
Text& Text::operator=(const Text& other) {
    if (this != &other) {
        Text copy(other);
        *this = static_cast<Text&&>(copy);
    }
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        delete[] bytes;
        bytes = other.bytes;
        length = other.length;
        capacity = other.capacity;
        other.bytes = nullptr;
        other.length = other.capacity = 0;
    }
    return *this;
}

Text::~Text() { delete[] bytes; }

Text Text::number(long long value) {
    char digits[24];
    char* p = digits + sizeof digits;
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing. For -120 the
    // loop writes 0, 2, 1 from the back, then the sign goes in front.
    unsigned long long magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return Text(p, static_cast<std::size_t>(digits + sizeof digits - p));
}

// Capacity leaves out the terminator, hence the extra byte. From 16, a request for 40 doubles to
// 64 and allocates 65. A null buffer is allocated even for room 0.
void Text::reserve(std::size_t room) {
    if (room <= capacity && bytes != nullptr) return;
    std::size_t newCapacity = capacity < 16 ? 16 : capacity;
    while (newCapacity < room) newCapacity *= 2;
    char* grown = new char[newCapacity + 1];
    if (length != 0) std::memcpy(grown, bytes, length);
    grown[length] = '\0';
    delete[] bytes;
    bytes = grown;
    capacity = newCapacity;
}

Text& Text::operator+=(const Text& more) {
    const std::size_t n = more.length;
    if (n == 0) return *this;
    if (&more == this) {
        const Text copy(more);
        return *this += copy;
    }
    reserve(length + n);
    std::memcpy(bytes + length, more.bytes, n);
    length += n;
    bytes[length] = '\0';
    return *this;
}

Text& Text::operator+=(char c) {
    reserve(length + 1);
    bytes[length++] = c;
    bytes[length] = '\0';
    return *this;
}

Text Text::substr(std::size_t from, std::size_t count) const {
    if (from > length) from = length;
    // Comparing with what is left, not adding from and count, keeps npos from wrapping round.
    if (count > length - from) count = length - from;
    return Text(c_str() + from, count);
}

std::size_t Text::rfind(char c, std::size_t before) const {
    // The search includes position before itself: before 3 starts with i at 4 and looks at byte 3
    // first.
    std::size_t i = before == npos || before >= length ? length : before + 1;
    while (i != 0) {
        if (bytes[--i] == c) return i;
    }
    return npos;
}

std::size_t Text::findLastOf(const char* set) const {
    for (std::size_t i = length; i != 0; --i) {
        if (std::strchr(set, bytes[i - 1]) != nullptr) return i - 1;
    }
    return npos;
}

void Text::erase(std::size_t from) {
    if (from < length) {
        length = from;
        bytes[length] = '\0';
    }
}

Text operator+(const Text& a, const Text& b) {
    Text joined(a);
    joined += b;
    return joined;
}

bool operator==(const Text& a, const Text& b) {
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

} // namespace wintest
