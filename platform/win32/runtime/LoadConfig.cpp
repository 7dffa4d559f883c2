// The image's load configuration record. Its one purpose here: the linker
// writes the table of the image's exception handlers (SafeSEH) only when the
// image has this record, and without the table a 32-bit Windows process
// refuses to run any handler of the image, so no exception could be caught.
#include <cstdint>

namespace {

// The record as 32-bit Windows reads it, up to the handler table.
struct LoadConfigDirectory32 {
    std::uint32_t Size;
    std::uint32_t TimeDateStamp;
    std::uint16_t MajorVersion;
    std::uint16_t MinorVersion;
    std::uint32_t GlobalFlagsClear;
    std::uint32_t GlobalFlagsSet;
    std::uint32_t CriticalSectionDefaultTimeout;
    std::uint32_t DeCommitFreeBlockThreshold;
    std::uint32_t DeCommitTotalFreeThreshold;
    std::uint32_t LockPrefixTable;
    std::uint32_t MaximumAllocationSize;
    std::uint32_t VirtualMemoryThreshold;
    std::uint32_t ProcessHeapFlags;
    std::uint32_t ProcessAffinityMask;
    std::uint16_t CSDVersion;
    std::uint16_t DependentLoadFlags;
    std::uint32_t EditList;
    std::uint32_t SecurityCookie;
    const void* SEHandlerTable;
    const void* SEHandlerCount;  // the count is the address of the linker's symbol
};
static_assert(sizeof(LoadConfigDirectory32) == 72, "the 32-bit load configuration up to the handler table");

} // namespace

// Defined by the linker: the table of safe handlers and their number.
extern "C" const void* const __safe_se_handler_table[];
extern "C" const char __safe_se_handler_count;

extern "C" const LoadConfigDirectory32 _load_config_used = {
    sizeof(LoadConfigDirectory32), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    __safe_se_handler_table, &__safe_se_handler_count,
};
