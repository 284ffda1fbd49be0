// Giving a level's data back: one of the two alternating level-data blocks with its memory
// channel pair and numbered sound bank, the snapshot with the level's memory channels, and the
// game data at the end of a level.
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_records.h"
#include "render/core/core_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level {

namespace {

// The fields of a persistent object's record the snapshot's release clears.
inline constexpr uint32_t kPersistentWord = 124;
inline constexpr uint32_t kPersistentHalf = 128;

}  // namespace

void ReleaseLevelData() {
  vdk::guest::Enter(kReleaseLevelData);
  vdk::guest::StackFrame frame(16);
  const uint32_t name = frame.locals();
  vdk::crt::Memcpy(name, kNumberedBankName, kNumberedBankNameBytes);
  uint32_t number = engine::game::kGetAltChannelMode();
  if (engine::game::kGetLoadingFrameByte() != 0) number = number == 1 ? 2 : 1;
  uint32_t slot = 3;
  if (number == 2) {
    render::core::kReleaseChannelRenderResources(4);
    engine::memory::ReleaseChannelPair2();
    slot = 2;
  } else {
    render::core::kReleaseChannelRenderResources(6);
    engine::memory::ReleaseChannelPair3();
  }
  vdk::guest::At<vdk::be_u8>(name + kNumberedBankDigit) = static_cast<uint8_t>('0' + number);
  sound::api::kUnloadSoundBank(name);
  engine::helpers::ReleaseBlockSlot(slot);
  render::scene_driver::ReleaseGroundQuads(*engine::game::kGaugeViewGroup);
}
VDK_GUEST_FUNCTION(kReleaseLevelData, ReleaseLevelData);

void ReleaseLevelLoaderState() {
  vdk::guest::Enter(kReleaseLevelLoaderState);
  // The bank the level load committed the level's sounds to.
  {
    vdk::guest::StackFrame frame(sizeof(kLevelBankName));
    vdk::guest::WriteString(frame.locals(), kLevelBankName, sizeof(kLevelBankName));
    sound::api::kUnloadSoundBank(frame.locals());
  }
  engine::memory::ReleaseChannelPair1();
  engine::helpers::ReleaseBlockSlot(kSnapshotKind);
  const auto& table = *engine::objects::kPersistentObjectTable;
  for (uint32_t i = 0; i < table.count && i < engine::objects::kPersistentObjectSlots; ++i) {
    const uint32_t object = table.objects[i];
    if (!Followable(object, 4)) continue;
    const uint32_t record = vdk::guest::At<vdk::be_u32>(object);
    if (!Followable(record + kPersistentWord, 6)) continue;
    vdk::guest::At<vdk::be_u32>(record + kPersistentWord) = 0;
    vdk::guest::At<vdk::be_u16>(record + kPersistentHalf) = 0;
  }
}
VDK_GUEST_FUNCTION(kReleaseLevelLoaderState, ReleaseLevelLoaderState);

void UnloadGlobalData() {
  vdk::guest::Enter(kUnloadGlobalData);
  engine::helpers::ReleaseBlockSlot(kGameDataKind);
  // The next level name becomes the current one (a 30-byte field; its zero kept in it).
  for (uint32_t i = 0; i < kLevelNameBytes; ++i) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(kNextLevelName + i);
    vdk::guest::At<vdk::be_u8>(engine::game::EngineStateFieldAddress(
                                   offsetof(engine::game::EngineStateBlock, current_level_name)) +
                               i) = c;
    if (c == 0) break;
  }
  if (*kPersistentStateArray != 0) engine::memory::kEngineFree(kPersistentStateArray, 1);
}
VDK_GUEST_FUNCTION(kUnloadGlobalData, UnloadGlobalData);

uint32_t GetDescriptorWord8(uint32_t descriptor) {
  vdk::guest::Enter<"GetDescriptorWord8">();
  return vdk::guest::At<vdk::be_u32>(descriptor + 8);
}

void SetDescriptorWord48(uint32_t descriptor, uint32_t value) {
  vdk::guest::Enter<"SetDescriptorWord48">();
  vdk::guest::At<vdk::be_u32>(descriptor + 48) = value;
}

uint8_t GetDescriptorFlags(uint32_t descriptor) {
  vdk::guest::Enter<"GetDescriptorFlags">();
  return vdk::guest::At<vdk::be_u8>(descriptor + 57);
}

}  // namespace tavo::resource::level
