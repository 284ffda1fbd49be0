// The save game: SaveGameToStorage gathers the progress state, the options and the saved script
// variables into a body and writes it through the platform layer's save content; a save asked
// while the device is gone waits for the storage worker. LoadGameFromStorage reads a body back,
// checks all of it first and then takes it over whole: a body that fails the check changes
// nothing and is reported as a failed read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/pause/pause_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/menus/progress_api.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/menus/script_variables_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/achievements_api.h"
#include "script/queries/queries_api.h"

namespace tavo::frontend::menus {
namespace {

namespace game = engine::game;
namespace memory = engine::memory;
namespace services = frontend::services;

inline constexpr uint32_t kSecondChannel = 1;
// The room a new save content needs, in the platform layer's blocks.
inline constexpr uint32_t kNewSaveBlocks = 3;
inline constexpr uint32_t kPathBytes = 260;
inline constexpr uint32_t kNameBytes = 256;

// The progress flag words: the nine flag words and the visited-level mask.
inline constexpr uint32_t kProgressFlagWordBytes = sizeof(ProgressRecord::flag_words);
static_assert(kProgressFlagWordBytes == kProgressFlagWordCount * 4);

std::string ReadText(uint32_t address, uint32_t bound) {
  return address != 0 ? vdk::guest::ReadString(address, bound) : std::string();
}

// Copies the text into a text field of the progress record, cut so that its zero fits.
void WriteField(size_t offset, uint32_t field_bytes, const std::string& text) {
  vdk::guest::WriteString(kProgressRecord.address() + static_cast<uint32_t>(offset), text,
                          field_bytes);
}

// The address of slot `index` of the engine's level-name table.
uint32_t LevelNameField(uint32_t index) {
  return game::kEngineStateBlock.address() +
         static_cast<uint32_t>(offsetof(game::EngineStateBlock, level_names)) +
         index * game::kLevelNameFieldBytes;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The level a continue starts: the progress level, or with the list location the level list's
// entry at the current position (a fixed second name for the one level that has its own).
std::string ResumeLevelName(uint8_t with_list_location) {
  const game::EngineStateBlock& state = *game::kEngineStateBlock;
  const std::string progress_level = ReadText(game::kLevelNameMirror, game::kLevelNameFieldBytes);
  const uint32_t count = state.level_name_count;
  const uint32_t position = state.current_level_index;
  if (with_list_location == 0 || position + 1 >= count ||
      position >= game::kLevelNameTableSlots)
    return progress_level;
  const SaveGameData& data = *kSaveGameData;
  if (data.resume_special_level != 0 &&
      EqualsIgnoringCase(progress_level, ReadText(data.resume_special_level, kNameBytes)))
    return ReadText(data.resume_special_target, kResumeSpecialTargetLength);
  return ReadText(LevelNameField(position), game::kLevelNameFieldBytes);
}

// The state words into the live progress record (the snapshot's progress while the progress
// level is one of the listed levels, with the live flag words).
void FillProgressRecord(uint8_t with_list_location) {
  ProgressRecord& record = *kProgressRecord;
  vdk::crt::Memcpy(kProgressRecord.address(), kProgressTable.address(),
                   sizeof(ProgressEntry) * kProgressEntryCount);
  record.save_tag = *kSaveTagWord;
  WriteField(offsetof(ProgressRecord, resume_level), sizeof(record.resume_level),
             ResumeLevelName(with_list_location));
  WriteField(offsetof(ProgressRecord, kept_level_name), sizeof(record.kept_level_name),
             ReadText(kKeptLevelName.address(), kKeptLevelNameBytes));
  const uint32_t flags = kProgressRecord.Field(&ProgressRecord::flag_words).address();
  vdk::crt::Memcpy(flags, kProgressFlagWords.address(),
                   kProgressFlagWordBytes);
  for (uint32_t k = 0; k < 4; ++k) record.page_setting_words[k] = kPageSettingWords[k];
  record.stage_word = *kProgressStageWord;
  record.unlocked_ring_pages = *kUnlockedRingPages;
  record.commit_flag = *kProgressCommitFlag;
  record.run_value = *kProgressRunValue;
  record.total_value = *kProgressTotalValue;
  record.entry_index = *kProgressEntryIndex;
  record.extra_word = *kProgressExtraWord;
  if (IsLevelInList(game::kLevelNameMirror) != 0) {
    vdk::crt::Memcpy(kProgressRecord.address(), kProgressSnapshot.address(),
                     kSavedProgressBytes);
    vdk::crt::Memcpy(flags, kProgressFlagWords.address(),
                     kProgressFlagWordBytes);
  }
}

// The save content's path: the existing save of that name, else a new one when there is room.
bool SavePath(uint32_t path, uint32_t name) {
  if (services::FindSaveGameContent(path, name)) return true;
  if (!services::HasSaveSpace(kNewSaveBlocks)) return false;
  return services::BuildSaveContentPath(path, name);
}

// The record's state words back, the options applied.
void TakeProgressWords() {
  const ProgressRecord& record = *kProgressRecord;
  vdk::crt::Memcpy(kProgressTable.address(), kProgressRecord.address(),
                   sizeof(ProgressEntry) * kProgressEntryCount);
  kCommitRevisitScores();
  vdk::crt::Memcpy(kProgressFlagWords.address(),
                   kProgressRecord.Field(&ProgressRecord::flag_words).address(),
                   kProgressFlagWordBytes);
  script::queries::kInitProgressMasks();
  *kUnlockedRingPages = record.unlocked_ring_pages;
  *kProgressEntryIndex = record.entry_index;
  *kProgressEntryIndexShown = record.entry_index;
  *kProgressRunValue = record.run_value;
  *kProgressRunValueShown = record.run_value;
  *kProgressStageWord = record.stage_word;
  *kProgressExtraWord = record.extra_word;
  *kProgressCommitFlag = record.commit_flag;
  *kProgressTotalValue = record.total_value;
  *kProgressTotalValueShown = record.total_value;
  for (uint32_t k = 0; k < 4; ++k) kPageSettingWords[k] = record.page_setting_words[k];
  std::string kept(record.kept_level_name,
                   strnlen(record.kept_level_name, sizeof(record.kept_level_name) - 1));
  vdk::guest::WriteString(kKeptLevelName.address(), kept, sizeof(record.kept_level_name));
}

// The level a loaded body resumes, as the menu gate starts it (cut to its field), is one of the
// game data's levels: an empty name, or one the level-name table does not hold, would have the
// level loader refuse it with the engine's fatal error.
bool ResumesKnownLevel(uint32_t body) {
  const std::string name = ReadText(
      body + static_cast<uint32_t>(offsetof(ProgressRecord, resume_level)),
      sizeof(ProgressRecord::resume_level) - 1);
  if (name.empty()) return false;
  const game::EngineStateBlock& state = *game::kEngineStateBlock;
  const uint32_t count = std::min<uint32_t>(state.level_name_count, game::kLevelNameTableSlots);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string level = ReadText(LevelNameField(i), game::kLevelNameFieldBytes - 1);
    if (EqualsIgnoringCase(name, level)) return true;
  }
  return false;
}

}  // namespace

void RefreshProgressOptions() {
  vdk::guest::Enter<"RefreshProgressOptions">();
  ProgressRecord& record = *kProgressRecord;
  record.constant_a = kSaveGameData->record_constant;
  record.constant_b = kSaveGameData->record_constant;
  record.zero_byte = 0;
  record.controller_option = static_cast<uint8_t>(uint32_t{kControllerOptionWords[0]});
  record.menu_option_a = static_cast<uint8_t>(uint32_t{kControllerOptionWords[1]});
  record.menu_option_b = static_cast<uint8_t>(uint32_t{kControllerOptionWords[2]});
  record.menu_option_c = static_cast<uint8_t>(uint32_t{kControllerOptionWords[3]});
}

void ApplyLoadedProgress() {
  vdk::guest::Enter<"ApplyLoadedProgress">();
  ProgressRecord& record = *kProgressRecord;
  record.constant_a = kSaveGameData->record_constant;
  record.constant_b = kSaveGameData->record_constant;
  record.zero_byte = 0;
  kControllerOptionWords[0] = uint32_t{record.controller_option};
  kControllerOptionWords[3] = uint32_t{record.menu_option_c};
  kControllerOptionWords[1] = uint32_t{record.menu_option_a};
  kControllerOptionWords[2] = uint32_t{record.menu_option_b};
  const OptionsRecord& options = *kOptionsRecord;
  game::kSetVolumeSettingD(options.volume_d);
  game::kSetMovieAndSoundVolume(options.sound_and_movie_volume);
  game::kSetVolumeSettingA(options.volume_a);
  game::kSetVolumeSettingB(options.volume_b);
  game::kSetVolumeSettingC(options.volume_c);
  CopySelectedSaveName();
  TakeProgressWords();
  kApplyControllerOption();
}

uint8_t HasNoSaveData() {
  vdk::guest::Enter<"HasNoSaveData">();
  return *kSaveDataPresent == 0 ? 1 : 0;
}

uint8_t SaveGameToStorage(uint32_t name, uint8_t with_list_location) {
  vdk::guest::Enter(kSaveGameToStorage);
  if (name == 0 || vdk::guest::At<vdk::be_u8>(name) == 0) return 0;
  StorageState& storage = *kStorageState;
  storage.save_in_progress = 1;
  if (storage.device_lost != 0) {
    if (game::kIsGamePaused() == 0) game::kPauseGame();
    SetPendingSave(name, with_list_location);
    storage.save_pending = 1;
    return 0;
  }
  storage.save_in_progress = 0;
  vdk::guest::StackLocal<vdk::be_u32> buffer_ref;
  const uint32_t buffer = memory::kEngineAlloc(kSaveBodyCapacity, kSecondChannel);
  // No body buffer, no save: reported as a failed write.
  if (buffer == 0) {
    ReportSaveError(kSaveErrorWriteFailed, name);
    return 0;
  }
  *buffer_ref = buffer;
  vdk::crt::Memset(buffer, 0, kSaveBodyCapacity);
  RefreshProgressOptions();
  FillProgressRecord(with_list_location);
  const uint32_t size = BuildSaveBody(buffer);
  uint8_t result = 0;
  if (IsSaveUnavailable() == 0) {
    vdk::guest::StackLocal<char[kPathBytes]> path;
    if (SavePath(path.address(), name) &&
        services::WriteSaveGameContent(buffer, size, name, path.address())) {
      services::PublishSaveProgress();
      *kSaveDataPresent = 1;
      result = 1;
    }
  }
  memory::kEngineFree(buffer_ref.ptr(), kSecondChannel);
  return result;
}
VDK_GUEST_FUNCTION(kSaveGameToStorage, SaveGameToStorage);

uint8_t TakeSaveBody(uint32_t body, uint32_t size, uint32_t name) {
  vdk::guest::Enter<"TakeSaveBody">();
  if (!CheckSaveBody(body, size)) {
    ReportSaveError(kSaveErrorReadFailed, name);
    return 0;
  }
  // The variables go first, so that a pool too full to hold them all leaves the old variables,
  // the records and the applied options as they were.
  SetAsideVariables aside;
  SetAsideSavedVariables(aside);
  if (!TakeSavedVariables(body, size, &aside)) {
    PutBackSetAsideVariables(aside);
    ReportSaveError(kSaveErrorReadFailed, name);
    return 0;
  }
  FreeSetAsideVariables(aside);
  vdk::crt::Memcpy(kProgressRecord.address(), body, kSavedProgressBytes);
  *kSaveTagWord = kProgressRecord->save_tag;
  vdk::crt::Memcpy(kOptionsRecord.address(), body + kSavedOptionsOffset, sizeof(OptionsRecord));
  ApplyLoadedProgress();
  *kSaveDataPresent = 1;
  return 1;
}

uint8_t LoadGameFromStorage(uint32_t name) {
  vdk::guest::Enter(kLoadGameFromStorage);
  // With storage unavailable the platform reader answers success without reading anything.
  if (IsSaveUnavailable() != 0) return 0;
  vdk::guest::StackLocal<vdk::be_u32> buffer_ref;
  const uint32_t buffer = memory::kEngineAlloc(kSaveBodyCapacity, kSecondChannel);
  if (buffer == 0) {
    ReportSaveError(kSaveErrorReadFailed, name);
    return 0;
  }
  *buffer_ref = buffer;
  vdk::guest::StackLocal<char[kPathBytes]> path;
  services::BuildSaveContentPath(path.address(), name);
  uint32_t size = 0;
  const bool read =
      services::LoadSaveGameContent(buffer, kSaveBodyCapacity, path.address(), 1, &size);
  if (!read) {
    memory::kEngineFree(buffer_ref.ptr(), kSecondChannel);
    return 0;
  }
  // A body whose resume level the game does not have is refused as a broken one: nothing of it
  // is taken. A refused body was not read: the flag is set only by a body taken.
  uint8_t taken = 0;
  if (size >= kSavedProgressBytes && size <= kSaveBodyCapacity && ResumesKnownLevel(buffer))
    taken = TakeSaveBody(buffer, size, name);
  else
    ReportSaveError(kSaveErrorReadFailed, name);
  memory::kEngineFree(buffer_ref.ptr(), kSecondChannel);
  return taken;
}
VDK_GUEST_FUNCTION(kLoadGameFromStorage, LoadGameFromStorage);

}  // namespace tavo::frontend::menus
