// A level's textures: the recorded texture records given their GPU textures from the level's
// texture pack or one file each, and those textures freed again, of every channel but 0 or of the
// pack's channel.
#include <cstdint>
#include <string>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_files.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/textures/texture_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/textures/texture_pack_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_records.h"
#include "render/resources/texture_lookup_api.h"

namespace tavo::render::resources {

namespace {

// The image's path texts. A texture file's path is the texture directory and the record's name.
constexpr std::string_view kSourceFolderFragment = "\\tga\\";
constexpr std::string_view kDdsFolderFragment = "\\dds\\";
static_assert(kSourceFolderFragment.size() == 5 && kDdsFolderFragment.size() == 5);
constexpr std::string_view kLevelPackFolderName = "\\texpacks";
constexpr std::string_view kVariantPackFolderName = "\\varpacks";
constexpr std::string_view kPathSeparatorText = "\\";
constexpr std::string_view kVariantPackBaseName = "variant";
constexpr std::string_view kTexturePackExtension = geometry::kPackDataSuffix;
constexpr std::string_view kDefaultTexturePackBase = "default";
constexpr std::string_view kPackOpenMode = "rb";
constexpr std::string_view kTextureFileFailed = "texture file not loaded";
constexpr uint32_t kTextureProblemFileFailed = 5;

// The longest text read from the game path, the level name and the texture directory, and the
// longest path handed on (a longer one opens nothing).
constexpr uint32_t kPartReadLimit = 260;
constexpr uint32_t kPathCapacity = 1024;

constexpr uint32_t kSamplersUnbound = 4;
constexpr uint32_t kSamplerDirtyBit = 0x80000000;

bool PackSelected() {
  const core::TextureCacheWords& words = *core::kTextureCacheWords;
  return words.release_pass_select != 0 && words.release_pass_suspend == 0;
}

std::string ReadText(uint32_t address) {
  return address == 0 ? std::string() : vdk::guest::ReadString(address, kPartReadLimit);
}

std::string DataPath() {
  return ReadText(frontend::movie::kGetDataPathBuffer());
}

std::string DefaultPackName() {
  return std::string(kDefaultTexturePackBase) + std::string(kTexturePackExtension);
}

// Runs use(guest path) with the path on the guest stack, when it fits; false when it does not.
template <typename Use>
bool WithGuestPath(const std::string& path, Use use) {
  if (path.size() >= kPathCapacity) return false;
  vdk::guest::StackFrame frame(kPathCapacity + 16);
  const uint32_t text = frame.locals();
  const uint32_t mode = text + kPathCapacity;
  vdk::guest::WriteString(text, path, kPathCapacity);
  vdk::guest::WriteString(mode, kPackOpenMode, 16);
  return use(text, mode);
}

// Whether the pack file opens (it is closed again at once); then loaded(path) is run on it and
// the pack is marked loaded.
template <typename Loaded>
bool OpenPack(const std::string& path, Loaded loaded) {
  return WithGuestPath(path, [&](uint32_t text, uint32_t mode) {
    const uint32_t stream = vdk::files::Fopen(text, mode);
    if (stream == 0) return false;
    vdk::files::Fclose(stream);
    kLevelTextureWords->texture_pack_loaded = 1;
    loaded(text);
    return true;
  });
}

std::string LevelPackPath() {
  std::string path = DataPath() + std::string(kLevelPackFolderName) + std::string(kPathSeparatorText);
  const std::string level = ReadText(engine::game::kGetCurrentLevelName());
  if (level.empty()) return path + DefaultPackName();
  return path + level + std::string(kPathSeparatorText) + level + std::string(kTexturePackExtension);
}

bool SharesVariantBase(uint32_t variant) {
  return variant >= 4 && variant <= 7;
}

std::string VariantPackFolder() {
  return DataPath() + std::string(kVariantPackFolderName) + std::string(kPathSeparatorText);
}

// The path of a variant's pack under the level's folder: the shared base name for variants 4 to
// 7, the level name for the others.
std::string VariantPackFile(const std::string& level, uint32_t variant, bool base_name) {
  return level + std::string(kPathSeparatorText) +
         (base_name ? std::string(kVariantPackBaseName) : level) + std::to_string(variant) +
         std::string(kTexturePackExtension);
}

// Before a load: a record named under the source folder is read from the DDS folder instead,
// typed as a DDS file. The fragment is searched from the name's second character.
void RedirectSourceFolder(TexturePtr record) {
  const uint32_t name = record.Field(&TextureRecord::name).address();
  const std::string text = vdk::guest::ReadString(name, kTextureNameBytes - 1);
  if (text.empty()) return;
  const size_t found = text.find(kSourceFolderFragment, 1);
  if (found == std::string::npos) return;
  for (size_t i = 0; i < kDdsFolderFragment.size(); ++i)
    vdk::guest::At<uint8_t>(name + static_cast<uint32_t>(found + i)) =
        static_cast<uint8_t>(kDdsFolderFragment[i]);
  record->flags = (record->flags & ~(kTextureFlagImageFile | kTextureFlagDds)) | kTextureFlagDds;
}

void LoadTextureFile(TexturePtr record, const std::string& directory) {
  record->height = record->full_height;
  record->width = record->full_width;
  RedirectSourceFolder(record);
  core::kTextureCacheWords->load_count += 1;
  if ((record->flags & kTextureFlagSquareRamp) != 0) {
    record->height = 1;
    record->full_height = 1;
  }
  const std::string path =
      directory + vdk::guest::ReadString(record.Field(&TextureRecord::name).address(),
                                         kTextureNameBytes - 1);
  core::ComputeMipCount(record);
  uint32_t result = 1;
  WithGuestPath(path, [&](uint32_t text, uint32_t) {
    result = vdk::graphics::CreateTextureFromFile(
        *core::kRenderDevice, text, record.Field(&TextureRecord::texture).address());
    return true;
  });
  if (result == 0) {
    record->loaded = 1;
  } else {
    ReportTextureProblem(record, kTextureProblemFileFailed, kTextureFileFailed);
  }
}

// Steps 1 and 2 of both unloads: nothing outside a channel release unless packs are selected;
// the textures bound to samplers 0 to 3 unbound. False when the unload does not run.
bool BeginUnload() {
  if (!PackSelected() && core::kTextureCacheWords->release_busy == 0) return false;
  const uint32_t device = *core::kRenderDevice;
  if (device == 0) return true;
  for (uint32_t s = 0; s < kSamplersUnbound; ++s) {
    vdk::be_u32& bound = geometry::kSamplerStateCache[static_cast<int32_t>(s)].texture;
    if (bound == 0) continue;
    vdk::graphics::SetTexture(device, s, 0, kSamplerDirtyBit >> s);
    bound = 0;
  }
  return true;
}

}  // namespace

void LoadLevelTextures() {
  vdk::guest::Enter<"LoadLevelTextures">();
  if (PackSelected() &&
      OpenPack(LevelPackPath(), [](uint32_t path) { geometry::LoadTexturePack(path, 1); }))
    return;
  kLevelTextureWords->texture_pack_loaded = 0;
  const std::string directory = ReadText(passes::kGetRenderScratchBuffer());
  const RenderAllocationList& list = *kRenderAllocationList;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const uint32_t channel = list.channels[i];
    const uint32_t record = list.resources[i];
    if (channel == kFreeAllocationMarker || record == 0) continue;
    const TexturePtr texture(record);
    if (texture->loaded != 0) continue;
    LoadTextureFile(texture, directory);
  }
}

