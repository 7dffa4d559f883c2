/* A host in C that lays the module's three virtual tables out by hand, one
 * slot per operation in the host contract's order, slot 0 the scalar
 * deleting destructor (called with flags 1: destroy and free). It drives the
 * DLL through those slots only, so the layout is checked independently of
 * any C++ compiler's view of it. No C library headers: the few functions of
 * KERNEL32.dll and msvcrt.dll it calls are declared here. The results, seek
 * origins, selectors and tag numbers are the host contract's (host/HostCodes.h,
 * host/ImageTags.h), written out because C cannot include those C++ headers.
 *   geospot_vtable_host.exe path\to\geospot-reader.dll */

typedef unsigned int u32;
typedef unsigned char u8;

/* ---- What the host takes from the system --------------------------------- */

#define IMPORT __declspec(dllimport)
IMPORT void* __stdcall LoadLibraryA(const char* name);
IMPORT void* __stdcall GetProcAddress(void* module, const char* name);
IMPORT int __stdcall FreeLibrary(void* module);
IMPORT void* __stdcall CreateFileA(const char* name, u32 access, u32 share, void* security, u32 disposition,
                                   u32 flags, void* templateFile);
IMPORT int __stdcall WriteFile(void* file, const void* data, u32 size, u32* written, void* overlapped);
IMPORT int __stdcall CloseHandle(void* handle);
IMPORT int __stdcall DeleteFileA(const char* name);
IMPORT int __stdcall CreateDirectoryA(const char* name, void* security);
IMPORT int __stdcall RemoveDirectoryA(const char* name);
IMPORT u32 __stdcall GetTempPathA(u32 size, char* buffer);
IMPORT u32 __stdcall GetCurrentProcessId(void);
IMPORT u32 __stdcall GetLastError(void);
IMPORT char* __stdcall GetCommandLineA(void);
IMPORT __declspec(noreturn) void __stdcall ExitProcess(u32 code);

int __cdecl printf(const char* format, ...);
int __cdecl sprintf(char* out, const char* format, ...);
int __cdecl fflush(void* stream);
int __cdecl strcmp(const char* a, const char* b);
char* __cdecl strcpy(char* to, const char* from);
char* __cdecl strcat(char* to, const char* from);
unsigned __cdecl strlen(const char* text);
void* __cdecl memset(void* to, int byte, unsigned count);
int __cdecl memcmp(const void* a, const void* b, unsigned count);
typedef struct HeapEntry { int* entry; unsigned size; int inUse; } HeapEntry;
int __cdecl _heapwalk(HeapEntry* entry);  /* msvcrt.dll's heap, which the module shares */

#define GENERIC_WRITE 0x40000000u
#define CREATE_ALWAYS 2u
#define FILE_ATTRIBUTE_NORMAL 0x80u
/* CreateFileA reports failure with this value and not with null. */
#define INVALID_HANDLE ((void*)-1)

/* ---- Checks ----------------------------------------------------------- */

static int failures;
/* Set at the start of a case, so that a failure message names the case it happened in. */
static const char* currentCase = "";

/* Counts and reports a failure but lets the case go on, so a case must return by itself when later
   steps depend on the checked value. */
static void check(int ok, const char* what, int line) {
    if (!ok) {
        ++failures;
        printf("    FAILED line %d [%s]: %s\n", line, currentCase, what);
        fflush(0);
    }
}
#define CHECK(cond) check((cond) != 0, #cond, __LINE__)
/* Evaluates actual twice when it is not null, so the expression must be repeatable. A null result
   counts as a failure and does not reach strcmp. */
#define CHECK_TEXT(actual, expected) check((actual) != 0 && strcmp((actual), (expected)) == 0, #actual " == " #expected, __LINE__)

/* ---- The three tables, slot by slot ----------------------------------- */

typedef struct HostFile HostFile;
typedef struct FileAnalyzer FileAnalyzer;
typedef struct FileReader FileReader;
/* Two 32-bit integers, the aggregate that reader slot 15 returns through a hidden pointer. */
typedef struct WordPair { int low; int high; } WordPair;

