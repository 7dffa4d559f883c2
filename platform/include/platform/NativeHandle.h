// The operating system's handle of an open file, per backend.
#pragma once

namespace platform {

#if defined(_WIN32)
using NativeHandle = void*;  // HANDLE
inline NativeHandle const kInvalidNativeHandle = reinterpret_cast<void*>(static_cast<long long>(-1));
#else
using NativeHandle = int;  // file descriptor
inline constexpr NativeHandle kInvalidNativeHandle = -1;
#endif

} // namespace platform
