// The yes/no queries that choose how a mesh part is drawn: its render mesh level, whether a
// mesh's kind-13 entry is honoured, and whether the current level is treated specially.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/scene/scene_records.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/part_geometry_records.h"
#include "render/resources/render_mesh_api.h"

namespace tavo::render::resources {

namespace {

using vdk::guest::At;

// The stages of the part's material; null for a part without one (it has no stage to match).
const geometry::MaterialStage* StagesOf(uint32_t part) {
  const uint32_t material = At<MeshPart>(part).material;
  if (material == 0) return nullptr;
  return At<geometry::Material>(material).stages;
}

// The texture's name holds the fragment (no texture and a zero fragment word match nothing).
bool NameContains(uint32_t texture, uint32_t fragment) {
  // Both words are tested before the search because the name's offset is added to the texture
  // address: a null texture would otherwise become a small nonzero address and be searched as
  // text.
  if (texture == 0 || fragment == 0) return false;
  return vdk::crt::Strstr(texture + offsetof(TextureRecord, name), fragment) != 0;
}

// Tested against behaviour_flags in NeedsRenderMesh7.
constexpr uint32_t kObjectGroundEffectWanted = 0x100;
constexpr uint8_t kStageModeGenerated = 4;
constexpr uint8_t kBlendModeThree = 3;

}  // namespace

// Only stage 0 counts here; a marked texture on a later stage is not looked at. The object and
// mesh arguments are ignored, and a part without a material answers 0.
uint32_t IsStage0TextureMarked(uint32_t, uint32_t, uint32_t part) {
  vdk::guest::Enter<"IsStage0TextureMarked">();
  const geometry::MaterialStage* stages = StagesOf(part);
  if (stages == nullptr) return 0;
  const uint32_t texture = vdk::GuestPtr<TextureRecord>(stages[0].texture).address();
  return NameContains(texture, kMeshQueryFragments->stage0_marker) ? 1 : 0;
}

uint32_t HasKind13AttachmentEnabled(uint32_t, uint32_t mesh) {
  vdk::guest::Enter<"HasKind13AttachmentEnabled">();
  // Both conditions must hold: a mesh that has the entry still answers 0 while mesh_switch_1 is
  // zero.
  if (core::GetAttachmentOfKind13(mesh) == 0) return 0;
  return kPartBuildGlobals->mesh_switch_1 != 0 ? 1 : 0;
}

uint32_t HasMorphChannels(uint32_t object, uint32_t mesh, uint32_t) {
  vdk::guest::Enter<"HasMorphChannels">();
  // The switch and the object are tested first, so no morph targets are looked up while the
  // feature is off or when there is no object to ask.
  if (kRenderMeshSwitches->mesh_switch_31 == 0 || object == 0) return 0;
  return engine::scene::MorphChannelTargets(object, mesh, 1).empty() ? 0 : 1;
}

uint32_t NeedsRenderMesh7(uint32_t object, uint32_t, uint32_t part) {
  vdk::guest::Enter<"NeedsRenderMesh7">();
  if (kRenderMeshSwitches->mesh_switch_7 == 0 || object == 0) return 0;
  // An object without a game object, settings or model state asks for nothing.
  const uint32_t instance = At<engine::scene::SceneNode>(object).owner;
  // The owner address is used as a GameObject right below, so a node without one has to leave
  // here.
  if (instance == 0) return 0;
  const engine::objects::GameObject& game_object = At<engine::objects::GameObject>(instance);
  const uint32_t settings = game_object.descriptor;
  const uint32_t model = game_object.animation;
  const uint32_t flags =
      settings != 0 ? At<engine::objects::DescriptorComponent>(settings).behaviour_flags : 0u;
  // The count is cut to 16 bits and read as signed, so a stored 0xFFFF becomes -1 and fails the
  // test for 2 or more. A missing model counts as 0.
  const int16_t model_count =
      model != 0 ? static_cast<int16_t>(static_cast<uint16_t>(
                       At<engine::objects::AnimationComponent>(model).half_ec))
                 : int16_t{0};
  // Either reason is enough: the flag with a count of 0, or a count of 2 without the flag. The
  // texture names below can only withdraw this answer, never grant it.
  bool wanted = (flags & kObjectGroundEffectWanted) != 0 || model_count >= 2;
  const geometry::MaterialStage* stages = StagesOf(part);
  // Without a material there are no texture names to object, so the answer stands as it is.
  if (stages == nullptr) return wanted ? 1 : 0;
  // Every fragment is tried against stages 0 and 1 only. The first match clears wanted, and the
  // wanted test then skips the remaining name searches, so one match in either stage is final.
  for (const vdk::be_u32& fragment : kMeshQueryFragments->render_mesh_7) {
    for (uint32_t s = 0; s < 2; ++s) {
      const uint32_t texture = vdk::GuestPtr<TextureRecord>(stages[s].texture).address();
      if (texture != 0 && wanted && NameContains(texture, fragment)) wanted = false;
    }
  }
  return wanted ? 1 : 0;
}

uint32_t AnyStageModeIs4(uint32_t, uint32_t, uint32_t part) {
  vdk::guest::Enter<"AnyStageModeIs4">();
  const geometry::MaterialStage* stages = StagesOf(part);
  if (stages == nullptr) return 0;
  // Unlike the texture queries, this looks at all of the material's stages and stops at the first
  // match.
  for (uint32_t s = 0; s < geometry::kMaterialStageCount; ++s) {
    if (stages[s].stage_option == kStageModeGenerated) return 1;
  }
  return 0;
}

uint32_t AnyStageBlendModeIs3(uint32_t, uint32_t, uint32_t part) {
  vdk::guest::Enter<"AnyStageBlendModeIs3">();
  const geometry::MaterialStage* stages = StagesOf(part);
  if (stages == nullptr) return 0;
  // The same scan as AnyStageModeIs4, but over blend_mode; the two fields are independent, so a
  // part can answer 1 to both.
  for (uint32_t s = 0; s < geometry::kMaterialStageCount; ++s) {
    if (stages[s].blend_mode == kBlendModeThree) return 1;
  }
  return 0;
}

uint32_t RendererLevelName() {
  vdk::guest::Enter<"RendererLevelName">();
  return engine::game::kGetCurrentLevelName();
}

void EmptyRendererHookA() { vdk::guest::Enter<"EmptyRendererHookA">(); }
void EmptyRendererHookB() { vdk::guest::Enter<"EmptyRendererHookB">(); }

}  // namespace tavo::render::resources
