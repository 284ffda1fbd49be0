// The engine start (output, default emitter range, start-up objects, once), the sound data path
// and language, the default record copy and the global database's reset.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "engine/game/engine_state_records.h"
#include "frontend/movie/movie_api.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_list_api.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/localized_id_lists_records.h"
#include "sound/playback/output/output_services_api.h"

namespace tavo::sound::api {
namespace {

// Brings the sound engine up once and offers the small calls the game makes around it: setting
// paths and language, reading texts back, copying the default range and emptying the global
// database. The start fills a settings record on the guest stack, starts the output with it, then
// sets the default range and loads the start-up objects through the instance registry, which is
// built on first use. Setting the data path also reselects the language. State lives at fixed
// guest addresses, so the getters return addresses into shared memory, not copies.
uint32_t InitSoundEngine(uint32_t /*unused*/) {
  vdk::guest::Enter(kInitSoundEngine);
  // This runs on every call, even after the engine has started; a 0 here ends the call before the
  // started flag is looked at.
  if (playback::CreateOptionalSoundComponents(playback::GetSoundComponentSwitch()) == 0) return 0;
  vdk::guest::StackLocal<playback::SoundOutputSettings> settings;
  playback::SoundOutputSettingsInit(settings.ptr());
  settings->configuration = kSoundOutputConfiguration;
  settings->first_count = kEngineOutputFirstCount;
  settings->second_count = kEngineOutputSecondCount;
  // A repeated call returns the same result as the first start, without touching the output, the
  // range or the start-up objects again.
  if (*kSoundEngineStarted != 0) return kSoundEngineStartResult;

  playback::kSoundReturnTrueA();
  playback::SoundOutputStart(settings.ptr());
  vdk::guest::StackLocal<EmitterRangeRecord> range;
  range->first = kEngineDefaultRangeFirst;
  range->second = kEngineDefaultRangeSecond;
  range->level = 0;
  SetDefaultEmitterRange(GetSoundInstanceRegistry(), range.ptr());
  LoadStartupSoundObjects(GetSoundInstanceRegistry());
  *kSoundEngineStarted = 1;
  return kSoundEngineStartResult;
}
VDK_GUEST_FUNCTION(kInitSoundEngine, InitSoundEngine);

// The folder name is kept, cut to its buffer. The data path is the game data path and the two
// sound folder texts; a combination that does not fit the path buffer keeps the previous path
// (a cut path would name other files), logged once.
void SetSoundDataPathAndLanguage(uint32_t folder) {
  vdk::guest::Enter(kSetSoundDataPathAndLanguage);
  // The name is only stored for GetSoundFolderName; the data path below is built without it. A
  // folder of 0 stores an empty name.
  const std::string name =
      folder == 0 ? std::string() : vdk::guest::ReadString(folder, kSoundFolderNameSize - 1);
  vdk::guest::WriteString(kSoundFolderName, name, kSoundFolderNameSize);

  const uint32_t game_path = frontend::movie::kGetDataPathBuffer();
  std::string path =
      game_path == 0 ? std::string() : vdk::guest::ReadString(game_path, data::kSoundDataPathSize);
  path += kSoundPathTextA;
  path += kSoundPathTextB;
  // The strict comparison leaves a byte for the terminator: with a buffer of N bytes, N - 1
  // characters fit and N are refused.
  if (path.size() < data::kSoundDataPathSize) {
    vdk::guest::WriteString(data::GetSoundDataPath(), path, data::kSoundDataPathSize);
  } else {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "sound: the data path does not fit its buffer; the previous one is kept");
  }
  // The language is selected even when the previous path was kept.
  SelectSoundLanguage();
}
VDK_GUEST_FUNCTION(kSetSoundDataPathAndLanguage, SetSoundDataPathAndLanguage);

void CopyDefaultSoundRecord(uint32_t record) {
  vdk::guest::Enter(kCopyDefaultSoundRecord);
  // Called for its effect alone: the registry is built if this is its first use, even when the
  // record is 0.
  GetSoundInstanceRegistry();
  if (record == 0) return;
  const vdk::GuestPtr<EmitterRangeRecord> out(record);
  out->first = kEmitterRangeDefault->first;
  out->second = kEmitterRangeDefault->second;
  out->level = kEmitterRangeDefault->level;
}
VDK_GUEST_FUNCTION(kCopyDefaultSoundRecord, CopyDefaultSoundRecord);

uint32_t ResetGlobalSoundDatabase() {
  vdk::guest::Enter(kResetGlobalSoundDatabase);
  const vdk::GuestPtr<data::SoundDatabase> database(data::GlobalSoundDatabase());
  data::ClearPreloadedSoundObjects(database);
  data::ClearSoundResourceTable(database);
  return 1;
}
VDK_GUEST_FUNCTION(kResetGlobalSoundDatabase, ResetGlobalSoundDatabase);

}  // namespace

uint32_t SelectSoundLanguage() {
  vdk::guest::Enter<"SelectSoundLanguage">();
  const uint8_t language = engine::game::kEngineStateBlock->game_language;
  // The value is unsigned, so this one check bounds the index; an unknown language leaves the
  // current setting as it was.
  if (language >= objects::kSoundLanguageCodeCount) return 0;
  objects::kSoundLanguageSettingSet(objects::kGetSoundLanguageSetting(),
                                    objects::kSoundLanguageCodes[language]);
  return 1;
}

uint32_t GetSoundFolderName() {
  vdk::guest::Enter<"GetSoundFolderName">();
  return kSoundFolderName;
}

uint32_t GetSoundFixedText() {
  vdk::guest::Enter<"GetSoundFixedText">();
  // Written again on each call, so the text is in place whatever the memory held before.
  vdk::guest::WriteString(kSoundFixedTextAddress, kSoundFixedText, kSoundFixedTextSize);
  return kSoundFixedTextAddress;
}

}  // namespace tavo::sound::api
