// The save game: the progress record a save keeps (with the variable list's header at its end),
// the options record, the save file's format and the save's state bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/game_records.h"
#include "engine/game/loading/loading_frames_records.h"
#include "engine/game/settings/volume_settings_records.h"
#include "frontend/menus/progress_records.h"
#include "frontend/menus/script_variable_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

// The progress state a save keeps: its first 224 bytes go into the save body as they are in
// memory; the last twelve are the script variables' list header, never saved.
struct ProgressRecord {
  ProgressEntry progress[kProgressEntryCount];  // the progress table
  vdk::be_u32 page_setting_words[4];            // the four words the code pages show
  vdk::be_u32 stage_word;
  vdk::be_u32 unlocked_ring_pages;
  vdk::be_f32 constant_a;  // the same image constant, written on every save and load
  vdk::be_f32 constant_b;
  vdk::be_u8 zero_byte;
  vdk::be_u8 controller_option;  // low bytes of the option words
  vdk::be_u8 menu_option_a;
  vdk::be_u8 menu_option_b;
  vdk::be_u8 menu_option_c;
  vdk::Pad<3> unwritten_a;
  vdk::be_u32 save_tag;
  vdk::be_u32 commit_flag;
  vdk::be_u32 run_value;
  vdk::be_u32 total_value;
  vdk::be_u32 entry_index;
  vdk::be_u32 extra_word;
  char resume_level[20];     // the level a continue starts, zero-terminated
  char kept_level_name[16];  // zero-terminated
  vdk::Pad<4> unwritten_b;
  vdk::be_u32 flag_words[10];  // the nine progress flag words, then the visited-level mask
  ScriptVariableList variables;
};
VDK_RECORD_SIZE(ProgressRecord, 236);
VDK_RECORD_OFFSET(ProgressRecord, page_setting_words, 80);
VDK_RECORD_OFFSET(ProgressRecord, stage_word, 96);
VDK_RECORD_OFFSET(ProgressRecord, unlocked_ring_pages, 100);
VDK_RECORD_OFFSET(ProgressRecord, constant_a, 104);
VDK_RECORD_OFFSET(ProgressRecord, constant_b, 108);
VDK_RECORD_OFFSET(ProgressRecord, zero_byte, 112);
VDK_RECORD_OFFSET(ProgressRecord, controller_option, 113);
VDK_RECORD_OFFSET(ProgressRecord, menu_option_c, 116);
VDK_RECORD_OFFSET(ProgressRecord, save_tag, 120);
VDK_RECORD_OFFSET(ProgressRecord, commit_flag, 124);
VDK_RECORD_OFFSET(ProgressRecord, run_value, 128);
VDK_RECORD_OFFSET(ProgressRecord, total_value, 132);
VDK_RECORD_OFFSET(ProgressRecord, entry_index, 136);
VDK_RECORD_OFFSET(ProgressRecord, extra_word, 140);
VDK_RECORD_OFFSET(ProgressRecord, resume_level, 144);
VDK_RECORD_OFFSET(ProgressRecord, kept_level_name, 164);
VDK_RECORD_OFFSET(ProgressRecord, flag_words, 184);
VDK_RECORD_OFFSET(ProgressRecord, variables, 224);
inline constexpr vdk::GuestPtr<ProgressRecord> kProgressRecord{0x82BF75A0};
static_assert(kProgressRecord.address() + offsetof(ProgressRecord, variables) ==
              kScriptVariables.address());

// The options record is the audio settings block: an option word, three words kept only by
// the save, and the five volumes.
using OptionsRecord = engine::game::AudioSettingsBlock;
inline constexpr auto kOptionsRecord = engine::game::kAudioSettings;

// ---- The save file: an 8-byte header ("AAAA", the body size) and a body of at most 4,096 bytes:
// the progress record's first 224 bytes, the options record, the saved variables' records and
// an end marker 0. A variable record is its name length (with the 0), the name and its 0, the
// flags byte, the element count and the value bytes by type.
inline constexpr uint32_t kSaveMagic = 0x41414141;
inline constexpr uint32_t kSaveHeaderBytes = 8;
inline constexpr uint32_t kSaveBodyCapacity = 4096;
inline constexpr uint32_t kSaveFileCapacity = kSaveHeaderBytes + kSaveBodyCapacity;
inline constexpr uint32_t kSavedProgressBytes = offsetof(ProgressRecord, variables);
inline constexpr uint32_t kSavedOptionsOffset = kSavedProgressBytes;
inline constexpr uint32_t kSavedVariablesOffset = kSavedOptionsOffset + sizeof(OptionsRecord);
inline constexpr uint8_t kSaveEndMarker = 0;
// The smallest body: the two records and the end marker.
inline constexpr uint32_t kSaveMinimumBody = kSavedVariablesOffset + 1;
static_assert(kSavedProgressBytes == 224 && kSavedVariablesOffset == 260);

