// What the compiler's code calls on 32-bit Windows and msvcrt.dll does not
// provide: 64-bit division, the stack probe of large frames, the marker of
// floating-point use, the end of a noexcept function that threw, and the
// virtual table of the run-time type records that exception matching uses.
// Linked into the module and into anything else built the same way.

namespace {

using u64 = unsigned long long;
using i64 = long long;

// Division by zero faults in the processor's divide instruction, as the
// compiler's own helpers do.
[[noreturn]] void divideByZero() {
    volatile unsigned zero = 0;
    volatile unsigned faulted = 1u / zero;
    (void)faulted;
    __builtin_trap();
}

// Long division one bit at a time, after the quick cases; returns the
// quotient and stores the remainder.
u64 divideUnsigned(u64 dividend, u64 divisor, u64& remainder) {
    if (divisor == 0) divideByZero();
    if ((dividend >> 32) == 0 && (divisor >> 32) == 0) {
        const auto n = static_cast<unsigned>(dividend);
        const auto d = static_cast<unsigned>(divisor);
        remainder = n % d;
        return n / d;
    }
    if (divisor > dividend) {
        remainder = dividend;
        return 0;
    }
    const int shift = __builtin_clzll(divisor) - __builtin_clzll(dividend);
    u64 d = divisor << shift;
    u64 quotient = 0;
    u64 rest = dividend;
    for (int i = 0; i <= shift; ++i) {
        quotient <<= 1;
        if (rest >= d) {
            rest -= d;
            quotient |= 1;
        }
        d >>= 1;
    }
    remainder = rest;
    return quotient;
}

u64 magnitude(i64 v) { return v < 0 ? 0 - static_cast<u64>(v) : static_cast<u64>(v); }

} // namespace

// The names and the calling convention are the compiler's: both operands on
// the stack, removed by the callee, the result in EDX:EAX.
extern "C" u64 __stdcall unsignedDivide(u64 dividend, u64 divisor) __asm__("__aulldiv");
extern "C" u64 __stdcall unsignedRemainder(u64 dividend, u64 divisor) __asm__("__aullrem");
extern "C" i64 __stdcall signedDivide(i64 dividend, i64 divisor) __asm__("__alldiv");
extern "C" i64 __stdcall signedRemainder(i64 dividend, i64 divisor) __asm__("__allrem");

extern "C" u64 __stdcall unsignedDivide(u64 dividend, u64 divisor) {
    u64 remainder = 0;
    return divideUnsigned(dividend, divisor, remainder);
}

extern "C" u64 __stdcall unsignedRemainder(u64 dividend, u64 divisor) {
    u64 remainder = 0;
    divideUnsigned(dividend, divisor, remainder);
    return remainder;
}

extern "C" i64 __stdcall signedDivide(i64 dividend, i64 divisor) {
    u64 remainder = 0;
    const u64 q = divideUnsigned(magnitude(dividend), magnitude(divisor), remainder);
    return static_cast<i64>((dividend < 0) != (divisor < 0) ? 0 - q : q);
}

extern "C" i64 __stdcall signedRemainder(i64 dividend, i64 divisor) {
    u64 remainder = 0;
    divideUnsigned(magnitude(dividend), magnitude(divisor), remainder);
    return static_cast<i64>(dividend < 0 ? 0 - remainder : remainder);
}

// A frame larger than a page must touch its pages in order, so that the
// guard page below the stack grows it one page at a time. Called with the
// frame size in EAX; returns with ESP lowered by that much.
__asm__(
    ".text\n"
    ".globl __chkstk\n"
    "__chkstk:\n"
    "    pushl %ecx\n"
    "    leal 8(%esp), %ecx\n"        // the caller's stack pointer before the call
    "1:  cmpl $0x1000, %eax\n"
    "    jb 2f\n"
    "    subl $0x1000, %ecx\n"
    "    testl %eax, (%ecx)\n"        // touch this page
    "    subl $0x1000, %eax\n"
    "    jmp 1b\n"
    "2:  subl %eax, %ecx\n"
    "    testl %eax, (%ecx)\n"
    "    movl %esp, %eax\n"
    "    movl %ecx, %esp\n"           // the new frame
    "    movl (%eax), %ecx\n"         // the caller's ECX back
    "    pushl 4(%eax)\n"             // the return address, to return through
    "    ret\n");

// Referenced by every object that uses floating point.
extern "C" int _fltused = 0x9875;

// A noexcept function that let an exception out ends the process.
extern "C" __declspec(noreturn) void __cdecl abort();
extern "C" __declspec(noreturn) void __cdecl __std_terminate() { abort(); }

// The run-time type records of classes (and of thrown types) point at the
// virtual table of the type record class. msvcrt.dll exports it on Windows,
// not under Wine; the records are static and never destroyed, so its one
// slot, the deleting destructor, has nothing to do.
namespace {
void* __thiscall typeRecordDestructor(void* self, unsigned /*flags*/) { return self; }
} // namespace
extern "C" void* (__thiscall* const typeRecordTable[1])(void*, unsigned) __asm__("??_7type_info@@6B@");
extern "C" void* (__thiscall* const typeRecordTable[1])(void*, unsigned) = {&typeRecordDestructor};
