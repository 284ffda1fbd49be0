// Material creation, the stage reset and the copy of a material.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;

// The default colours' components (constants of the game image whose values are ours).
constexpr float kMaterialColourDefaultA = 1.0f;
constexpr float kMaterialColourDefaultB = 1.0f;

}  // namespace

void CreateMaterial(uint32_t out) {
  vdk::guest::Enter(kCreateMaterial);
  const uint32_t address = engine::memory::kEngineAlloc(sizeof(Material), 0);
  vdk::guest::At<vdk::be_u32>(out) = address;
  // The allocator reports a failure itself; there is no record to fill.
  if (address == 0) return;
  Material& m = *MaterialPtr(address);
  const float zero = *image::kZero;
  m.colour_a[0] = zero;
  m.colour_a[1] = kMaterialColourDefaultA;
  m.colour_a[2] = kMaterialColourDefaultA;
  m.colour_a[3] = 0.0f;
  for (uint32_t k = 0; k < 3; ++k)
    m.colour_b[k] = kMaterialColourDefaultB;
  m.colour_b[3] = 0.0f;
  m.render_flags = 0xFFFFFFFFu;
  m.change_counter = 0;
  m.reserved_96 = 0;
  m.frame_list = vdk::GuestPtr<MaterialFrame>(0);
  m.current_frame = vdk::GuestPtr<MaterialFrame>(0);
  m.frame_count = 0;
  m.frame_time = kMaterialClock->time;
  m.last_update_tick = kMaterialClock->ticks;
  kClearMaterialFlag1(address);
  SetMaterialFlag2(address, 1);
  ResetMaterialStages(address);
}
VDK_GUEST_FUNCTION(kCreateMaterial, CreateMaterial);

void ResetMaterialStages(uint32_t material) {
  vdk::guest::Enter(kResetMaterialStages);
  const float one = *image::kOne;
  for (MaterialStage& stage : MaterialPtr(material)->stages) {
    std::memset(&stage, 0, sizeof stage);
    stage.blend_mode = kStageNotApplied;
    stage.rot_step_cos = one;
    stage.rot_double_step_cos = one;
    stage.rot_cos = one;
    stage.u_scale = one;
    stage.v_scale = one;
  }
}
VDK_GUEST_FUNCTION(kResetMaterialStages, ResetMaterialStages);

// The copy shares the source's frames. Its colours go through the setters (the change counter ends
// two above the source's), its first stage takes the source's texture through SetMaterialTexture
// (recomputing that stage's blend mode), and the render flags are copied last.
void CloneMaterial(uint32_t out, uint32_t source) {
  vdk::guest::Enter(kCopyMaterial);
  CreateMaterial(out);
  const uint32_t copy = vdk::guest::At<vdk::be_u32>(out);
  if (copy == 0) return;
  *MaterialPtr(copy) = *MaterialPtr(source);
  const Material& from = *MaterialPtr(source);
  SetMaterialColor(copy, MaterialPtr(source).Field(&Material::colour_a).address());
  SetMaterialColor2(copy, MaterialPtr(source).Field(&Material::colour_b).address());
  SetMaterialTexture(copy, from.stages[0].texture.get().address());
  MaterialPtr(copy)->render_flags = from.render_flags.get();
}
VDK_GUEST_FUNCTION(kCopyMaterial, CloneMaterial);

}  // namespace tavo::render::geometry
