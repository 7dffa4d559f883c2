// The unit test program's watched operator new (see AllocationHook.h).
#include "AllocationHookDefinitions.h"
