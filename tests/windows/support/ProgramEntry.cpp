/*
 * Cuts the first argument out of the process's command line in place, writing a terminator into
 * the buffer GetCommandLineA returns, and passes that pointer on to the cases.
 */
#include "support/ProgramEntry.h"

#include "platform/win32/runtime/StaticConstructors.h"

extern "C" {
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(noreturn) void __cdecl exit(int code);
}

namespace {

// The first argument after the program's name, unquoted; null when none.
char* firstArgument(char* line) {
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"') ++line;
        if (*line != '\0') ++line;
    } else {
        while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
    }
    while (*line == ' ' || *line == '\t') ++line;
    if (*line == '\0') return nullptr;
    char* start = line;
    // A quoted argument keeps its spaces: "C:\a b\x.dll" yields C:\a b\x.dll, ended where the
    // closing quote stood.
    if (*start == '"') {
        char* end = ++start;
        while (*end != '\0' && *end != '"') ++end;
        *end = '\0';
        return start;
    }
    char* end = start;
    while (*end != '\0' && *end != ' ' && *end != '\t') ++end;
    *end = '\0';
    return start;
}

} // namespace

extern "C" void __cdecl mainCRTStartup() {
    // Must come first, since runCases walks the registry these constructors fill.
    platform::runStaticConstructors();
    exit(runCases(firstArgument(GetCommandLineA())));
}
