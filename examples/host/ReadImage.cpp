// A host that knows only the installed geospot package: it loads the reader
// module, asks it whether an image is a GeoSPOT image, reads every row and
// prints the image's size and the CRC-32 of its rows (the CRC of gzip and
// zlib, so that anyone can reproduce it).
//
//     geospot-read-image IMAGE.bil
//
// GEOSPOT_MODULE_PATH names the module to load; the build sets it from the
// package ($<TARGET_FILE:geospot::module>, or pkg-config's `module` variable).
#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>
#include <geospot/ModuleExports.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifndef GEOSPOT_MODULE_PATH
#error "define GEOSPOT_MODULE_PATH as the path of the installed geospot-reader module"
#endif

namespace {

// The pixel file as the module sees it: a path, a length, reads and seeks.
class StdioHostFile : public HostFile {
public:
    explicit StdioHostFile(std::string path) : path_(std::move(path)) {}
    ~StdioHostFile() override {
        if (file_ != nullptr) std::fclose(file_);
    }
    StdioHostFile(const StdioHostFile&) = delete;
    StdioHostFile& operator=(const StdioHostFile&) = delete;

    int open(int) override {
        if (file_ == nullptr) file_ = std::fopen(path_.c_str(), "rb");
        return file_ != nullptr ? 1 : 0;
    }
    int read(void* buffer, int count) override {
        if (file_ == nullptr || count <= 0) return 0;
        return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
    }
    int seek(int offset, int origin) override {
        if (file_ == nullptr) return 0;
        return std::fseek(file_, offset, origin == host_codes::fromStart ? SEEK_SET : SEEK_CUR) == 0 ? 1 : 0;
    }
    std::uint32_t length() override {
        std::FILE* probe = std::fopen(path_.c_str(), "rb");
        if (probe == nullptr) return 0;
        long size = std::fseek(probe, 0, SEEK_END) == 0 ? std::ftell(probe) : -1;
        std::fclose(probe);
        return size < 0 ? 0 : static_cast<std::uint32_t>(size);
    }
    const char* path() override { return path_.c_str(); }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

struct LibraryCloser {
    void operator()(void* library) const { dlclose(library); }
};

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "geospot-read-image: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: geospot-read-image IMAGE.bil\n");
        return 2;
    }
    std::unique_ptr<void, LibraryCloser> library(dlopen(GEOSPOT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL));
    if (!library) return fail(std::string("cannot load the module: ") + dlerror());
    auto newAnalyzer =
        reinterpret_cast<NewRastrelFileAnalyzerFn>(dlsym(library.get(), kNewRastrelFileAnalyzerSymbol));
    if (newAnalyzer == nullptr) return fail(std::string(GEOSPOT_MODULE_PATH) + " is not the reader module");

    // Analyzer and reader go back to the module before it is unloaded:
    // they are declared after the library, so they are destroyed first.
    std::unique_ptr<FileAnalyzer> analyzer(newAnalyzer());
    if (!analyzer) return fail("the module could not make an analyzer");
    const std::string image = argv[1];
    StdioHostFile file(image);
    if (analyzer->identify(&file, nullptr) != host_codes::recognised) return fail(image + ": not a GeoSPOT image");
    std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
    if (!reader || reader->open(0) != host_codes::succeeded) return fail(image + ": cannot open the image");

    std::int32_t width = 0, height = 0, bits = 0, bands = 0;
    reader->getTag(image_tags::imageWidth, &width);
    reader->getTag(image_tags::imageLength, &height);
    reader->getTag(image_tags::bitsPerSample, &bits);
    reader->getTag(image_tags::samplesPerPixel, &bands);
    // Three bands come as R G B bytes per pixel, one band as stored.
    const auto columns = static_cast<std::size_t>(width);
    const std::size_t rowBytes = bands == 3 ? 3 * columns : (columns * static_cast<std::size_t>(bits) + 7) / 8;
    std::vector<std::uint8_t> row(rowBytes);
    std::uint32_t crc = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        if (reader->readRow(y, row.data()) != host_codes::succeeded)
            return fail(image + ": row " + std::to_string(y) + " could not be read");
        crc = crc32(crc, row.data(), row.size());
    }
    std::printf("%s: %d x %d, %d band(s) of %d bits, rows crc32 %08x\n", image.c_str(), width, height, bands, bits,
                crc);
    return 0;
}
