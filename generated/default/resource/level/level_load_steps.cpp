// The level load's sound and settings steps: the sound folder and the level's bank lists and
// banks, the sound references of the loaded files, and the level settings file that gives the
// range pair and flags the materials whose first texture it lists. The snapshot's counts and
// addresses and the material table are level data: every walk is bounded by the block it lies in.
#include <cstddef>
#include <cstdint>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "engine/game/boot/boot_routines_records.h"
#include "engine/helpers/helpers_api.h"
#include "engine/transform/lighting/lighting_api.h"
#include "engine/transform/lighting/lighting_records.h"
#include "frontend/movie/movie_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_api.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_records.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_list_api.h"

namespace tavo::resource::level {

namespace {

// Room for a bank or bank-list name formed here.
constexpr uint32_t kNameBytes = 64;
// A material of the level's table: its first stage's texture and flag word; the texture's name.
constexpr uint32_t kMaterialBytes = offsetof(render::geometry::Material, stages) +
                                    sizeof(render::geometry::MaterialStage);
constexpr uint32_t kTextureName = offsetof(render::resources::TextureRecord, name);
constexpr uint32_t kListedTextureFlag = 0x8000;

uint32_t Load32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The end of the loaded block that starts at base (base itself when none does).
uint32_t FileEnd(uint32_t base) {
  const engine::helpers::LoadedBlock held = engine::helpers::FindLoadedBlock(base);
  return held.found && held.offset == 0 ? held.end : base;
}

// Resolves count references from the offsets at list against base; an offset whose word does
// not lie in base's file is skipped with an error.
void ResolveGroup(uint32_t base, uint32_t list, uint32_t count) {
  const uint32_t end = FileEnd(base);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t offset = Load32(list + 4 * k);
    if (uint64_t{offset} + 4 > end - base) {
      VDK_LOG_ERROR(LevelLog(), "sound reference {} at offset {:08X} lies outside its file", k,
                    offset);
      continue;
    }
    ResolveSoundReference(base, offset);
  }
}

// The materials of the level table whose first texture the settings list: bit 0x8000 of their
// first stage's flag word, unless the material test takes them.
void FlagListedMaterials() {
  const LevelTableBlock& table = *kLevelTableBlock;
  const uint32_t array = table.objects;
  uint32_t count = table.object_count;
  if (count > kLevelResourceTableLimit || !Followable(array, 4 * count)) {
    VDK_LOG_ERROR(LevelLog(), "level settings: the material table ({} at {:08X}) is not readable",
                  count, array);
    return;
  }
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t material = Load32(array + 4 * k);
    if (material == 0 || !Followable(material, kMaterialBytes)) continue;
    const vdk::GuestPtr<render::geometry::Material> m(material);
    const uint32_t texture = m->stages[0].texture.get().address();
    if (texture == 0 || !Followable(texture + kTextureName, 1)) continue;
    if (vdk::guest::At<vdk::be_u8>(texture + kTextureName) == 0) continue;
    if (engine::transform::lighting::MaterialFirstStageTest(m) != 0) continue;
    const uint32_t name = texture + kTextureName;
    if (engine::transform::lighting::IsLevelTextureNameListed(name) == 0) continue;
    m->stages[0].stage_flags = m->stages[0].stage_flags | kListedTextureFlag;
  }
}

}  // namespace

std::string LevelName(uint32_t level_name) {
  return vdk::guest::ReadString(level_name, kLevelNameBytes - 1);
}

void ResolveSoundReference(uint32_t base, uint32_t offset) {
  vdk::guest::Enter<"ResolveSoundReference">();
  vdk::guest::At<vdk::be_u32>(base + offset) =
      sound::api::LookupSoundObjectById(Load32(base + offset));
}

