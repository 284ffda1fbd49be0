// The level load: the level file and the snapshot are loaded and checked first, so that a missing
// snapshot or a file made for another place refuses the load before anything global changes;
// a refused load ends the game with a fatal engine error naming the level;
// then the loading animation, the persistent objects' states, the level file's header, the
// level's memory channels, the snapshot's stream and the sector tables of sectors 1 to 4, the
// level's sound banks and its objects' sector files and banks, the level's meshes listed for the
// renderer, the sound references, the full-screen effect switched off and the level settings
// file.
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/time.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "render/context/context_api.h"
#include "render/context/screen_effect_records.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_api.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level {

namespace {

inline constexpr uint32_t kLoadingScreenByte =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, game_language));
inline constexpr uint32_t kLevelHeaderWord = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, view_parameter_records));
inline constexpr uint32_t kLevelInformation =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, player_records));
inline constexpr uint32_t kLevelInformationBytes = 12;
// Takes the snapshot's pending state word unless the level change carries the objects over.
inline constexpr uint32_t kNamedRecordListWord = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, named_record_list));
inline constexpr uint32_t kSpareHeaderWord = 12;
// The level file's words after its type-212 record.
inline constexpr uint32_t kLevelHeaderWords = 10;
inline constexpr uint32_t kObjectChannelsWord = kSnapshotBody + 48;
inline constexpr uint32_t kSavedValueBytes = 24;

uint32_t Load32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The end of the block a loaded file lies in (its start when no block holds it).
uint32_t BlockEnd(uint32_t block) {
  const engine::helpers::LoadedBlock held = engine::helpers::FindLoadedBlock(block);
  return held.found && held.offset == 0 ? held.end : block;
}

// The level file's header fits when its record and its ten words lie in the file.
bool LevelFileFits(uint32_t file, uint32_t end) {
  const uint64_t bytes = 4 + uint64_t{StreamTypeSize(212)} + 4 * kLevelHeaderWords;
  return StreamTypeSize(212) <= kLevelInformationBytes && end >= file && end - file >= bytes;
}

// The persistent objects' saved values back into their records, unless the previous level's
// file stays in memory.
void RestorePersistentStates() {
  const auto& table = *engine::objects::kPersistentObjectTable;
  const uint32_t saved = *kPersistentStateArray;
  if (saved == 0) return;
  for (uint32_t k = 0; k < table.count && k < engine::objects::kPersistentObjectSlots; ++k) {
    const uint32_t object = table.objects[k];
    if (!Followable(object + 4, 4) || !Followable(Load32(object + 4) + 12, 4)) continue;
    const uint32_t target = Load32(Load32(object + 4) + 12);
    if (target != 0 && Followable(target + 8, kSavedValueBytes)) {
      vdk::crt::Memmove(target + 8, saved + kSavedValueBytes * k, kSavedValueBytes);
    }
  }
}

// The level file's header: its destinations depend on whether the previous level's file stays.
void ApplyLevelFileHeader(uint32_t file, bool previous) {
  LevelGlobals& g = *kLevelGlobals;
  vdk::guest::StackLocal<vdk::be_u32> cursor;
  *cursor = file + 4;
  const uint32_t header = Load32(file);
  if (previous) {
    vdk::guest::At<vdk::be_u32>(kSpareLevelInfo + kSpareHeaderWord) = header;
    ReadLevelRecords(212, 1, vdk::GuestPtr<vdk::be_u32>(cursor.address()), kSpareLevelInfo);
  } else {
    vdk::guest::At<vdk::be_u32>(kLevelHeaderWord) = header;
    ReadLevelRecords(212, 1, vdk::GuestPtr<vdk::be_u32>(cursor.address()), kLevelInformation);
  }
  uint32_t w[kLevelHeaderWords];
  for (uint32_t k = 0; k < kLevelHeaderWords; ++k)
    w[k] = Load32(*cursor + 4 * k);
  g.render_level_word = w[0];
  StoreRenderContextLevelWord(w[1]);
  if (!previous) {
    *engine::game::kLevelSceneRoot = vdk::GuestPtr<engine::scene::SceneNode>(w[2]);
    g.root_word_b = w[3];
    g.root_word_c = w[5];
  } else {
    g.pending_root_a = w[3];
    g.pending_root_c = w[5];
  }
  g.incoming_root_node = w[4];
  kLevelTableBlock->word_04 = w[6];
  kLevelTableBlock->word_18 = w[7];
  kLevelTableBlock->word_00 = w[8];
  kLevelTableBlock->word_08 = w[9];
}

