// What an XDIM or YDIM value text must convert to, worked out apart from the
// module's own scanning and rounding: the number's extent by a table of
// states, as the home platform's runtime (msvcrt.dll's "%lf") reads it, and
// its value by the C library's strtod, which rounds correctly.
#pragma once

namespace fuzzing {

// Whether the text converts, and to what.
bool expectedReal(const char* text, double* value);

} // namespace fuzzing
