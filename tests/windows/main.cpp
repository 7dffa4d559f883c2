// The 32-bit Windows test program: loads geospot-reader.dll as a host does
// and runs every case; exits non-zero when any check failed.
//   geospot_windows_tests.exe [path\to\geospot-reader.dll]
#include <cstdio>
#include <exception>

#include "Check.h"
#include "Fixtures.h"

int main(int argc, char** argv) {
    if (argc > 1) wintest::LoadedDll::setPath(argv[1]);
    int failedCases = 0;
    for (const auto& c : wintest::registry()) {
        std::printf("[ RUN      ] %s\n", c.name);
        std::fflush(stdout);
        const int before = wintest::failures();
        try {
            c.run();
        } catch (const std::exception& e) {
            wintest::fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        } catch (...) {
            wintest::fail(__FILE__, __LINE__, "unknown exception");
        }
        const bool ok = wintest::failures() == before;
        if (!ok) ++failedCases;
        std::printf("[ %s ] %s\n", ok ? "      OK" : "  FAILED", c.name);
        std::fflush(stdout);
    }
    std::printf("%u cases, %d failed, %d failed checks\n", static_cast<unsigned>(wintest::registry().size()),
                failedCases, wintest::failures());
    return failedCases == 0 ? 0 : 1;
}
