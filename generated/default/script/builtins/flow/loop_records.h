// The stack of open counted loops, shared by every script that runs: one global in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::builtins {

inline constexpr int32_t kMaxCountedLoops = 56;

// Entry i of the three arrays describes the loop opened at depth i (0 = outermost); entries at or
// above the depth are stale.
struct LoopStack {
  vdk::be_u32 loop_node[kMaxCountedLoops];   // the begin-loop call node
  vdk::be_u32 body_start[kMaxCountedLoops];  // the node after the call's count argument
  vdk::be_s32 remaining[kMaxCountedLoops];
};
VDK_RECORD_SIZE(LoopStack, 672);
VDK_RECORD_OFFSET(LoopStack, body_start, 224);
VDK_RECORD_OFFSET(LoopStack, remaining, 448);

inline constexpr vdk::GuestPtr<LoopStack> kLoopStack{0x82C7F8C0};
// The number of open loops. Set to 0 by the level start, a state change that restarts the rules
// and the restart of an object's sequence.
inline constexpr vdk::GuestPtr<vdk::be_s32> kCountedLoopDepth{0x82B3CAAC};

// The procedure indexes of the begin-loop and end-loop calls, which the body skip matches.
inline constexpr uint32_t kBeginLoopIndex = 89;
inline constexpr uint32_t kEndLoopIndex = 90;

}  // namespace tavo::script::builtins
