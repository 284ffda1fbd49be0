// The own entries of the second handler block (vdk::own::kSoundScriptOperatorHandlers, 96
// entries): 0 to 7 the monitor's methods and the exit-time steps (monitor_api.h,
// scratch_arena_api.h), 16 to 20 the message and string instructions (message_ops_api.h), 24 to
// 58 the operator instructions (operator_ops_api.h); the rest is free.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

#include "sound/script/instructions/handler_table_api.h"

namespace tavo::sound::script {

template <uint32_t kIndex>
using OperatorHandlerEntry =
    vdk::guest::Entry<vdk::own::kSoundScriptOperatorHandlers.Address(kIndex), ScriptHandler>;

inline constexpr uint32_t kFirstMessageHandlerIndex = 16;
inline constexpr uint32_t kFirstOperatorHandlerIndex = 24;

}  // namespace tavo::sound::script
