// The numbers of the host contract that are not tags: what identify, open,
// readRow and getTag answer, the seek origins the module passes to HostFile::seek,
// and the selectors and texts of moduleIdentify. They cost nothing in the
// binary contract; naming them keeps hosts, tests and the module in step.
#pragma once

namespace host_codes {

// FileAnalyzer::identify.
enum IdentifyResult : int {
    notRecognised = 0,
    recognised = 2,
};

// FileReader::open, readRow and getTag (answered or not), HostFile::open's failure.
enum OperationResult : int {
    failed = 0,
    succeeded = 1,
};

// HostFile::seek's origin.
enum SeekOrigin : int {
    fromStart = 0,
    fromCurrent = 1,
};

// moduleIdentify's selector, and the static texts it answers with.
enum ModuleSelector : int {
    selectService = 0,
    selectRole = 1,
};
inline constexpr char kServiceName[] = "Rastrel Image File Service";
inline constexpr char kRoleName[] = "Rastrel Image File Reader";

} // namespace host_codes
