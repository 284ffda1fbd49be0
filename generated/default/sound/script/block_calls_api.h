// Nested block calls: a block of the script's block table run on a cursor of its own inside the
// calling run, sharing the scratch arena.
#pragma once

#include <cstdint>

namespace tavo::sound::script {

// A nested call deeper than this (a script calling itself without end) is refused as a call
// whose block gets no stack is: nothing of the block runs and the caller goes on after the call
// instruction. Far above what compiled scripts nest.
inline constexpr uint32_t kMaxNestedBlockDepth = 64;

}  // namespace tavo::sound::script
