// The bundled samples: one of each kind that the README shows.
#pragma once

#include <string>
#include <vector>

#include "SampleDesign.h"

namespace samples {

struct NamedSample {
    std::string kind;   // what --kind names
    std::string name;   // base name under examples/
    std::string about;  // one line for people
    SampleDesign design;
};

const std::vector<NamedSample>& standardSamples();
// Null when no sample is of that kind.
const NamedSample* findSample(const std::string& kind);

} // namespace samples
