// The numbered sound parameters: the name format, the level table, the handle counter and the
// text slots the game registers for string parameters. Guest records and globals.
#pragma once

#include <array>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::api {

// A text slot of the game's table: string parameters whose text starts with the prefix are
// copied into the buffer (at most size - 1 characters, always terminated).
struct TextSlot {
  vdk::be_u8 name_prefix[32];
  vdk::be_u32 buffer;
  vdk::be_s32 buffer_size;
};
VDK_RECORD_SIZE(TextSlot, 40);
VDK_RECORD_OFFSET(TextSlot, buffer, 32);
VDK_RECORD_OFFSET(TextSlot, buffer_size, 36);

// The parameter globals, in the block placed for them (the next handle handed out is the API's
// kNextSoundParameterHandle, engine_records.h): the game's text-slot table (0: none) and its
// count, the text mirror's method table.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTextSlotTable{placed::kSoundParameterGlobals.first +
                                                           4};
inline constexpr vdk::GuestPtr<vdk::be_s32> kTextSlotCount{placed::kSoundParameterGlobals.first +
                                                           8};
inline constexpr uint32_t kTextSlotMirrorTable = placed::kSoundParameterGlobals.first + 0x10;
inline constexpr uint32_t kTextSlotMirrorTableSlots = 3;
static_assert(placed::kSoundParameterGlobals.Holds(kTextSlotMirrorTable,
                                                   4 * kTextSlotMirrorTableSlots));

// At most this many slots of the game's table are filled per change: the count is set by level
// data and script built-ins, and a wild count must not walk far past the table.
inline constexpr int32_t kTextSlotLimit = 256;

// A handle's full parameter name is this format applied to the handle (25 characters and the
// terminator; one conversion). Every name it yields fits kSoundParameterNameBytes.
inline constexpr char kSoundParameterNameFormat[26] = "sound_category_level_%04d";
static_assert(sizeof(kSoundParameterNameFormat) == 26);
inline constexpr int32_t kSoundParameterNameBytes = 46;
// The buffer the by-handle calls build names in.
inline constexpr uint32_t kSoundParameterNameBuffer = 256;

// The value a parameter takes when its handle is handed out; the play path reads an event's
// limit group equal to it as "no group" and a spread equal to it as "no random factor".
inline constexpr float kSoundUnsetValue = -1.0f;

// The level table: the values of levels 0 to 127, then the upper bound of level 127. Levels are
// linear gains from silence (0) to full (127), increasing as the reverse search needs.
inline constexpr uint32_t kSoundLevelCount = 128;
inline constexpr std::array<float, kSoundLevelCount + 1> kSoundLevelTable = [] {
  std::array<float, kSoundLevelCount + 1> table{};
  for (uint32_t level = 0; level <= kSoundLevelCount; ++level) {
    table[level] = static_cast<float>(level) / 127.0f;
  }
  return table;
}();

}  // namespace tavo::sound::api
