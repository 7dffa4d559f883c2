// The files a conversion reads, which no output may replace: every input and
// its header and palette files. They are known by device and inode, so that
// an output name that reaches one through a symbolic link, "..", or another
// hard link is recognised as well as the name itself.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace geospot_tool {

class ProtectedFiles {
public:
    explicit ProtectedFiles(const std::vector<std::string>& inputs);
    // What writing target would replace ("the input a.bil", "the header a.hdr
    // of a.bil"); empty when it is none of them.
    std::string wouldReplace(const std::string& target) const;

private:
    void add(const std::string& path, std::string description);
    std::map<std::pair<dev_t, ino_t>, std::string> files;
};

} // namespace geospot_tool
