// A Windows test host: runs every case it registered and exits non-zero
// when any check failed.
#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/HostRuntime.h"
#include "support/ProgramEntry.h"

int runCases(const char* argument) {
    if (argument != nullptr) wintest::LoadedDll::setPath(argument);
    int failedCases = 0;
    for (const auto& c : wintest::registry()) {
        printf("[ RUN      ] %s\n", c.name);
        fflush(nullptr);
        const int before = wintest::failures();
        try {
            c.run();
        } catch (const wintest::FixtureError& e) {
            wintest::fail(__FILE__, __LINE__, "fixture: " + e.what);
        } catch (...) {
            wintest::fail(__FILE__, __LINE__, "an exception left the case");
        }
        const bool ok = wintest::failures() == before;
        if (!ok) ++failedCases;
        printf("[ %s ] %s\n", ok ? "      OK" : "  FAILED", c.name);
        fflush(nullptr);
    }
    printf("%u cases, %d failed, %d failed checks\n", static_cast<unsigned>(wintest::registry().size()), failedCases,
           wintest::failures());
    fflush(nullptr);
    // No case at all means the static constructors that register them never ran.
    if (wintest::registry().size() == 0) printf("no cases registered\n");
    return failedCases == 0 && wintest::registry().size() != 0 ? 0 : 1;
}
