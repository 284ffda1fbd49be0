// Texture release by memory channel, the reloads after a channel change, the mip-level counts of
// the listed textures, the quality mode chosen by name and the snapshot buffer.
#include <array>
#include <string_view>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/core/textures/texture_records.h"
#include "render/resources/texture_lookup_api.h"
#include "resource/level/level_records.h"

namespace tavo::render::core {

namespace {

using resource::level::kRenderAllocationChannels;
using resource::level::kRenderAllocationEntries;
using resource::level::kRenderAllocationResources;
using resources::TextureRecord;

bool SecondPassSelected() {
  return kTextureCacheWords->release_pass_select != 0 &&
         kTextureCacheWords->release_pass_suspend == 0;
}

// The GPU-resource code's release passes: the first frees the textures of every listed record
// (or the whole pack), the second only the pack textures of one channel.
void RunReleasePassA() { resources::UnloadLevelTextures(); }
void RunReleasePassB(uint32_t channel) { resources::UnloadLevelTexturePack(channel); }
void RunReleasePassFor(uint32_t channel) {
  if (SecondPassSelected()) {
    RunReleasePassB(channel);
  } else {
    RunReleasePassA();
  }
}
// The reloads: every listed record without a texture from its file (the quality mode is the
// loader's own concern), or the channel's pack.
void ReloadTexturesForMode(uint32_t /*first*/, uint32_t /*mode*/, uint32_t /*argument*/) {
  resources::LoadLevelTextures();
}
void ReloadChannelTexturesForMode(uint32_t channel, uint32_t /*first*/, uint32_t /*mode*/,
                                  uint32_t /*argument*/) {
  resources::LoadLevelTexturePack(channel);
}

// ComputeMipCount for each listed record with a nonzero mip count, of every channel or of one.
template <typename Wanted>
void RecomputeMipCounts(Wanted wanted) {
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const uint32_t channel = kRenderAllocationChannels[static_cast<int32_t>(i)];
    const uint32_t record = kRenderAllocationResources[static_cast<int32_t>(i)];
    if (channel == resources::kFreeAllocationMarker || record == 0 || !wanted(channel)) continue;
    const vdk::GuestPtr<TextureRecord> texture(record);
    if (texture->level_count != 0) ComputeMipCount(texture);
  }
}

// The quality keywords in the order they are tried, each with its mode. The console's keyword
// texts are not known; these name the modes they select (the fifth gives the default mode 6).
struct QualityKeyword {
  std::string_view text;
  uint32_t mode;
};
constexpr uint32_t kDefaultQualityMode = 6;
constexpr std::array<QualityKeyword, 7> kQualityKeywords{{{"mode0", 0},
                                                          {"mode1", 1},
                                                          {"mode2", 2},
                                                          {"mode3", 3},
                                                          {"default", kDefaultQualityMode},
                                                          {"mode4", 4},
                                                          {"mode5", 5}}};

// True when the guest text at address is the keyword, terminator included.
bool TextIs(uint32_t address, std::string_view keyword) {
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (vdk::guest::At<uint8_t>(address + static_cast<uint32_t>(i)) !=
        static_cast<uint8_t>(keyword[i]))
      return false;
  }
  return vdk::guest::At<uint8_t>(address + static_cast<uint32_t>(keyword.size())) == 0;
}

void AllocateSnapshotOfSize(uint32_t size) {
  TextureCacheWords& words = *kTextureCacheWords;
  words.snapshot_size = size;
  if (size != 0) words.snapshot_buffer = engine::memory::kEngineAlloc(size, 1);
}

}  // namespace

void SetTextureQualityByName(uint32_t text) {
  vdk::guest::Enter<"SetTextureQualityByName">();
  uint32_t mode = kDefaultQualityMode;
  if (text != 0) {
    for (const QualityKeyword& keyword : kQualityKeywords) {
      if (TextIs(text, keyword.text)) {
        mode = keyword.mode;
        break;
      }
    }
  }
  kTextureCacheWords->quality_mode = mode;
}

void AllocateTextureSnapshot() {
  vdk::guest::Enter<"AllocateTextureSnapshot">();
  AllocateSnapshotOfSize(resources::CountSnapshotSize());
}

void AllocateTextureSnapshotB() {
  vdk::guest::Enter<"AllocateTextureSnapshotB">();
  AllocateSnapshotOfSize(resources::CountSnapshotSizeB());
}

void FreeTextureSnapshot() {
  vdk::guest::Enter<"FreeTextureSnapshot">();
  if (kTextureCacheWords->snapshot_buffer == 0) return;
  engine::memory::kEngineFree(kTextureCacheWords.Field(&TextureCacheWords::snapshot_buffer), 1);
}

void ReleaseChannelRenderResources(uint32_t channel) {
  vdk::guest::Enter(kReleaseChannelRenderResources);
  kTextureCacheWords->release_busy = 1;
  RunReleasePassFor(channel);
  kTextureCacheWords->release_busy = 0;
  resources::FreeChannelAllocations(channel);
}
VDK_GUEST_FUNCTION(kReleaseChannelRenderResources, ReleaseChannelRenderResources);

// The table entry names no channel: the second pass then drops the current render channel's.
void RunTextureReleasePass() {
  vdk::guest::Enter<"RunTextureReleasePass">();
  RunReleasePassFor(*resources::kCurrentRenderChannel);
}

void ResetAllTextures() {
  vdk::guest::Enter<"ResetAllTextures">();
  RunReleasePassA();
  RecomputeAllMipCounts();
  ReloadTextures(0);
}

void ReloadChannelTextures(uint32_t channel) {
  vdk::guest::Enter(kReloadChannelTextures);
  RunReleasePassFor(channel);
  RecomputeChannelMipCounts(channel);
  ReloadChannelTexturesFor(channel, 0);
}
VDK_GUEST_FUNCTION(kReloadChannelTextures, ReloadChannelTextures);

void RecomputeAllMipCounts() {
  vdk::guest::Enter<"RecomputeAllMipCounts">();
  RecomputeMipCounts([](uint32_t) { return true; });
}

void RecomputeChannelMipCounts(uint32_t channel) {
  vdk::guest::Enter<"RecomputeChannelMipCounts">();
  RecomputeMipCounts([channel](uint32_t c) { return c == channel; });
}

void ReloadTextures(uint32_t argument) {
  vdk::guest::Enter<"ReloadTextures">();
  kTextureCacheWords->load_count = 0;
  ReloadTexturesForMode(0, kTextureCacheWords->quality_mode, argument);
}

void ReloadChannelTexturesFor(uint32_t channel, uint32_t argument) {
  vdk::guest::Enter<"ReloadChannelTexturesFor">();
  kTextureCacheWords->load_count = 0;
  if (!SecondPassSelected()) {
    ReloadTexturesForMode(0, kTextureCacheWords->quality_mode, argument);
  } else {
    ReloadChannelTexturesForMode(channel, 0, kTextureCacheWords->quality_mode, argument);
  }
}

uint32_t GetTextureQualityMode() {
  vdk::guest::Enter<"GetTextureQualityMode">();
  return kTextureCacheWords->quality_mode;
}

}  // namespace tavo::render::core
