// geospot module: what the module says of itself.
#include <memory>
#include <string>

#include <geospot/HostCodes.h>

#include "Commands.h"

using geospot_client::ModuleLibrary;

namespace geospot_tool {

// Gathers the report in one string and hands it over in a single call at the end, so when no
// analyzer can be made only the error is written. The options play no part.
int runModuleCommand(const Options& /*options*/, const ModuleLibrary& module, Console& console) {
    std::unique_ptr<FileAnalyzer> analyzer = module.newAnalyzer();
    if (!analyzer) {
        console.error("geospot: the module " + module.path() + " could not make an analyzer\n");
        return kExitFailed;
    }
    // A std::string must not be built from a null pointer, so a null text is shown as (none).
    auto text = [](const char* s) { return s == nullptr ? std::string("(none)") : std::string(s); };
    std::string extensions;
    // The list ends at a null pointer. A null list and one without entries both leave extensions
    // empty; two entries "a" and "b" become "a b".
    if (const char* const* list = analyzer->extensionList()) {
        for (; *list != nullptr; ++list) extensions += (extensions.empty() ? "" : " ") + std::string(*list);
    }
    std::string out;
    out += "module       " + module.path() + "\n";
    out += "service      " + text(module.identify(host_codes::selectService)) + "\n";
    out += "role         " + text(module.identify(host_codes::selectRole)) + "\n";
    out += "format       " + text(analyzer->formatName()) + "\n";
    out += "vendor       " + text(analyzer->vendorName()) + "\n";
    out += "description  " + text(analyzer->formatDescription()) + "\n";
    out += "extensions   " + (extensions.empty() ? std::string("(none)") : extensions) + "\n";
    out += "copyright    " + text(analyzer->copyrightNotice()) + "\n";
    console.result(out);
    return kExitOk;
}

} // namespace geospot_tool
