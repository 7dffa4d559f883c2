// Exceptions across the DLL in the class library's form: the host's
// CFileException* caught and deleted by the module exactly once, every other
// type passing through the module's frames to the host, and the module's own
// memory exception caught by the host by its class names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ClassLibrary.h"
#include "support/Check.h"
#include "support/Fixtures.h"
#include "support/HostRuntime.h"
#include "support/Image.h"

using namespace wintest;

namespace {

int destroyedExceptions = 0;

// The host's file exception, counting its destructions.
class CountedFileException : public CFileException {
public:
    explicit CountedFileException(int cause, int autoDelete = 1) : CFileException(cause, cause, autoDelete) {}
    ~CountedFileException() override { ++destroyedExceptions; }
};

// The host's memory exception, counting its destructions too.
class CountedMemoryException : public CMemoryException {
public:
    ~CountedMemoryException() override { ++destroyedExceptions; }
};

// A host failure of no class-library type.
struct HostError {
    int code;
};

// A host file whose operations throw what the case asks for.
class ThrowingHostFile : public HostFile {
public:
    enum Throws { nothing, heapFileException, staticFileException, heapMemoryException, hostError };

    explicit ThrowingHostFile(Text pixelPath) : pathText(static_cast<Text&&>(pixelPath)) {}
    const char* path() override {
        raise(fromPath, CFileException::accessDenied);
        return pathText.c_str();
    }
    std::uint32_t length() override {
        raise(fromLength, CFileException::generic);
        return 50;
    }
    int open(int /*mode*/) override {
        raise(fromOpen, CFileException::fileNotFound);
        return succeeded;
    }
    int read(void* /*buffer*/, int count) override {
        raise(fromRead, CFileException::generic);
        return count;
    }

    Throws fromPath = nothing;
    Throws fromLength = nothing;
    Throws fromOpen = nothing;
    Throws fromRead = nothing;
    CountedFileException staticException{CFileException::generic, 0};

private:
    void raise(Throws what, int cause) {
        switch (what) {
        case nothing: return;
        case heapFileException: throw new CountedFileException(cause);
        case staticFileException: throw &staticException;
        case heapMemoryException: throw new CountedMemoryException();
        case hostError: throw HostError{cause};
        }
    }

