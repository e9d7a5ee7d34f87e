#pragma once

namespace platform {

// Where this process has no way to reach a session message bus (no address given, no bus
// socket of the user's, no program to launch one), tells the bus library so, before any
// thread starts: the toolkit's first questions to the bus (a global menu, accessibility) then
// fail at once, as they would fail anyway, instead of forking the whole process to look for a
// bus launcher while the window is built. Where a bus can be reached, nothing changes.
void MarkUnreachableSessionBus();

}  // namespace platform
