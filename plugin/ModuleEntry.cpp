// The module's two exports. Everything else the host reaches through the
// analyzers and readers they hand out.
#include <new>

#include "analyzer/GeoSpotAnalyzer.h"
#include "host/ModuleExports.h"
#include "host/HostCodes.h"
#include "platform/ModuleState.h"

extern "C" GEOSPOT_EXPORT const char* GEOSPOT_CALL moduleIdentify(int selector) {
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    switch (selector) {
    case host_codes::selectService: return host_codes::kServiceName;
    case host_codes::selectRole: return host_codes::kRoleName;
    default: return nullptr;
    }
}

extern "C" GEOSPOT_EXPORT FileAnalyzer* GEOSPOT_CALL newRastrelFileAnalyzer() {
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    return new (std::nothrow) geospot::GeoSpotAnalyzer();  // null when it cannot be allocated
}
