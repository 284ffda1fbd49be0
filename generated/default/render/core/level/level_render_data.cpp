// The level's render data: its resources built from the level's resource list when the level
// has been loaded (the pools taken from the level's cache files when they are there, the files
// written in the level-data build mode), the materials' special textures flagged, and everything
// released again at the unload.
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>
#include <vdk/guest/strings.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_records.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/level/level_cache_internal.h"
#include "render/core/level/level_records.h"
#include "render/core/screen/screen_pass_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/sprites/sprite_batch_records.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_geometry_release_api.h"
#include "resource/level/level_api.h"

namespace tavo::render::core {

namespace {

using level_cache::CacheFile;
using vdk::guest::At;

constexpr uint32_t kMaterialStages = 4;
constexpr uint8_t kSpecialBlendMode = 9;
constexpr uint32_t kTextureNameLength = sizeof(resources::TextureRecord::name);

// The texts that class a texture by its name: two a class, tested in class order.
constexpr const char* kSpecialNames[3][2] = {{"_envmap", "_chrome"},
                                             {"_glow", "_emissive"},
                                             {"_reflect", "_mirror"}};

// The deleting destructor of a binding's object (its method table's third slot).
inline constexpr vdk::guest::Method<2, void(uint32_t self, uint32_t flags)> kDeleteObject;

// The scene passes' shared buffers (made by the first call, at the device's start-up; each level
// set-up clears their material slot tables again).
void CreateScenePassBuffers() { passes::kCreateImmediateBuffers(); }
// The scene passes' marks of the resources the scene shows: their visibility walk.
void MarkLevelResourcesFromScene(uint32_t node) { passes::kRecordSceneNodeVisibility(node); }
// The scene passes' objects are the ripple surfaces.
void DestroyScenePassObjects() { passes::ripple::kDestroyAllRippleSurfaces(); }

// The materials subsystem's render pool is its index-buffer pools: a channel is their region.
void ResetRenderPoolChannel(uint32_t channel) { resources::ResetIndexBufferRegion(channel); }

// The objects the resource build made for marked parts: the scene passes' and the render
// parameters' mesh emitters, with their list nodes.
void ReleaseLevelObjectLists() {
  DestroyScenePassObjects();
  parameters::DestroyAllMeshEmitters();
}

// The vertex-data pool's and the render pool's channel.
void ResetLevelPoolChannels(uint32_t channel) {
  ResetVertexMemoryChannel(channel);
  ResetRenderPoolChannel(channel);
}

// Frees the block the word names (and clears the word) with the memory phase 0 pushed.
void FreeInPhase0(uint32_t word) {
  engine::game::kPushPhaseForResource(0);
  engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(word), 1);
  engine::game::kPopMemoryPhase();
}

void ReleaseGpuWord(vdk::be_u32& word) {
  if (word == 0) return;
  vdk::graphics::Release(word);
  word = 0;
}

// Releases the render binding a kind-1 attachment's slot holds, by its kind; the slot is cleared.
void ReleaseBinding(uint32_t slot) {
  const uint32_t address = At<vdk::be_u32>(slot);
  RenderBinding& binding = At<RenderBinding>(address);
  switch (binding.kind) {
    case kBindingBuffers: {
      ReleaseGpuWord(binding.second_gpu);
      ReleaseGpuWord(binding.first_gpu);
      const uint32_t block = binding.gpu_block;
      if (block != 0 && At<vdk::be_u32>(block) != 0) {
        ReleaseGpuWord(At<vdk::be_u32>(block));
        engine::memory::kEngineFree(
            vdk::GuestPtr<vdk::be_u32>(address + offsetof(RenderBinding, gpu_block)), 0);
      }
      engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(slot), 0);
      break;
    }
    case kBindingObject:
      if (binding.object != 0) {
        kDeleteObject(binding.object, 1);
        binding.object = 0;
      }
      if (binding.object_block != 0) {
        resources::FreeResourceBlock(binding.object_block);
        binding.object_block = 0;
      }
      resources::FreeResourceBlock(address);
      break;
    case kBindingShared:
      break;
    default:
      vdk::guest::Trap(vdk::trap::kDebugBreak);
      break;
  }
  At<vdk::be_u32>(slot) = 0;
}

