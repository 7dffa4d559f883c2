// Feeds every file of the given folders (or the given files) to a fuzzer's
// entry point once, so that the normal build replays what fuzzing found. A
// folder with a README.md (the regressions) must name every input in it, as
// `name`, with the fault it caught: an input nobody can explain fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    int unexplained = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        if (fs::is_directory(given)) {
            const fs::path notesPath = given / "README.md";
            const bool hasNotes = fs::is_regular_file(notesPath);
            std::string notes;
            if (hasNotes) {
                std::ifstream in(notesPath, std::ios::binary);
                notes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            for (const auto& entry : fs::directory_iterator(given)) {
                const std::string name = entry.path().filename().string();
                if (!entry.is_regular_file() || name[0] == '.' || name == "README.md") continue;
                inputs.push_back(entry.path());
                if (hasNotes && notes.find("`" + name + "`") == std::string::npos) {
                    std::fprintf(stderr, "%s: no note in %s of the fault it caught\n", entry.path().string().c_str(),
                                 notesPath.string().c_str());
                    ++unexplained;
                }
            }
        } else if (fs::is_regular_file(given)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return unexplained == 0 ? 0 : 1;
}