/* The host's file: 17 operations. */
typedef struct HostFileTable {
    /* With __thiscall on 32-bit x86, self travels in ECX and the callee removes the other
       arguments from the stack. A slot's parameter list must therefore match the module's exactly,
       or the stack is off after the call. The numbers in the reserved names count from 1, the slot
       comments from 0: reserved2 is slot 1. */
    void* (__thiscall* destroy)(HostFile* self, u32 flags);  /* 0: not called by the module */
    int (__thiscall* reserved2)(HostFile* self);
    int (__thiscall* reserved3)(HostFile* self);
    int (__thiscall* reserved4)(HostFile* self);
    int (__thiscall* reserved5)(HostFile* self);
    int (__thiscall* reserved6)(HostFile* self);
    int (__thiscall* open)(HostFile* self, int mode);           /* 6 */
    int (__thiscall* hostOpB)(HostFile* self);                  /* 7 */
    int (__thiscall* read)(HostFile* self, void* buffer, int count);  /* 8 */
    int (__thiscall* reserved10)(HostFile* self);
    int (__thiscall* seek)(HostFile* self, int offset, int origin);   /* 10 */
    int (__thiscall* hostOpC)(HostFile* self);                  /* 11 */
    int (__thiscall* hostOpA)(HostFile* self, int request, void* data);  /* 12 */
    int (__thiscall* reserved14)(HostFile* self);
    u32 (__thiscall* length)(HostFile* self);                   /* 14 */
    int (__thiscall* reserved16)(HostFile* self);
    const char* (__thiscall* path)(HostFile* self);             /* 16 */
} HostFileTable;

struct HostFile {
    /* Must stay the first member, because the module finds the table through the pointer at offset
       0 of the object. The members after it are the host's own bookkeeping, reached by the module
       through the slots. */
    const HostFileTable* table;
    const char* pathText;
    u32 lengthValue;
    const u8* bytes;   /* the pixel file's content; null for a path-only file */
    /* Reset by open, moved by seek and advanced by read. */
    u32 position;
    /* Holds -1 until the file is opened, so a mode of 0 can be told from no open at all. */
    int lastOpenMode;
    /* Count the calls made through the slots, so that a case can check which operations the module
       used and how often. */
    int pathCalls, lengthCalls, openCalls, readCalls, seekCalls;
    /* Raised by the destroy slot and by the reserved slots; the cases expect it to stay 0. */
    int unexpectedCalls;
};

/* The module's analyzer: 14 operations. */
typedef struct FileAnalyzerTable {
    void* (__thiscall* destroy)(FileAnalyzer* self, u32 flags);                        /* 0 */
    int (__thiscall* identify)(FileAnalyzer* self, HostFile* file, const char* format); /* 1 */
    FileReader* (__thiscall* createReader)(FileAnalyzer* self, HostFile* file);         /* 2 */
    int (__thiscall* reserved4)(FileAnalyzer* self, int);                               /* 3 */
    const char* (__thiscall* formatName)(FileAnalyzer* self);                           /* 4 */
    const char* (__thiscall* vendorName)(FileAnalyzer* self);                           /* 5 */
    const char* (__thiscall* formatDescription)(FileAnalyzer* self);                    /* 6 */
    const char* const* (__thiscall* extensionList)(FileAnalyzer* self);                 /* 7 */
    const char* (__thiscall* copyrightNotice)(FileAnalyzer* self);                      /* 8 */
    int (__thiscall* reserved10)(FileAnalyzer* self, int, int);                         /* 9 */
    int (__thiscall* reserved11)(FileAnalyzer* self, int, int);                         /* 10 */
    int (__thiscall* reserved12)(FileAnalyzer* self, int, int);                         /* 11 */
    int (__thiscall* reserved13)(FileAnalyzer* self, int);                              /* 12 */
    int (__thiscall* reserved14)(FileAnalyzer* self, int);                              /* 13 */
} FileAnalyzerTable;
/* Declares just the table pointer. The object's real size is known to the module alone, so the
   host must not copy or allocate one and gives it back through slot 0. */
struct FileAnalyzer { const FileAnalyzerTable* table; };

