// A header file's text and the lookup of its keywords in it. The text is
// read whole (platform/TextFile.h), up to the largest header the module
// reads, for the length of one recognition or open.
#pragma once

#include "header/KeywordScanner.h"
#include "host/Limits.h"
#include "platform/TextFile.h"

namespace geospot {

class HeaderText {
public:
    // Raises CFileException when the opened file cannot be measured and
    // CMemoryException when the text cannot be held.
    platform::TextLoad load(const char* path) { return file.load(path, host_limits::kLargestHeaderText); }

    // Looks keyword up in this text (KeywordScanner.h).
    template <typename Value>
    Lookup lookUp(const char* keyword, Value* value) const {
        return lookUpKeyword(keyword, file.text(), file.length(), value);
    }

private:
    platform::TextFile file;
};

} // namespace geospot
