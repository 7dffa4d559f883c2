// The entry of a Windows test host built without a C runtime's start-up:
// it runs the static constructors (the case registry), hands the first
// command-line argument to runCases and exits with its result, running the
// destructors registered with msvcrt.dll's atexit.
#pragma once

// Defined by the host (support/main.cpp): the first argument, or null.
int runCases(const char* argument);