// 1 once a save was written or read in this run; a data-file check sets or clears it.
inline constexpr auto kSaveDataPresent = engine::game::kFrontEndStateByte;
// The name the loading-frame thread saves under between two loading frames (then empties it).
inline constexpr vdk::GuestPtr<char> kLoadingSaveName{engine::game::kPendingSaveName};
inline constexpr uint32_t kLoadingSaveNameBytes = engine::game::kPendingSaveNameBytes;
// The save's data of the game image, placed in the save game's block after the variables'
// globals: the float written at record offsets 104 and 108 on every save and load, and the
// level whose continue starts at a fixed second level with that level's name (at most seven
// characters), as text addresses (0: none).
struct SaveGameData {
  vdk::be_f32 record_constant;
  vdk::be_u32 resume_special_level;
  vdk::be_u32 resume_special_target;
};
VDK_RECORD_SIZE(SaveGameData, 12);
inline constexpr uint32_t kResumeSpecialTargetLength = 7;
inline constexpr vdk::GuestPtr<SaveGameData> kSaveGameData{placed::kSaveGameGlobals.first + 0x40};
static_assert(sizeof(ScriptVariableGlobals) <= 0x40);
static_assert(placed::kSaveGameGlobals.Holds(kSaveGameData.address(), sizeof(SaveGameData)));

// The front end's state words the progress record mirrors (stored by a save, restored by a
// load), placed in the save game's block: the four words the code pages show, the progress
// words with the copies the pages show, the save's tag, the kept level name
// and the snapshot of the progress record the front end's state machine takes.
struct SaveStateWords {
  vdk::be_u32 page_setting_words[4];
  vdk::be_u32 stage_word;
  vdk::be_u32 save_tag;
  vdk::be_u32 commit_flag;
  vdk::be_u32 run_value;
  vdk::be_u32 run_value_shown;
  vdk::be_u32 total_value;
  vdk::be_u32 total_value_shown;
  vdk::be_u32 entry_index;
  vdk::be_u32 entry_index_shown;
  vdk::be_u32 extra_word;
  char kept_level_name[16];
  ProgressRecord snapshot;
};
inline constexpr uint32_t kSaveStateWordsBase = placed::kSaveGameGlobals.first + 0x80;
static_assert(placed::kSaveGameGlobals.Holds(kSaveStateWordsBase, sizeof(SaveStateWords)));
template <typename T>
inline constexpr vdk::GuestPtr<T> SaveStateField(size_t offset) {
  return vdk::GuestPtr<T>(kSaveStateWordsBase + static_cast<uint32_t>(offset));
}
#define TAVO_SAVE_STATE_WORD(name, field, type) \
  inline constexpr auto name = SaveStateField<type>(offsetof(SaveStateWords, field))
TAVO_SAVE_STATE_WORD(kPageSettingWords, page_setting_words, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressStageWord, stage_word, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kSaveTagWord, save_tag, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressCommitFlag, commit_flag, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressRunValue, run_value, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressRunValueShown, run_value_shown, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressTotalValue, total_value, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressTotalValueShown, total_value_shown, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressEntryIndex, entry_index, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressEntryIndexShown, entry_index_shown, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kProgressExtraWord, extra_word, vdk::be_u32);
TAVO_SAVE_STATE_WORD(kKeptLevelName, kept_level_name, char);
TAVO_SAVE_STATE_WORD(kProgressSnapshot, snapshot, ProgressRecord);
#undef TAVO_SAVE_STATE_WORD
inline constexpr uint32_t kKeptLevelNameBytes = 16;

// The engine's debug-view words the debug view input steps (no known home in the engine state
// block), placed in the save game's block: the object the views cycle from, the saved view's
// object and the word after it, the number of views, the step counter and its one-shot latch.
struct DebugViewWords {
  vdk::be_u32 view_object;
  vdk::be_u32 saved_view;
  vdk::be_u32 saved_view_next;
  vdk::be_u8 view_count;
  vdk::be_u8 step;
  vdk::be_u8 latch;
  vdk::Pad<1> pad;
};
VDK_RECORD_SIZE(DebugViewWords, 16);
VDK_RECORD_OFFSET(DebugViewWords, view_count, 12);
inline constexpr vdk::GuestPtr<DebugViewWords> kDebugViewWords{placed::kSaveGameGlobals.first + 0x400};
static_assert(kSaveStateWordsBase + sizeof(SaveStateWords) <= kDebugViewWords.address());
static_assert(placed::kSaveGameGlobals.Holds(kDebugViewWords.address(), sizeof(DebugViewWords)));

// The list of the data folder's files the scripts read (0 = none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDataFileList{0x82876160};

}  // namespace tavo::frontend::menus