// Every kind-1 attachment of the resource that holds a binding gives it up.
void ReleaseResourceBindings(uint32_t resource) {
  const RenderResource& r = At<RenderResource>(resource);
  const int16_t count = r.attachment_count;
  for (int16_t j = 0; j < count; ++j) {
    if (At<vdk::be_s16>(r.kinds + 2u * static_cast<uint32_t>(j)) != kAttachmentKindMaterial)
      continue;
    const uint32_t entry = At<vdk::be_u32>(r.entries + 4u * static_cast<uint32_t>(j));
    if (entry == 0) continue;
    const uint32_t slot = entry + offsetof(MaterialAttachment, binding);
    if (At<vdk::be_u32>(slot) != 0) ReleaseBinding(slot);
  }
}

vdk::LogCategoryId RenderDataLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("render");
  return id;
}

// The level's resources come from its files: an entry that is 0 or names no resource record in
// memory is skipped before anything reads it (one line per level names how many and the first).
void BuildListedResources() {
  const LevelResourceWords& level = *kLevelResources;
  if (level.keys == 0 || level.words == 0) return;
  const uint32_t count = level_cache::WalkedResourceCount();
  uint32_t skipped = 0;
  uint32_t first_skipped = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t resource = At<vdk::be_u32>(level.keys + 4 * i);
    if (!vdk::guest::Holds<RenderResource>(resource)) {
      if (skipped++ == 0) first_skipped = i;
      continue;
    }
    const uint32_t data = At<vdk::be_u32>(level.words + 4 * i);
    const uint32_t mark = At<vdk::be_u32>(level.visibility + 4 * i);
    const bool phase2 = engine::game::kGetLoadingControlByte() != 0 && level.bytes != 0 &&
                        At<vdk::be_u8>(level.bytes + i) != 0;
    if (phase2) engine::game::kEnterMemoryPhase2();
    uint32_t restored = 0;
    if (mark != 0) {
      restored = IsVertexChannelRestored(1);
      SetVertexChannelRestored(0, 1);
    }
    resources::kBuildRenderResourcesFromList(resource, data);
    if (mark != 0) SetVertexChannelRestored(restored, 1);
    MarkSpecialTextureStages(resource);
    if (phase2) engine::game::kEnterMemoryPhase1();
  }
  if (skipped != 0) {
    VDK_LOG_ERROR(RenderDataLog(),
                  "level resources: {} of {} entries name no resource in memory and are not "
                  "built, the first entry {} ({:08X})",
                  skipped, count, first_skipped, uint32_t{At<vdk::be_u32>(level.keys + 4 * first_skipped)});
  }
}

}  // namespace

void SetUpLevelRenderData() {
  vdk::guest::Enter(kSetUpLevelRenderData);
  BindSceneAttachments(*engine::objects::kWorldRootNode);
  BindListedAttachments(*engine::objects::kModelListFirst);
  CreateScenePassBuffers();
  geometry::ResetMaterialClock();

  LevelResourceWords& level = *kLevelResources;
  // An empty list has nothing to mark: no block (the engine allocator takes 0 bytes for a fatal
  // error, and a level whose loader listed no resources would end the game).
  if (level.visibility == 0 && level_cache::WalkedResourceCount() != 0) {
    const uint32_t bytes = 4 * level_cache::WalkedResourceCount();
    engine::game::kPushPhaseForResource(0);
    level.visibility = engine::memory::kEngineAlloc(bytes, 1);
    if (level.visibility != 0) vdk::crt::Memset(level.visibility, 0, bytes);
    engine::game::kPopMemoryPhase();
  }

  if (level_cache::PoolImagesPresent()) {
    level_cache::LoadPoolImages();
    SetVertexChannelRestored(1, 1);
    if (const auto marks = level_cache::CachePath(CacheFile::kMarks)) level_cache::LoadMarks(*marks);
  } else {
    SetVertexChannelRestored(0, 1);
  }

  if (level.visibility != 0) BuildListedResources();

  if (*kLevelDataBuildMode != 0) level_cache::SavePoolImages();
  SetVertexChannelRestored(0, 1);
}
VDK_GUEST_FUNCTION(kSetUpLevelRenderData, SetUpLevelRenderData);