/* The module's reader: 16 operations. */
typedef struct FileReaderTable {
    void* (__thiscall* destroy)(FileReader* self, u32 flags);          /* 0 */
    int (__thiscall* open)(FileReader* self, int mode);                 /* 1 */
    int (__thiscall* relayA)(FileReader* self, int request, void* data);  /* 2 */
    int (__thiscall* relayB)(FileReader* self);                         /* 3 */
    int (__thiscall* relayC)(FileReader* self);                         /* 4 */
    int (__thiscall* reserved6)(FileReader* self);                      /* 5 */
    int (__thiscall* reserved7)(FileReader* self);                      /* 6 */
    int (__thiscall* reserved8)(FileReader* self, int);                 /* 7 */
    int (__thiscall* readRow)(FileReader* self, int row, void* buffer);   /* 8 */
    int (__thiscall* reserved10)(FileReader* self, int, int);           /* 9 */
    int (__thiscall* getTag)(FileReader* self, int tag, void* value);     /* 10 */
    int (__thiscall* reserved12)(FileReader* self, int, int);           /* 11 */
    int (__thiscall* reserved13)(FileReader* self, int, int, int);      /* 12 */
    int (__thiscall* reserved14)(FileReader* self, int, int);           /* 13 */
    int (__thiscall* reserved15)(FileReader* self, int);                /* 14 */
    /* 15: an aggregate comes back through a hidden pointer after this. */
    WordPair* (__thiscall* reserved16)(FileReader* self, WordPair* result);
} FileReaderTable;
struct FileReader { const FileReaderTable* table; };

/* ---- The host's file implementation ------------------------------------ */

static void* __thiscall fileDestroy(HostFile* self, u32 flags) { (void)flags; ++self->unexpectedCalls; return self; }
/* Fills the reserved slots, all of which take no argument beyond self, so one function fits them
   without upsetting the stack. */
static int __thiscall fileUnexpected(HostFile* self) { ++self->unexpectedCalls; return 0; }
static int __thiscall fileOpen(HostFile* self, int mode) { ++self->openCalls; self->lastOpenMode = mode; self->position = 0; return 1; }
/* Answers 41 where fileOpC answers 42, so a relay that reaches the wrong slot shows up in the
   result. */
static int __thiscall fileOpB(HostFile* self) { (void)self; return 41; }
static int __thiscall fileOpC(HostFile* self) { (void)self; return 42; }
/* Proves that both arguments arrive intact: request 21 with the file's own address gives 42, and
   any other pointer gives -1. */
static int __thiscall fileOpA(HostFile* self, int request, void* data) {
    (void)self;
    return data == (void*)self ? request * 2 : -1;
}
/* Copies up to the end of the content and returns the number of bytes copied. With 14 bytes and
   the position at 10, a request for 8 returns 4. A path-only file has no bytes and returns 0,
   though the call is still counted. */
static int __thiscall fileRead(HostFile* self, void* buffer, int count) {
    u8* out = (u8*)buffer;
    int n = 0;
    ++self->readCalls;
    if (self->bytes == 0) return 0;
    while (n < count && self->position < self->lengthValue) out[n++] = self->bytes[self->position++];
    return n;
}
static int __thiscall fileSeek(HostFile* self, int offset, int origin) {
    ++self->seekCalls;
    /* Origin 0 counts from the start, any other value from the current position. The result is not
       limited to the file's length; a read from beyond the end returns 0. */
    self->position = (u32)((origin == 0 ? 0 : (int)self->position) + offset);
    return 0;
}
static u32 __thiscall fileLength(HostFile* self) { ++self->lengthCalls; return self->lengthValue; }
static const char* __thiscall filePath(HostFile* self) { ++self->pathCalls; return self->pathText; }

/* The initializers are matched by position, so their order is the slot order and an entry moved
   here changes what the module calls. */
static const HostFileTable kHostFileTable = {
    fileDestroy, fileUnexpected, fileUnexpected, fileUnexpected, fileUnexpected, fileUnexpected,
    fileOpen, fileOpB, fileRead, fileUnexpected, fileSeek, fileOpC, fileOpA, fileUnexpected,
    fileLength, fileUnexpected, filePath,
};