void LoadLevelTexturePack(uint32_t variant_argument) {
  vdk::guest::Enter<"LoadLevelTexturePack">();
  const uint32_t variant = variant_argument & 0xFF;
  const std::string level = ReadText(engine::game::kGetCurrentLevelName());
  const std::string path = VariantPackFolder() +
                           (level.empty() ? DefaultPackName()
                                          : VariantPackFile(level, variant, SharesVariantBase(variant)));
  const auto load = [variant](uint32_t text) { geometry::LoadTexturePackForChannel(text, variant); };
  if (OpenPack(path, load)) return;
  // Variants 4 and 6, and 5 and 7, share their packs: the partner's is taken, for the variant
  // asked for.
  if (SharesVariantBase(variant) &&
      OpenPack(VariantPackFolder() + VariantPackFile(level, variant ^ 2, true), load))
    return;
  kLevelTextureWords->texture_pack_loaded = 0;
}

void UnloadLevelTextures() {
  vdk::guest::Enter<"UnloadLevelTextures">();
  if (!BeginUnload()) return;
  if (kLevelTextureWords->texture_pack_loaded == 1) {
    geometry::DropAllResourceGpuObjects();
    return;
  }
  const RenderAllocationList& list = *kRenderAllocationList;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const uint32_t channel = list.channels[i];
    const uint32_t record = list.resources[i];
    if (channel == kFreeAllocationMarker || record == 0 || channel == 0) continue;
    const TexturePtr texture(record);
    if (texture->loaded == 0 || texture->texture == 0) continue;
    vdk::graphics::Release(texture->texture);
    texture->texture = 0;
    texture->loaded = 0;
  }
}

void UnloadLevelTexturePack(uint32_t channel) {
  vdk::guest::Enter<"UnloadLevelTexturePack">();
  if (!BeginUnload()) return;
  if (kLevelTextureWords->texture_pack_loaded == 1)
    geometry::DropChannelResourceGpuObjects(channel & 0xFF);
}

}  // namespace tavo::render::resources