void TearDownLevelRenderData() {
  vdk::guest::Enter(kTearDownLevelRenderData);
  if (*kLevelDataBuildMode != 0) {
    const auto marks = level_cache::CachePath(CacheFile::kMarks);
    if (marks && !level_cache::FileOpens(*marks)) {
      MarkLevelResourcesFromScene(*engine::objects::kWorldRootNode);
      level_cache::SaveMarks(*marks);
    }
  }
  UnbindSceneAttachments(*engine::objects::kWorldRootNode);
  UnbindListedAttachments(*engine::objects::kModelListFirst);
  const uint32_t device = *kRenderDevice;
  if (device != 0) {  // without a device nothing is bound
    vdk::graphics::SetStreamSource(device, 0, 0, 0, 0, 0);
    vdk::graphics::SetIndices(device, 0);
  }
  ResetLevelPoolChannels(1);
  kScreenDropWords->spawn_enable = 0;
  FreeInPhase0(kLevelResourceMarks.address());

  const LevelResourceWords& level = *kLevelResources;
  const uint32_t count = level.keys == 0 ? 0 : level_cache::WalkedResourceCount();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t resource = At<vdk::be_u32>(level.keys + 4 * i);
    if (resource != 0) ReleaseResourceBindings(resource);
  }
  // The effect batch's private material is let go (not freed: the next batch makes a new one).
  vdk::be_u32& batch_material = geometry::kSpriteBatchWords->material;
  if (batch_material != 0) {
    RendererNoOp();
    batch_material = 0;
  }
  ReleaseLevelObjectLists();
}
VDK_GUEST_FUNCTION(kTearDownLevelRenderData, TearDownLevelRenderData);

void ReleaseFlaggedLevelAttachments() {
  vdk::guest::Enter(kReleaseFlaggedLevelAttachments);
  for (const uint32_t resource : resource::level::FlaggedLevelResources())
    resources::ReleaseKind1Attachments(resource);
  ResetLevelPoolChannels(engine::game::kGetAltChannelMode() + 1);
}
VDK_GUEST_FUNCTION(kReleaseFlaggedLevelAttachments, ReleaseFlaggedLevelAttachments);

uint32_t ClassifyTextureName(uint32_t texture) {
  vdk::guest::Enter<"ClassifyTextureName">();
  const std::string name = vdk::guest::ReadString(
      texture + offsetof(resources::TextureRecord, name), kTextureNameLength);
  if (name.empty()) return 0;
  for (uint32_t c = 0; c < 3; ++c) {
    for (const char* text : kSpecialNames[c]) {
      if (name.find(text) != std::string::npos) return c + 1;
    }
  }
  return 0;
}

void MarkSpecialTextureStages(uint32_t resource) {
  vdk::guest::Enter<"MarkSpecialTextureStages">();
  if (!vdk::guest::Holds<RenderResource>(resource)) return;
  RenderResource& r = At<RenderResource>(resource);
  const int16_t count = r.attachment_count;
  for (int16_t j = 0; j < count; ++j) {
    // Level data: the arrays, the attachment, its material and textures are read only where
    // they lie in memory.
    const uint32_t kind = r.kinds + 2u * static_cast<uint32_t>(j);
    const uint32_t slot = r.entries + 4u * static_cast<uint32_t>(j);
    if (!vdk::guest::Holds<vdk::be_s16>(kind) || !vdk::guest::Holds<vdk::be_u32>(slot)) return;
    if (At<vdk::be_s16>(kind) != kAttachmentKindMaterial) continue;
    const uint32_t entry = At<vdk::be_u32>(slot);
    const uint32_t material =
        vdk::guest::Holds<vdk::be_u32>(entry) ? static_cast<uint32_t>(At<vdk::be_u32>(entry)) : 0;
    if (!vdk::guest::Holds<geometry::Material>(material)) continue;
    bool classified = false;
    for (uint32_t s = 0; s < kMaterialStages; ++s) {
      geometry::MaterialStage& stage = At<geometry::MaterialStage>(
          material + offsetof(geometry::Material, stages) + sizeof(geometry::MaterialStage) * s);
      const uint32_t texture = stage.texture.get().address();
      if (!vdk::guest::Holds<resources::TextureRecord>(texture)) continue;
      switch (ClassifyTextureName(texture)) {
        case 1:
          r.special_flags |= kSpecialTextureClass1;
          stage.blend_mode = kSpecialBlendMode;
          classified = true;
          break;
        case 3:
          r.special_flags |= kSpecialTextureClass3;
          stage.blend_mode = kSpecialBlendMode;
          classified = true;
          break;
        case 2:
          r.special_flags |= kSpecialTextureClass2;
          classified = true;
          break;
        default:
          break;
      }
    }
    if (classified) return;
  }
}

uint8_t GetLevelResourceFlag(uint32_t resource) {
  vdk::guest::Enter<"GetLevelResourceFlag">();
  const LevelResourceWords& level = *kLevelResources;
  if (level.keys == 0 || level.bytes == 0) return 0;
  const uint32_t count = level_cache::WalkedResourceCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (At<vdk::be_u32>(level.keys + 4 * i) == resource) return At<vdk::be_u8>(level.bytes + i);
  }
  return 0;
}

}  // namespace tavo::render::core
