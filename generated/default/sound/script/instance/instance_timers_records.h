// The timers of a script instance: the timer record and the instance's timer table. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::script {

// One timer, driving one engine timer. Active while it has a listener.
struct TimerRecord {
  vdk::be_u32 user_word;     // handed back to the listener when it fires
  vdk::be_u32 engine_timer;  // 0 when not running (never started, stopped, paused, finished)
  vdk::be_u8 repeating;      // 0: one-shot
  vdk::Pad<3> unused_9;
  vdk::be_u32 interval;  // ms; a paused one-shot timer keeps the time still left here
  vdk::be_u32 start_tick;
  vdk::be_u32 listener;  // slot 0: ended (listener); slot 2: fired (listener, record, user word)
};
VDK_RECORD_OFFSET(TimerRecord, repeating, 8);
VDK_RECORD_OFFSET(TimerRecord, interval, 12);
VDK_RECORD_OFFSET(TimerRecord, start_tick, 16);
VDK_RECORD_OFFSET(TimerRecord, listener, 20);
VDK_RECORD_SIZE(TimerRecord, 24);

// Timer id -> record, ids in unsigned order: 44-byte nodes (links, id, record).
struct ScriptTimerTable {
  vdk::be_u32 next_id;
  framework::SoundTree timers;
};
VDK_RECORD_OFFSET(ScriptTimerTable, timers, 4);
VDK_RECORD_SIZE(ScriptTimerTable, 16);

inline constexpr uint32_t kTimerNodeSize = 16 + 4 + sizeof(TimerRecord);
// The id message 1004 answers when no timer could be started.
inline constexpr uint32_t kNoScriptTimer = 0xFFFF;

}  // namespace tavo::sound::script
