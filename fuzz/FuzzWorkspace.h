// One private temporary folder per fuzzing process, reused by every run so
// that a run costs a file write, not a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

class FuzzWorkspace {
public:
    static FuzzWorkspace& instance();

    const std::string& folder() const { return root; }
    std::string file(const char* name) const { return root + "/" + name; }
    // Replaces name with exactly these bytes.
    void write(const char* name, const std::uint8_t* bytes, std::size_t size) const;
    void remove(const char* name) const;

    FuzzWorkspace(const FuzzWorkspace&) = delete;
    FuzzWorkspace& operator=(const FuzzWorkspace&) = delete;

private:
    FuzzWorkspace();
    ~FuzzWorkspace();
    std::string root;
};

} // namespace fuzzing
