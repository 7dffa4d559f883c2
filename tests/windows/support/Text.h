// A growable byte string for the Windows test hosts, which are built without
// any C++ library: names, paths, file contents and messages.
#pragma once

#include <cstddef>

namespace wintest {

// Owns its buffer. Pointers from c_str, data, begin and end are invalid once an append makes the
// text grow.
class Text {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    Text() = default;
    Text(const char* text);  // NOLINT(google-explicit-constructor): literals read as texts
    Text(const char* bytes, std::size_t count);
    Text(std::size_t count, char fill);
    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text();

    static Text number(long long value);

    const char* c_str() const { return bytes != nullptr ? bytes : ""; }
    // Null for a text that has not allocated, whereas the const overload returns an empty string
    // in that case.
    char* data() { return bytes; }
    const char* data() const { return c_str(); }
    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    // No bounds check: the index must lie within the text.
    char& operator[](std::size_t i) { return bytes[i]; }
    char operator[](std::size_t i) const { return bytes[i]; }
    char* begin() { return bytes; }
    char* end() { return bytes + length; }

    Text& operator+=(const Text& more);
    Text& operator+=(char c);
    void push_back(char c) { *this += c; }
    Text substr(std::size_t from, std::size_t count = npos) const;
    std::size_t rfind(char c, std::size_t before = npos) const;
    std::size_t findLastOf(const char* set) const;
    void erase(std::size_t from);

private:
    void reserve(std::size_t room);

    char* bytes = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
};

Text operator+(const Text& a, const Text& b);
bool operator==(const Text& a, const Text& b);
inline bool operator!=(const Text& a, const Text& b) { return !(a == b); }

// A growable list, for what the hosts keep a few of.
template <typename T>
class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { delete[] items; }

    // The item is taken by value, so pushing an element of this same list stays valid while the
    // array is replaced. Room goes 0, 8, 16, 32, and existing elements are moved across, which
    // invalidates earlier pointers and references.
    void push_back(T item) {
        if (count == room) {
            const std::size_t newRoom = room == 0 ? 8 : 2 * room;
            T* grown = new T[newRoom];
            for (std::size_t i = 0; i < count; ++i) grown[i] = static_cast<T&&>(items[i]);
            delete[] items;
            items = grown;
            room = newRoom;
        }
        items[count++] = static_cast<T&&>(item);
    }
    // The list must not be empty. Assigning a fresh T releases what the removed element held now
    // and not when the list is destroyed.
    void pop_back() { items[--count] = T(); }
    std::size_t size() const { return count; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

private:
    // Slots up to room are constructed objects, so T needs a default constructor and assignment;
    // those from count on hold no list element.
    T* items = nullptr;
    std::size_t count = 0;
    std::size_t room = 0;
};

} // namespace wintest