/* Keeps the path and bytes pointers without copying, so both must outlive the file's use by the
   module. Clearing the structure first puts the call counters at 0. */
static void makeHostFile(HostFile* file, const char* path, const u8* bytes, u32 length) {
    memset(file, 0, sizeof *file);
    file->table = &kHostFileTable;
    file->pathText = path;
    file->bytes = bytes;
    file->lengthValue = length;
    file->lastOpenMode = -1;
}

/* ---- Fixture files ---------------------------------------------------- */

static char folder[300];
/* Paths of the fixtures created, kept for removeFolder to delete. */
static char written[8][300];
static int writtenCount;

/* Hands out eight static buffers in turn, so a result stays valid until the eighth call after it.
   A HostFile holds on to such a pointer; a case here makes two calls, one for the header and one
   for the image path. */
static const char* fixturePath(const char* name) {
    static char paths[8][300];
    static int next;
    char* p = paths[next++ % 8];
    strcpy(p, folder);
    strcat(p, name);
    return p;
}

static void writeFixture(const char* name, const void* data, u32 size) {
    const char* path = fixturePath(name);
    void* h = CreateFileA(path, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    u32 done = 0;
    /* Without its header a case would report misleading failures, so the run ends here with code
       2, apart from the 1 used for failed checks. */
    if (h == INVALID_HANDLE) {
        printf("cannot write %s: error %u\n", path, GetLastError());
        ExitProcess(2);
    }
    WriteFile(h, data, size, &done, 0);
    CloseHandle(h);
    /* The array has eight places; a ninth fixture would need a larger one to be deleted
       afterwards. */
    if (writtenCount < 8) strcpy(written[writtenCount++], path);
}

static void makeFolder(void) {
    char base[260];
    GetTempPathA(sizeof base, base);
    /* GetTempPathA returns a path ending in a backslash, so the name follows directly. The process
       id keeps hosts running at the same time in separate folders. */
    sprintf(folder, "%sgeospot-vtable-%u\\", base, GetCurrentProcessId());
    CreateDirectoryA(folder, 0);
}

static void removeFolder(void) {
    int i;
    /* The files go first, because RemoveDirectoryA removes only an empty directory. */
    for (i = 0; i < writtenCount; ++i) DeleteFileA(written[i]);
    RemoveDirectoryA(folder);
}

/* ---- The cases -------------------------------------------------------- */

typedef const char* (__cdecl* ModuleIdentifyFn)(int selector);
typedef FileAnalyzer* (__cdecl* NewAnalyzerFn)(void);
static ModuleIdentifyFn moduleIdentify;
static NewAnalyzerFn newAnalyzer;

static void exportsAnswer(void) {
    currentCase = "exports";
    CHECK_TEXT(moduleIdentify(0), "Rastrel Image File Service");
    CHECK_TEXT(moduleIdentify(1), "Rastrel Image File Reader");
    /* Selectors on either side of the two known ones must give null. */
    CHECK(moduleIdentify(2) == 0);
    CHECK(moduleIdentify(-1) == 0);
}

static void analyzerSlots(void) {
    FileAnalyzer* a = newAnalyzer();
    const char* const* extensions;
    currentCase = "analyzer slots";
    CHECK(a != 0);
    /* Every later check calls through the table, so a null analyzer ends the case. */
    if (a == 0) return;
    CHECK_TEXT(a->table->formatName(a), "GeoSPOT");
    CHECK_TEXT(a->table->formatDescription(a), "GeoSPOT");
    CHECK(a->table->vendorName(a) != 0 && strlen(a->table->vendorName(a)) > 0);
    CHECK(a->table->copyrightNotice(a) != 0 && strlen(a->table->copyrightNotice(a)) > 0);
    extensions = a->table->extensionList(a);
    /* The list ends with a null pointer, so this also checks that there is exactly one extension. */
    CHECK(extensions != 0 && strcmp(extensions[0], "bil") == 0 && extensions[1] == 0);
    /* The reserved slots are called with their full argument lists, which exercises the stack
       clean-up as well as the zero answer. */
    CHECK(a->table->reserved4(a, 7) == 0);
    CHECK(a->table->reserved10(a, 1, 2) == 0);
    CHECK(a->table->reserved11(a, 1, 2) == 0);
    CHECK(a->table->reserved12(a, 1, 2) == 0);
    CHECK(a->table->reserved13(a, 1) == 0);
    CHECK(a->table->reserved14(a, 1) == 0);
    /* By name: no host file is touched. */
    CHECK(a->table->identify(a, 0, "GeoSPOT") == 2);
    /* The name is compared with case: the same letters in lower case are not recognized. */
    CHECK(a->table->identify(a, 0, "geospot") == 0);
    /* Slot 0 returns the object's address even though flags 1 has freed it; the pointer is
       compared here and not followed. */
    CHECK(a->table->destroy(a, 1) == a);
}

/* Single band, 4 x 3 after two skipped bytes; three bands, 2 x 2 stored blue, green, red. */
static const u8 kSingleBand[] = {0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
static const char kSingleHeader[] = "NCOLS 4\r\nNROWS 3\r\nSKIPBYTES 2\r\nMAPUNITS meters\r\nXDIM 10\r\nYDIM 4\r\n";
/* Stored row by row with the bands one after another: bB, gG, rR for row 0, then zZ, yY, xX for
   row 1. Lower case is the left pixel, upper case the right one. */
static const u8 kThreeBands[] = "bBgGrRzZyYxX";
static const char kThreeHeader[] = "NCOLS 2\nNROWS 2\nNBANDS 3\nBAND_RGB 321\n";

static void readsThroughTheReaderSlots(void) {
    HostFile file;
    FileAnalyzer* a;
    FileReader* r;
    int width = 0, height = 0, bits = 0, photometric = 0, samples = 0, unit = 0, row, c;
    float x = 0, y = 0;
    const u8* map = 0;
    /* Starts with non-zero values so that the zeros checked later must have been written by the
       slot. */
    WordPair pair = {5, 5};
    currentCase = "single band through the reader slots";
    /* The size leaves out the string's terminator. Just the header is created on disk; the image
       path names no real file, and its pixels are served from memory by the HostFile slots. */
    writeFixture("single.hdr", kSingleHeader, sizeof kSingleHeader - 1);
    makeHostFile(&file, fixturePath("single.bil"), kSingleBand, sizeof kSingleBand);

    a = newAnalyzer();
    CHECK(a->table->identify(a, &file, 0) == 2);
    /* Identification must ask once for the path and once for the length, and must neither open nor
       read the file. The length fits the header: 2 skipped bytes + 4 * 3 pixels = 14. */
    CHECK(file.pathCalls == 1 && file.lengthCalls == 1 && file.openCalls == 0 && file.readCalls == 0);
    r = a->table->createReader(a, &file);
    CHECK(r != 0);
    /* The reader keeps no link to its analyzer. */
    CHECK(a->table->destroy(a, 1) == a);
    /* A null reader has already been reported, and everything below calls through its table. */
    if (r == 0) return;

    CHECK(r->table->open(r, 5) == 1);
    /* The mode must reach the host's file unchanged; 5 differs from the -1 set by makeHostFile and
       from 0. */
    CHECK(file.openCalls == 1 && file.lastOpenMode == 5);
    CHECK(r->table->getTag(r, 256, &width) == 1 && width == 4);
    CHECK(r->table->getTag(r, 257, &height) == 1 && height == 3);
    CHECK(r->table->getTag(r, 258, &bits) == 1 && bits == 8);
    CHECK(r->table->getTag(r, 262, &photometric) == 1 && photometric == 3);
    CHECK(r->table->getTag(r, 277, &samples) == 1 && samples == 1);
    /* MAPUNITS meters with XDIM 10 gives 1 / (10 * 100) = 0.001, and YDIM 4 gives 1 / (4 * 100) =
       0.0025. The comparison is exact, so the module's result must round to the same float. */
    CHECK(r->table->getTag(r, 282, &x) == 1 && x == 0.001f);
    CHECK(r->table->getTag(r, 283, &y) == 1 && y == 0.0025f);
    CHECK(r->table->getTag(r, 296, &unit) == 1 && unit == 3);
    /* This tag returns a pointer to a table with four bytes per entry. Entry 200 starts at byte
       800 and must hold 200 there and 255 in its fourth byte. */
    CHECK(r->table->getTag(r, 320, &map) == 1 && map != 0 && map[4 * 200] == 200 && map[4 * 200 + 3] == 255);
    /* A tag the reader does not know gives 0. */
    CHECK(r->table->getTag(r, 999, &unit) == 0);

    for (row = 0; row < 3; ++row) {
        u8 out[4] = {0, 0, 0, 0};
        CHECK(r->table->readRow(r, row, out) == 1);
        /* Row 2, for example, must deliver 9, 10, 11, 12, which also shows that the skipped bytes
           were left out. */
        for (c = 0; c < 4; ++c) CHECK(out[c] == row * 4 + c + 1);
    }
    {
        u8 out[4];
        /* The image has rows 0 to 2, so row 3 is the first one that must be refused. */
        CHECK(r->table->readRow(r, 3, out) == 0);
    }

    /* The relays hand their arguments over and the answers back unchanged. */
    CHECK(r->table->relayA(r, 21, &file) == 42);
    CHECK(r->table->relayB(r) == 41);
    CHECK(r->table->relayC(r) == 42);
    CHECK(r->table->reserved6(r) == 0);
    CHECK(r->table->reserved7(r) == 0);
    CHECK(r->table->reserved8(r, 1) == 0);
    CHECK(r->table->reserved10(r, 1, 2) == 0);
    CHECK(r->table->reserved12(r, 1, 2) == 0);
    CHECK(r->table->reserved13(r, 1, 2, 3) == 0);
    CHECK(r->table->reserved14(r, 1, 2) == 0);
    CHECK(r->table->reserved15(r, 1) == 0);
    /* The slot must return the very address it was given for the result, as the hidden-pointer
       convention requires. */
    CHECK(r->table->reserved16(r, &pair) == &pair && pair.low == 0 && pair.high == 0);

    CHECK(r->table->destroy(r, 1) == r);
    /* Checked after the reader is destroyed, so it also shows that the destructor did not call the
       file's destroy slot. */
    CHECK(file.unexpectedCalls == 0);
}

static void interleavesThreeBands(void) {
    HostFile file;
    FileAnalyzer* a;
    FileReader* r;
    int samples = 0, photometric = 0;
    currentCase = "three bands, stored blue green red";
    writeFixture("three.hdr", kThreeHeader, sizeof kThreeHeader - 1);
    /* The length is given as 12 because the array, made from a string literal, has a terminator as
       its thirteenth byte. */
    makeHostFile(&file, fixturePath("three.bil"), kThreeBands, 12);
    a = newAnalyzer();
    CHECK(a->table->identify(a, &file, 0) == 2);
    r = a->table->createReader(a, &file);
    a->table->destroy(a, 1);
    if (r == 0) return;
    CHECK(r->table->open(r, 0) == 1);
    CHECK(r->table->getTag(r, 277, &samples) == 1 && samples == 3);
    CHECK(r->table->getTag(r, 262, &photometric) == 1 && photometric == 2);
    {
        char out[7] = {0};
        /* BAND_RGB 321 takes red from the third stored band and blue from the first. Row 0, stored
           as bBgGrR, must therefore come out as rgb for the left pixel and RGB for the right. */
        CHECK(r->table->readRow(r, 0, out) == 1 && memcmp(out, "rgbRGB", 6) == 0);
        CHECK(r->table->readRow(r, 1, out) == 1 && memcmp(out, "xyzXYZ", 6) == 0);
    }
    r->table->destroy(r, 1);
    CHECK(file.unexpectedCalls == 0);
}

/* Bytes in use on msvcrt.dll's heap, which host and module share. */
static unsigned heapInUse(void) {
    HeapEntry e;
    unsigned total = 0;
    /* A null entry makes _heapwalk start at the first block; later calls continue from the entry
       it filled in. */
    e.entry = 0;
    while (_heapwalk(&e) == -2 /* _HEAPOK */) {
        if (e.inUse) total += e.size;
    }
    return total;
}

/* Slot 0 with flags 1 runs the destructor and frees the object: readers
 * whose band buffers take 600 MB (a 32-bit process has room for three at
 * most) open ten times in a row, and the heap holds afterwards what it held
 * before the first analyzer. */
static void destructorSlotFreesTheReader(void) {
    static const char header[] = "NCOLS 200000000\nNROWS 1\nNBANDS 3\n";
    HostFile file;
    int round, opened = 0;
    unsigned before;
    currentCase = "slot 0 with flags 1 destroys and frees";
    writeFixture("huge.hdr", header, sizeof header - 1);
    /* The stated length matches the header, 200000000 * 1 * 3 = 600000000, so the file can be
       identified although it has no bytes. No row is read from it. */
    makeHostFile(&file, fixturePath("huge.bil"), 0, 600000000u);
    /* Taken after the fixture is set up and before the first analyzer, so that the comparison at
       the end covers just what the rounds leave behind. */
    before = heapInUse();
    for (round = 0; round < 10; ++round) {
        FileAnalyzer* a = newAnalyzer();
        FileReader* r;
        const int identified = a->table->identify(a, &file, 0);
        CHECK(identified == 2);
        /* Without a recognized file there is no point in asking for a reader; the analyzer is
           still given back before leaving. */
        if (identified != 2) {
            a->table->destroy(a, 1);
            return;
        }
        r = a->table->createReader(a, &file);
        CHECK(a->table->destroy(a, 1) == a);
        /* Open returns 1 on success, so the sum must reach 10. If earlier readers kept their
           buffers, the address space would run out and later opens would fail. */
        opened += r->table->open(r, 0);
        CHECK(r->table->destroy(r, 1) == r);
    }
    CHECK(opened == 10);
    CHECK(heapInUse() == before);
}

/* ---- Entry ------------------------------------------------------------ */

static const char* argumentAfterProgram(char* line) {
    /* The program name, quoted or not, then spaces, then the DLL's path. */
    if (*line == '"') {
        ++line;
        while (*line && *line != '"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != ' ') ++line;
    }
    while (*line == ' ') ++line;
    /* The rest of the line is returned whole, so a path containing spaces needs no quotes. With no
       argument, the DLL is looked up by its bare name. */
    return *line ? line : "geospot-reader.dll";
}

/* The process entry point itself, with no runtime start-up around it, so each way out goes through
   ExitProcess: 0 when all checks passed, 1 when some failed, 2 when the run could not be set up. */
void __cdecl mainCRTStartup(void) {
    const char* dllPath = argumentAfterProgram(GetCommandLineA());
    void* dll = LoadLibraryA(dllPath);
    if (dll == 0) {
        printf("cannot load %s: error %u\n", dllPath, GetLastError());
        ExitProcess(2);
    }
    /* Both exports are looked up by their plain names, and the cases call them through these
       globals, so this must precede the first case. */
    moduleIdentify = (ModuleIdentifyFn)GetProcAddress(dll, "moduleIdentify");
    newAnalyzer = (NewAnalyzerFn)GetProcAddress(dll, "newRastrelFileAnalyzer");
    if (moduleIdentify == 0 || newAnalyzer == 0) {
        printf("%s lacks an export\n", dllPath);
        ExitProcess(2);
    }
    /* The cases write their headers into this folder, so it must exist before them and be removed
       after the last. */
    makeFolder();
    exportsAnswer();
    analyzerSlots();
    readsThroughTheReaderSlots();
    interleavesThreeBands();
    destructorSlotFreesTheReader();
    removeFolder();
    /* Unloads the module's code, so no slot may be called from here on. */
    FreeLibrary(dll);
    printf("hand-laid tables: %s, %d failed checks\n", failures == 0 ? "all passed" : "FAILED", failures);
    fflush(0);
    ExitProcess(failures == 0 ? 0 : 1);
}
