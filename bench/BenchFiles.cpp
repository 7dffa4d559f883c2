/*
 * Builds the benchmarks' inputs: files in one temporary folder, pixel bytes, and header or palette
 * texts. The folder is made by the first call that asks for its path or writes into it. The
 * generators depend on their size argument alone, so each run measures the same bytes.
 */
#include "BenchFiles.h"

#include <cstdio>
#include <memory>

#include "TempDir.h"
#include "host/ImageTags.h"

namespace bench {

namespace {
testing_support::TempDir& folder() {
    static testing_support::TempDir dir;
    return dir;
}
} // namespace

const std::string& benchFolder() { return folder().path(); }

std::string writeBenchFile(const std::string& name, const std::string& bytes) { return folder().write(name, bytes); }

AlignedBytes patternBytes(std::size_t size) {
    AlignedBytes bytes(size);
    // Xorshift needs a nonzero start, as zero would yield nothing but zeros.
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t& b = bytes.data()[i];
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

std::string fillerHeaderText(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 128);
    char line[128];
    // The last line may overshoot bytes and is cut back below; padding stops at 60, so a line fits
    // the buffer.
    for (unsigned i = 0; text.size() < bytes; ++i) {
        const int pad = static_cast<int>(i * 7 % 61);
        const int n = std::snprintf(line, sizeof line, "COMMENT_%06u %*s%u\n", i, pad, "", i * 31u);
        text.append(line, static_cast<std::size_t>(n));
    }
    text.resize(bytes);
    if (!text.empty() && text.back() == '\n') text.back() = 'x';
    return text;
}

std::string paletteWithTrailingText(std::size_t bytes) {
    std::string text = "! colour map\n";
    char line[64];
    for (int i = 0; i < image_tags::kColorMapEntries; ++i) {
        // Entry 100 reads 100 44 244 155, as 300 and 500 wrap at 256.
        const int n = std::snprintf(line, sizeof line, "%d %d %d %d\n", i, (i * 3) & 255, (i * 5) & 255, 255 - i);
        text.append(line, static_cast<std::size_t>(n));
    }
    for (unsigned i = 0; text.size() < bytes; ++i) {
        const int n = std::snprintf(line, sizeof line, "legend entry %u of the trailing notes\n", i);
        text.append(line, static_cast<std::size_t>(n));
    }
    text.resize(bytes);
    return text;
}

std::string paletteOfBlankLines(std::size_t bytes) {
    const std::string head = "0 10 20 30\n";
    const std::string tail = "1 2 3 4\n";
    std::string text = head;
    // bytes must be at least 19 (head 11, tail 8), or the unsigned subtraction wraps to a huge
    // count.
    text.append(bytes - head.size() - tail.size(), '\n');
    text += tail;
    return text;
}

} // namespace bench
