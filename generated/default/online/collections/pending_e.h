// Functions of other shares this folder calls before they land (each with a weak stand-in in
// pending_e.cpp that aborts).
#pragma once

namespace tavo::online::strings {

// Share B (the clock readings and the start-time record, strings/wait_timer.h): frees the
// start-time record (category 3) and clears its pointer; nothing when there is none.
// Signature: () -> none.
void ReleaseStartTimeRecord();

}  // namespace tavo::online::strings
