// Per-module state guard of the class library. Our platforms keep no
// per-module library state, so the guard only marks where the exports switch.
#pragma once

namespace platform {

struct AFX_MODULE_STATE {};

inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE state;
    return &state;
}

class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* /*newState*/) noexcept {}
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;
    ~AFX_MAINTAIN_STATE2() = default;
};

} // namespace platform

using platform::AFX_MAINTAIN_STATE2;
using platform::AfxGetStaticModuleState;