    Text pathText;
};

// What reached the host: the cause of a CFileException* (deleted here), the
// code of a HostError, or -1 for nothing.
template <typename Call>
int caughtByHost(Call call) {
    try {
        call();
    } catch (CFileException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (const HostError& e) {
        return 1000 + e.code;
    }
    return -1;
}

} // namespace

TEST_CASE(hostExceptionsInTheContentCheckAreDeletedOnce) {
    TempFolder dir;
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    ThrowingHostFile file(dir.path() + "scene.bil");
    std::unique_ptr<FileAnalyzer> analyzer(LoadedDll::instance().newAnalyzer());
    REQUIRE(analyzer != nullptr);

    destroyedExceptions = 0;
    file.fromLength = ThrowingHostFile::heapFileException;
    CHECK_EQ(analyzer->identify(&file, nullptr), notRecognised);
    CHECK_EQ(destroyedExceptions, 1);

    // One that is not to be deleted is left alone.
    file.fromLength = ThrowingHostFile::staticFileException;
    CHECK_EQ(analyzer->identify(&file, nullptr), notRecognised);
    CHECK_EQ(destroyedExceptions, 1);
    CHECK_EQ(file.staticException.m_cause, int(CFileException::generic));

    // The host's memory exception, likewise.
    file.fromLength = ThrowingHostFile::heapMemoryException;
    CHECK_EQ(analyzer->identify(&file, nullptr), notRecognised);
    CHECK_EQ(destroyedExceptions, 2);

    file.fromLength = ThrowingHostFile::nothing;
    CHECK_EQ(analyzer->identify(&file, nullptr), recognised);
    CHECK_EQ(destroyedExceptions, 2);
}

TEST_CASE(exceptionsWhereTheModuleCatchesNothingReachTheHost) {
    TempFolder dir;
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    ThrowingHostFile file(dir.path() + "scene.bil");
    std::unique_ptr<FileAnalyzer> analyzer(LoadedDll::instance().newAnalyzer());
    REQUIRE(analyzer != nullptr);
    REQUIRE(analyzer->identify(&file, nullptr) == recognised);
    std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
    REQUIRE(reader != nullptr);

    destroyedExceptions = 0;
    file.fromOpen = ThrowingHostFile::heapFileException;
    CHECK_EQ(caughtByHost([&] { reader->open(0); }), int(CFileException::fileNotFound));
    file.fromOpen = ThrowingHostFile::nothing;
    REQUIRE(reader->open(0) == succeeded);

    char row[10];
    file.fromRead = ThrowingHostFile::hostError;
    CHECK_EQ(caughtByHost([&] { reader->readRow(0, row); }), 1000 + int(CFileException::generic));
    file.fromRead = ThrowingHostFile::heapFileException;
    CHECK_EQ(caughtByHost([&] { reader->readRow(0, row); }), int(CFileException::generic));
    file.fromRead = ThrowingHostFile::nothing;

    // Of another type, where the module does catch file exceptions.
    file.fromLength = ThrowingHostFile::hostError;
    CHECK_EQ(caughtByHost([&] { analyzer->identify(&file, nullptr); }), 1000 + int(CFileException::generic));
    file.fromLength = ThrowingHostFile::nothing;
    file.fromPath = ThrowingHostFile::heapFileException;
    CHECK_EQ(caughtByHost([&] { analyzer->identify(&file, nullptr); }), int(CFileException::accessDenied));
    // Each reached the host once and was deleted there, once.
    CHECK_EQ(destroyedExceptions, 3);
}

namespace {

// Takes the whole address space and the heap's last free blocks, so that the
// next allocation anywhere in the process fails; gives everything back when
// it goes. Allocates nothing for its own bookkeeping: the heap blocks chain
// through their first word.
class MemoryExhausted {
public:
    MemoryExhausted() {
        for (unsigned size = 1u << 30; size >= 0x10000; size /= 2) {
            while (reservedCount < kMaxReservations) {
                void* p = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (p == nullptr) break;
                reserved[reservedCount++] = p;
            }
        }
        for (std::size_t size = 1u << 20; size >= sizeof(void*); size /= 2) {
            for (;;) {
                void** block = static_cast<void**>(std::malloc(size));
                if (block == nullptr) break;
                *block = heapChain;
                heapChain = block;
            }
        }
    }
    ~MemoryExhausted() {
        while (heapChain != nullptr) {
            void* next = *static_cast<void**>(heapChain);
            std::free(heapChain);
            heapChain = next;
        }
        while (reservedCount != 0) ::VirtualFree(reserved[--reservedCount], 0, MEM_RELEASE);
    }
    MemoryExhausted(const MemoryExhausted&) = delete;
    MemoryExhausted& operator=(const MemoryExhausted&) = delete;

private:
    static constexpr unsigned kMaxReservations = 4096;
    void* reserved[kMaxReservations] = {};
    unsigned reservedCount = 0;
    void* heapChain = nullptr;
};

} // namespace

TEST_CASE(moduleMemoryExceptionReachesTheHostByItsClassName) {
    TempFolder dir;
    dir.write("scene.hdr", "NCOLS 10\nNROWS 5\n");
    DiskHostFile file(dir.write("scene.bil", sequenceBytes(50)));
    std::unique_ptr<FileAnalyzer> analyzer(LoadedDll::instance().newAnalyzer());
    REQUIRE(analyzer != nullptr);
    REQUIRE(analyzer->identify(&file, nullptr) == recognised);

    std::unique_ptr<FileReader> madeBefore(analyzer->createReader(&file));
    REQUIRE(madeBefore != nullptr);

    // Nothing is checked (and so nothing printed) until the memory is back.
    bool caught = false;
    bool caughtAsBase = false;
    const CRuntimeClass* firstClass = nullptr;
    char className[32] = {};
    int autoDelete = -1;
    FileReader* made = nullptr;
    int identifiedWithoutMemory = -1;
    int openedWithoutMemory = -1;
    FileAnalyzer* analyzerWithoutMemory = nullptr;
    {
        static MemoryExhausted* exhausted;  // 16 KiB of bookkeeping, off the stack
        static unsigned char room[sizeof(MemoryExhausted)];
        exhausted = new (room) MemoryExhausted();
        try {
            made = analyzer->createReader(&file);
        } catch (CMemoryException* e) {
            caught = true;
            const CRuntimeClass* runtimeClass = e->GetRuntimeClass();
            firstClass = runtimeClass;
            if (runtimeClass != nullptr && std::strlen(runtimeClass->m_lpszClassName) < sizeof className)
                std::memcpy(className, runtimeClass->m_lpszClassName, std::strlen(runtimeClass->m_lpszClassName));
            autoDelete = e->m_bAutoDelete;
            e->Delete();
        }
        // By its base class, as a host that catches every class library exception does.
        try {
            made = analyzer->createReader(&file);
        } catch (CException* e) {
            caughtAsBase = e->GetRuntimeClass() == firstClass;
            e->Delete();
        }
        // Where the module absorbs memory failures, it answers 0 or null instead.
        identifiedWithoutMemory = analyzer->identify(&file, nullptr);
        openedWithoutMemory = madeBefore->open(0);
        analyzerWithoutMemory = LoadedDll::instance().newAnalyzer();
        exhausted->~MemoryExhausted();
    }
    CHECK(caught);
    CHECK(caughtAsBase);
    CHECK(made == nullptr);
    delete made;
    CHECK_EQ(Text(className), Text("CMemoryException"));
    // The class library's memory exception is static: Delete() leaves it.
    CHECK_EQ(autoDelete, 0);
    CHECK_EQ(identifiedWithoutMemory, notRecognised);
    CHECK_EQ(openedWithoutMemory, failed);
    CHECK(analyzerWithoutMemory == nullptr);
    delete analyzerWithoutMemory;
    CHECK_EQ(madeBefore->open(0), succeeded);
    // And the module is sound again once memory is back.
    CHECK_EQ(analyzer->identify(&file, nullptr), recognised);
    std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
    CHECK(reader != nullptr && reader->open(0) == succeeded);
}
