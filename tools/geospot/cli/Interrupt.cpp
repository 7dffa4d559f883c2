/*
 * A handler stores the latest signal's number in one lock-free atomic, which interruptSignal lets
 * running work poll. Once that work has unwound, endIfInterrupted raises the same signal again.
 */
#include "Interrupt.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace geospot_tool {

namespace {

std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void onInterrupt(int signal) { pending.store(signal); }

} // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(signal, &action, nullptr);
}

int interruptSignal() { return pending.load(std::memory_order_relaxed); }

void endIfInterrupted() {
    const int signal = pending.load();
    if (signal == 0) return;
    struct sigaction action {};
    // With onInterrupt still installed, raise would only store the number again and the program
    // would go on.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

} // namespace geospot_tool
