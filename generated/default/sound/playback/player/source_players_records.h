// The source players: a SoundPlayer that plays one loaded wave's back end for an owner template,
// relays the end of playback to a receiver, and (the cued form) hands the wave's labels to a
// receiver shortly before playback reaches them. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "placed_globals.h"
#include "sound/playback/player/sound_player_records.h"

namespace tavo::sound::playback {

// The plain source player (84 bytes). Its message interface is the player part at +4.
struct SourcePlayer {
  vdk::be_u32 table;         // primary table: slot 0 delete, slot 2 end notification
  SoundPlayer player;        // the player part: start_mode doubles as the linked value
  vdk::be_u32 end_receiver;  // notified at the end of playback (slot 2), not owned; or 0
};
VDK_RECORD_SIZE(SourcePlayer, 84);
VDK_RECORD_OFFSET(SourcePlayer, player, 4);
VDK_RECORD_OFFSET(SourcePlayer, end_receiver, 80);

// The cued source player (92 bytes).
struct CuedSourcePlayer {
  SourcePlayer base;
  vdk::be_u32 cue_map;    // the wave's label tree (key: unsigned position), not owned; or 0
  vdk::be_u32 cue_queue;  // first CueQueueItem, or 0
};
VDK_RECORD_SIZE(CuedSourcePlayer, 92);
VDK_RECORD_OFFSET(CuedSourcePlayer, cue_map, 84);
VDK_RECORD_OFFSET(CuedSourcePlayer, cue_queue, 88);

// One queued cue (from the guest C runtime's operator new).
struct CueQueueItem {
  vdk::be_u32 previous;
  vdk::be_u32 next;
  vdk::be_u32 due;        // the label's position
  vdk::be_u32 cue_value;  // address of the label's value in the tree node
  vdk::be_u32 receiver;   // notified through slot 2 with (player, cue_value address)
};
VDK_RECORD_SIZE(CueQueueItem, 20);
VDK_RECORD_OFFSET(CueQueueItem, due, 8);
VDK_RECORD_OFFSET(CueQueueItem, cue_value, 12);
VDK_RECORD_OFFSET(CueQueueItem, receiver, 16);

// The plain player's tables: the primary one, and the one of its player part.
inline constexpr uint32_t kSourcePlayerTable = 0x8200A4D8;
inline constexpr uint32_t kSourcePlayerTableSlots = 3;
inline constexpr uint32_t kSourcePlayerPartTable = 0x8200A4C8;
inline constexpr uint32_t kSourcePlayerPartTableSlots = 4;

// The cued player's own tables (no address of the image holds them): its primary table, then its
// player part's, in this program's placed data.
inline constexpr uint32_t kCuedSourcePlayerTable = placed::kSoundPlayerGlobals.first;
inline constexpr uint32_t kCuedSourcePlayerPartTable =
    kCuedSourcePlayerTable + 4 * kSourcePlayerTableSlots;
static_assert(placed::kSoundPlayerGlobals.Holds(
    kCuedSourcePlayerTable, 4 * (kSourcePlayerTableSlots + kSourcePlayerPartTableSlots)));

// The messages the source players handle themselves.
inline constexpr uint32_t kSourceMessageStop = 1;
inline constexpr uint32_t kSourceMessageTakeLinked = 1002;
inline constexpr uint32_t kSourceMessageSetEndReceiver = 1003;
inline constexpr uint32_t kSourceMessageQueueCues = 1009;
inline constexpr uint32_t kSourceMessageQueueCuesAgain = 1013;
inline constexpr uint32_t kSourceMessageStopMark = 1015;

// Bit 0 of the template's flag byte: the wave loops.
inline constexpr uint8_t kOwnerLoops = 0x01;

// How far ahead of playback (in position units) a cue is delivered.
inline constexpr uint32_t kCueLookAhead = 4000;

}  // namespace tavo::sound::playback
