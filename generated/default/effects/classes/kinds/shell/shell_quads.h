// The shell quad arrays of kinds 14 and 15 as the shell's routines walk them.
#pragma once

#include <cstdint>

namespace tavo::effects::classes {

// How many ShellQuad records the heap object at data (resolved from handle) really holds: its
// block's data size (from the block header, which must name the handle) over the record size,
// and never more than reach the end of the heap region. 0 when the header does not match.
uint32_t ShellQuadCapacity(uint32_t data, uint32_t handle);

}  // namespace tavo::effects::classes