void LoadLevelSoundBanks(uint32_t level_name, uint32_t mode) {
  vdk::guest::Enter<"LoadLevelSoundBanks">();
  sound::api::kSetSoundDataPathAndLanguage(engine::game::kSoundDataFolderName);
  vdk::guest::StackFrame frame(kNameBytes);
  const uint32_t name = frame.locals();
  const std::string list =
      std::string(kLevelBankListStem) + kLevelNameSeparator + LevelName(level_name);
  vdk::guest::WriteString(name, list, kNameBytes);
  sound::api::kLoadSoundBankList(name);
  // The numbered bank of this load's alternating level-data set (the mode is 1 or 2).
  vdk::crt::Memcpy(name, kNumberedBankName, kNumberedBankNameBytes);
  vdk::guest::At<vdk::be_u8>(name + kNumberedBankDigit) = static_cast<uint8_t>('0' + mode % 10);
  sound::data::CommitSoundBankList(name);
  sound::api::kLoadSoundBankList(level_name);
}

void CommitLevelSoundBank() {
  vdk::guest::Enter<"CommitLevelSoundBank">();
  vdk::guest::StackFrame frame(kNameBytes);
  vdk::guest::WriteString(frame.locals(), kLevelBankName, kNameBytes);
  sound::data::CommitSoundBankList(frame.locals());
}

void ResolveLevelSoundReferences(uint32_t level_file, uint32_t snapshot) {
  vdk::guest::Enter<"ResolveLevelSoundReferences">();
  LevelGlobals& g = *kLevelGlobals;
  const uint32_t object = sound::api::LookupSoundObjectById(g.sound_id);
  g.sound_object = object;
  g.sound_object_found = object != 0 ? 1 : 0;
  const uint32_t a = g.sound_count_a;
  const uint32_t b = g.sound_count_b;
  const uint32_t list = g.sound_offsets;
  if (a == 0 && b == 0) return;
  const uint64_t bytes = 4 * (uint64_t{a} + b);
  if (bytes > UINT32_MAX || !Followable(list, static_cast<uint32_t>(bytes))) {
    VDK_LOG_ERROR(LevelLog(), "the {} + {} sound reference offsets at {:08X} are not readable", b,
                  a, list);
    return;
  }
  // The first group lies in the level file: none to resolve without one.
  if (level_file != 0) ResolveGroup(level_file, list, b);
  ResolveGroup(snapshot, list + 4 * b, a);
}

void ApplyLevelSettingsFile(uint32_t level_name) {
  vdk::guest::Enter<"ApplyLevelSettingsFile">();
  const std::string level = LevelName(level_name);
  const std::string path =
      vdk::guest::ReadString(frontend::movie::kGetDataPathBuffer(), kPathBufferSize - 1) +
      kLevelSettingsFolder + kLevelNameSeparator + level + kLevelNameSeparator + level +
      kLevelSettingsExtension;
  vdk::guest::StackFrame frame(kPathBufferSize + 32);
  const uint32_t text = frame.locals();
  const uint32_t mode = text + kPathBufferSize;
  const uint32_t format = mode + 8;
  const uint32_t version = format + 8;
  vdk::guest::WriteString(mode, engine::transform::lighting::kSettingsOpenMode, 8);
  vdk::guest::WriteString(format, engine::transform::lighting::kSettingsVersionFormat, 8);
  // A path too long for its buffer names no file the game has.
  uint32_t stream = 0;
  if (path.size() < kPathBufferSize) {
    vdk::guest::WriteString(text, path, kPathBufferSize);
    stream = vdk::files::Fopen(text, mode);
  }
  if (stream == 0) {
    engine::transform::lighting::SetLevelScreenPair(kDefaultRangePair[0], kDefaultRangePair[1]);
    return;
  }
  if (vdk::files::Fscanf(stream, format, {version}) == 1 &&
      Load32(version) == engine::transform::lighting::kSettingsVersion) {
    engine::transform::lighting::LoadLevelRenderSettings(0, stream);
    FlagListedMaterials();
    engine::transform::lighting::FreeLevelTextureNames();
  }
  vdk::files::Fclose(stream);
}

}  // namespace tavo::resource::level
