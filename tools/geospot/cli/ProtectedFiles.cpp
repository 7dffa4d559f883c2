/*
 * The constructor looks up each input and its companion files and keeps a description of each
 * under its device and inode; wouldReplace looks up an output name the same way and returns the
 * description it meets.
 */
#include "ProtectedFiles.h"

#include <sys/stat.h>

#include "CompanionFiles.h"

using geospot_client::CompanionFiles;
using geospot_client::companionsOf;

namespace geospot_tool {

ProtectedFiles::ProtectedFiles(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        add(input, "the input " + input);
        const CompanionFiles c = companionsOf(input);
        add(c.header, "the header " + c.header + " of " + input);
        add(c.clr, "the palette " + c.clr + " of " + input);
        add(c.pal, "the palette " + c.pal + " of " + input);
    }
}

void ProtectedFiles::add(const std::string& path, std::string description) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;  // what does not exist cannot be overwritten
    // emplace keeps the first description when one file turns up twice, as when an input is named
    // twice.
    files.emplace(std::make_pair(st.st_dev, st.st_ino), std::move(description));
}

std::string ProtectedFiles::wouldReplace(const std::string& target) const {
    struct stat st {};
    for (const bool followLinks : {true, false}) {
        // A target that does not exist yet fails both lookups, so the answer is empty.
        if ((followLinks ? ::stat(target.c_str(), &st) : ::lstat(target.c_str(), &st)) != 0) continue;
        const auto it = files.find(std::make_pair(st.st_dev, st.st_ino));
        if (it != files.end()) return it->second;
    }
    return {};
}

} // namespace geospot_tool
