// The DLL's outward face: the two exports by plain name, the analyzer they
// hand out, and the version record.

#include <memory>
#include <cstring>

#include "support/Check.h"
#include "support/Fixtures.h"
#include "host/HostCodes.h"

using namespace wintest;
using namespace host_codes;

// Both selectors must answer with their own text and other numbers with null. The text is compared
// first, so a failure there shows what came back.
TEST_CASE(exportsAnswerByTheirPlainNames) {
    LoadedDll& dll = LoadedDll::instance();
    REQUIRE(dll.identify != nullptr);
    CHECK_EQ(Text(dll.identify(selectService)), kServiceName);
    CHECK_EQ(Text(dll.identify(selectRole)), kRoleName);
    // Addresses are compared here, not text: asking twice with one selector has to give the same
    // pointer.
    CHECK(dll.identify(selectService) == dll.identify(selectService));
    CHECK(dll.identify(2) == nullptr);
    CHECK(dll.identify(-1) == nullptr);
    // Only the plain names: no stdcall or C++ decoration is looked for by a host.
    CHECK(::GetProcAddress(dll.module, "_moduleIdentify") == nullptr);
    CHECK(::GetProcAddress(dll.module, "moduleIdentify@4") == nullptr);
}

TEST_CASE(analyzersAreIndependentAndDescribeTheFormat) {
    LoadedDll& dll = LoadedDll::instance();
    // The caller owns what newAnalyzer returns, and the unique_ptr deletes it even when a REQUIRE
    // ends the case early.
    std::unique_ptr<FileAnalyzer> first(dll.newAnalyzer());
    std::unique_ptr<FileAnalyzer> second(dll.newAnalyzer());
    REQUIRE(first != nullptr && second != nullptr);
    CHECK(first.get() != second.get());
    CHECK_EQ(Text(first->formatName()), "GeoSPOT");
    REQUIRE(first->extensionList() != nullptr);
    CHECK_EQ(Text(first->extensionList()[0]), "bil");
    // The list ends with a null pointer, so index 1 proves that "bil", without a dot, is the sole
    // entry.
    CHECK(first->extensionList()[1] == nullptr);
    // The format name is compared exactly, multibyte-wise.
    CHECK_EQ(first->identify(nullptr, "GeoSPOT"), recognised);
    // With no host file passed, the answer can come from the name alone. A change of case is
    // enough to be refused, and the trailing space below rules out a mere prefix match.
    CHECK_EQ(first->identify(nullptr, "geospot"), notRecognised);
    CHECK_EQ(first->identify(nullptr, "GeoSPOT "), notRecognised);
}

namespace {

// Looks up one named string in the table that the key's hex digits select. A missing or empty
// entry gives an empty Text, so a comparison with real text fails instead of reading through a
// null pointer.
Text versionString(const Text& block, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    const Text key = Text("\\StringFileInfo\\040904b0\\") + name;
    if (!::VerQueryValueA(block.data(), key.c_str(), &value, &length) || length == 0) return {};
    // The value points into block, so it is copied before returning. The copy runs to the
    // terminator, not to length.
    return Text(static_cast<const char*>(value));
}

} // namespace

TEST_CASE(dllCarriesTheProjectVersionRecord) {
    const Text& path = LoadedDll::instance().path;
    DWORD ignored = 0;
    // Zero means that there is no version record to load. Otherwise it is the byte count that
    // block needs.
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
    REQUIRE(size != 0);
    Text block(size, '\0');
    REQUIRE(::GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    REQUIRE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    // fixed points into block and is valid only while block lives. Its size is checked before any
    // field is read.
    REQUIRE(fixed != nullptr && fixedLength >= sizeof(VS_FIXEDFILEINFO));
    // The major number fills the high word and the minor the low one: 2.5 would be 0x00020005. The
    // patch number sits in the high word of the second field, whose low word must be zero.
    CHECK_EQ(fixed->dwFileVersionMS, static_cast<DWORD>((GEOSPOT_VERSION_MAJOR << 16) | GEOSPOT_VERSION_MINOR));
    CHECK_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(GEOSPOT_VERSION_PATCH << 16));
    CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    // The strings are stored apart from the numeric fields above, so agreement there says nothing
    // about these.
    CHECK_EQ(versionString(block, "FileVersion"), Text(GEOSPOT_VERSION));
    CHECK_EQ(versionString(block, "ProductVersion"), Text(GEOSPOT_VERSION));
    CHECK_EQ(versionString(block, "OriginalFilename"), Text("geospot-reader.dll"));
    CHECK_EQ(versionString(block, "FileDescription"), Text("GeoSPOT raster image reader module"));
    CHECK(!versionString(block, "ProductName").empty());
}