// The player record chain this load stored (+0x600, from the level file or the snapshot) is
// followed by every pass over the players without a check of its own: a link naming no record
// whole in memory ends the chain there, and a record's node word naming no scene node in memory
// names none. At most the four records the player tables have room for are looked at.
void CutPlayerRecordChain() {
  using engine::objects::DistinguishedRecord;
  constexpr uint32_t kMostPlayerRecords = 4;
  uint32_t link = kLevelInformation;
  for (uint32_t k = 0; k < kMostPlayerRecords; ++k) {
    const uint32_t record = Load32(link);
    if (record == 0) return;
    if (!vdk::guest::Holds<DistinguishedRecord>(record)) {
      VDK_LOG_ERROR(LevelLog(), "player record {} at {:08X} lies outside memory: the chain ends "
                    "before it", k, record);
      vdk::guest::At<vdk::be_u32>(link) = 0;
      return;
    }
    auto& player = vdk::guest::At<DistinguishedRecord>(record);
    for (vdk::be_u32* node : {&player.pending_node, &player.node}) {
      if (*node != 0 && !vdk::guest::Holds<engine::scene::SceneNode>(*node)) *node = 0;
    }
    link = record + offsetof(DistinguishedRecord, next);
  }
}

// A snapshot of another format version is reported (the file's version, then the expected one)
// with the debug break; its stream is still checked and used.
void ReportSnapshotVersion(uint32_t snapshot) {
  if (BlockEnd(snapshot) - snapshot < kSnapshotVersionOffset + 4) return;
  const uint32_t version = Load32(snapshot + kSnapshotVersionOffset);
  if (version == kSnapshotVersion) return;
  VDK_LOG_ERROR(LevelLog(), "level snapshot of version {} where {} is expected", version,
                kSnapshotVersion);
  vdk::guest::Trap(vdk::trap::kDebugBreak);
}

// A load while the previous level stays in memory first clears what the transition's commit
// installs: the staged global, level object, level scene and dormant roots, and the save area
// (the pending state word and the spare level information) the load then fills.
void ClearTransitionStaging() {
  *engine::objects::kLoadingTreeRoot = 0;
  *engine::game::kStagedLevelObjectRoot = vdk::GuestPtr<engine::scene::SceneNode>{};
  *engine::game::kStagedLevelSceneRoot = vdk::GuestPtr<engine::scene::SceneNode>{};
  *engine::game::kStagedDormantRoot = vdk::GuestPtr<engine::scene::SceneNode>{};
  vdk::crt::Memset(kPendingStateWord, 0, 4 + kSpareLevelInfoBytes);
}

// The full-screen effect off for the new level: a settings record of kind 0.
void SwitchScreenEffectOff() {
  vdk::guest::StackLocal<render::context::ScreenEffectSettings> off;
  vdk::crt::Memset(off.address(), 0, sizeof(render::context::ScreenEffectSettings));
  render::context::kConfigureScreenEffect(off.address());
}

// A refused load: the level named in the log, then the engine's fatal error (the error record of
// context 0 cleared first, as the engine's own reports do).
void RefuseLevelLoad(uint32_t level_name, const char* why) {
  VDK_LOG_ERROR(LevelLog(), "level load refused: level \"{}\": {}", LevelName(level_name), why);
  script::errors::kClearError(0);
  script::errors::kRaiseError(engine::objects::kObjectErrorFatalBelow,
                              *engine::objects::kObjectErrorModule, 0, kLevelLoadRefusedError,
                              0xFFFFFFFFu, 255, 255, 0);
}

// Nothing of it while the loading frames run the level: the loading control byte +4, the
// level-transition flag.
void StartLoadingAnimation() {
  LoaderWords& words = *kLoaderWords;
  if (engine::game::kIsLevelTransitionActive() != 0) return;
  const uint32_t time = words.short_loading_screen != 0 ? 5000 : 12000;
  if (words.skip_loading_screen_once != 1) {
    render::core::kStartBackgroundRenderThread();
    render::core::kSendBackgroundRenderCommand(2, time);
    render::core::kSendBackgroundRenderCommand(3, vdk::guest::At<vdk::be_u8>(kLoadingScreenByte));
  }
  words.skip_loading_screen_once = 0;
}

}  // namespace

void StoreRenderContextLevelWord(uint32_t word) {
  const vdk::GuestPtr<render::core::RenderContext> context = render::core::kRenderContextPointer->get();
  if (context.address() != 0) context->level_word = word;
}

