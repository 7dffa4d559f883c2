// Writes a file with exactly these bytes, anywhere (TempDir writes only into its own folder).
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace robustness {

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace robustness
