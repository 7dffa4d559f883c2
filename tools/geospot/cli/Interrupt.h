// Interruption by SIGINT, SIGTERM or SIGHUP, and a closed pipe (SIGPIPE, as
// when `geospot ... | head -1` has read enough): the jobs notice it between
// rows and stop as a failure would, so that temporary outputs are removed; the
// program then ends by the same signal.
#pragma once

namespace geospot_tool {

void catchInterrupts();
// The signal that asked us to stop, or 0.
int interruptSignal();
// Ends the program by the signal that interrupted it, if any.
void endIfInterrupted();

} // namespace geospot_tool