void LoadLevelDataFile(uint32_t level_name) {
  vdk::guest::Enter(kLoadLevelDataFile);
  const bool previous = engine::game::kGetLoadingFrameByte() != 0;
  const uint32_t mode = engine::game::kGetAltChannelMode();

  // The files first: a load that cannot go on stops before anything changes.
  const uint32_t level_file = LoadDataFileOfKind(kLevelFileKind, level_name);
  const uint32_t level_end = level_file != 0 ? BlockEnd(level_file) : 0;
  const bool present = level_file != 0 && LevelFileFits(level_file, level_end);
  if (level_file != 0 && !present) {
    VDK_LOG_ERROR(LevelLog(), "level file at base {:08X} refused: {} bytes hold no header",
                  level_file, level_end - level_file);
    RefuseLevelLoad(level_name, "its level file holds no header");
    return;
  }
  const uint32_t snapshot = LoadDataFileOfKind(kSnapshotKind, level_name);
  if (snapshot == 0) {
    VDK_LOG_ERROR(LevelLog(), "no level snapshot: the level is not loaded");
    RefuseLevelLoad(level_name, "it has no snapshot");
    return;
  }
  ReportSnapshotVersion(snapshot);
  const SnapshotLoad load{snapshot, BlockEnd(snapshot), present, previous, mode};
  if (!SnapshotFits(load)) {
    RefuseLevelLoad(level_name, "its snapshot does not fit");
    return;
  }

  if (previous) ClearTransitionStaging();
  StartLoadingAnimation();
  LoaderWords& words = *kLoaderWords;
  words.load_count = words.load_count + 1;
  const int32_t now = static_cast<int32_t>(vdk::kernel::TickCount());
  words.after_ten_seconds = now >= static_cast<int32_t>(words.reference_tick + 10000) ? 1 : 0;
  if (!previous) RestorePersistentStates();
  kPreviousLevelTableWords->word_18 = kLevelTableBlock->word_18;
  kPreviousLevelTableWords->word_00 = kLevelTableBlock->word_00;
  kPreviousLevelTableWords->word_04 = kLevelTableBlock->word_04;
  kLevelGlobals->pending_root_a = 0;
  kLevelGlobals->incoming_root_node = 0;
  kLevelGlobals->pending_root_c = 0;

  engine::game::kSetLoadingControlByte(present ? 1 : 0);
  if (present) ApplyLevelFileHeader(level_file, previous);
  kLevelGlobals->snapshot_body = snapshot + kSnapshotBody;

  engine::memory::SetupChannel2(0x100000);
  engine::memory::kSelectChannelPair1();
  render::core::kSetRenderMemoryChannel(2);
  engine::memory::SetupChannel3(0x480000);
  if (Load32(snapshot + kObjectChannelsWord) != 0) {
    if (mode == 1) {
      engine::memory::SetupChannel6(50000);
      engine::memory::SetupChannel7(102400);
    } else {
      engine::memory::SetupChannel4(50000);
      engine::memory::SetupChannel5(102400);
    }
  }

  const uint32_t sectors = ReplaySnapshot(load);
  // The chain went to +0x600 unless a level file's record went to the spare area.
  if (!present || !previous) CutPlayerRecordChain();
  if (sectors != 0) {
    vdk::guest::StackLocal<vdk::be_u32> cursor;
    *cursor = sectors;
    ParseSectorTables(vdk::GuestPtr<vdk::be_u32>(cursor.address()), load.end, 1, 4);
  }
  LoadLevelSoundBanks(level_name, mode);
  LoadObjectSectorFiles();
  LoadObjectSoundBanks();
  ListLevelResources(engine::game::kLevelSceneRoot->get().address());
  CommitLevelSoundBank();
  ResolveLevelSoundReferences(present ? level_file : 0, snapshot);
  engine::memory::kSelectChannelPair1();
  render::core::kSetRenderMemoryChannel(2);
  // The loading control byte +0, the carry-over flag (not +7, the level file's flag set above).
  if (engine::game::kGetCarryOverFlag() == 0) {
    vdk::guest::At<vdk::be_u32>(kNamedRecordListWord) =
        uint32_t{vdk::guest::At<vdk::be_u32>(kPendingStateWord)};
  }
  SwitchScreenEffectOff();
  ApplyLevelSettingsFile(level_name);
  sound::api::kResetGlobalSoundDatabase();
}
VDK_GUEST_FUNCTION(kLoadLevelDataFile, LoadLevelDataFile);

}  // namespace tavo::resource::level
