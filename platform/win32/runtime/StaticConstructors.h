// Runs the constructors of the image's objects with static storage, which
// the compiler lists between the linker's .CRT$XCA and .CRT$XCZ markers.
#pragma once

namespace platform {

void runStaticConstructors() noexcept;

} // namespace platform
