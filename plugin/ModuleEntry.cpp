// The module's two exports. Everything else the host reaches through the
// analyzers and readers they hand out.
#include <new>

#include "analyzer/GeoSpotAnalyzer.h"
#include "host/ModuleExports.h"
#include "platform/Exceptions.h"
#include "platform/ModuleState.h"

namespace {
constexpr char kServiceName[] = "Rastrel Image File Service";
constexpr char kRoleName[] = "Rastrel Image File Reader";
} // namespace

extern "C" GEOSPOT_EXPORT const char* GEOSPOT_CALL moduleIdentify(int selector) {
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    switch (selector) {
    case 0: return kServiceName;
    case 1: return kRoleName;
    default: return nullptr;
    }
}

extern "C" GEOSPOT_EXPORT FileAnalyzer* GEOSPOT_CALL newRastrelFileAnalyzer() {
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    try {
        return new geospot::GeoSpotAnalyzer();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const CMemoryException&) {
        return nullptr;
    }
}
