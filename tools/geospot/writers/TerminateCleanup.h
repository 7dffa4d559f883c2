// Temporary files removed should the process end by std::terminate (an
// exception that nobody catches, on any thread), when no destructor runs.
#pragma once

#include <cstddef>
#include <string>

namespace geospot_tool {

// While this lives, the file at `path` is removed at std::terminate. `path`
// must outlive it. Without a free place (more temporary files at once than
// any command makes) the file is only removed by its owner.
class TerminateCleanup {
public:
    explicit TerminateCleanup(const std::string& path) noexcept;
    ~TerminateCleanup();
    TerminateCleanup(const TerminateCleanup&) = delete;
    TerminateCleanup& operator=(const TerminateCleanup&) = delete;

private:
    std::size_t place;
};

} // namespace geospot_tool
