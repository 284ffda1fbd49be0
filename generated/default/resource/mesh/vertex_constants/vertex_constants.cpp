// The vertex-shader constant uploads before a draw: the viewport registers, the stage texture
// rows, and the family of transform uploads (view x projection, optionally under a world
// matrix, with one to four stages, the lit, environment and default-stage variants).
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/helper_math.h>

#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "render/context/context_records.h"
#include "render/context/draw_list_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/cameras/view_matrices_records.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "resource/mesh/skinning/skinning_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_records.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
namespace core = render::core;
using engine::transform::Matrix4;
using engine::transform::Vector4;

// The stage mode whose coordinates the shader maps itself: the stage loads no texture row.
constexpr uint8_t kMappedStageMode = 4;
// The light kind the lit upload loads.
constexpr uint16_t kUploadedLightKind = 8;

uint32_t Device() {
  return *core::kRenderDevice;
}

g::DeviceRecord& DeviceShadow() {
  return vdk::guest::At<g::DeviceRecord>(Device());
}

// One register of the device's constant shadow, its group marked pending.
void WriteShadowRegister(uint32_t shader_register, float x, float y, float z, float w) {
  g::DeviceRecord& device = DeviceShadow();
  vdk::be_f32* v = device.vertex_constants[shader_register].v;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
  device.vertex_constant_pending =
      device.vertex_constant_pending | g::PendingBit(g::ConstantGroupOf(shader_register));
}

core::RenderContext& Context() {
  return *core::kRenderContextPointer->get();
}

uint32_t CurrentMaterial() {
  return Context().draw_material;
}

uint32_t ObjectMatrix() {
  return Context().object_transform.get().address() +
         offsetof(engine::transform::Transform, matrix);
}

g::MatrixPtr MatrixAt(uint32_t address) {
  return g::MatrixPtr(address);
}

// c37/c38, then c0..c3 = transpose(world x view x projection), world 0 for none.
void UploadCombinedTransform(uint32_t world) {
  UploadViewportConstants();
  vdk::guest::StackLocal<g::MatrixRecord> product;
  const g::MatrixPtr m = product.ptr();
  g::MatrixMultiply(m, MatrixAt(core::kViewMatrix.address()),
                    MatrixAt(core::kProjectionMatrix.address()));
  if (world != 0) g::MatrixMultiply(m, MatrixAt(world), m);
  g::MatrixTranspose(m, m);
  g::SetVertexShaderConstantF(Device(), kTransformRegister, m.address(), 4);
}

// Stages 0 to count - 1 of the current material, each made current before its row is loaded. A
// draw with no current material (an effect given none) has no stages: no row is loaded and the
// current stage stays as it was, where the stages were read from low memory.
void PrepareStages(uint32_t count) {
  if (CurrentMaterial() == 0) return;
  uint32_t stage = CurrentMaterial() + offsetof(render::geometry::Material, stages);
  *render::geometry::kStageCursor = stage;
  for (uint32_t i = 0; i < count; ++i) {
    if (i != 0) {
      stage += sizeof(render::geometry::MaterialStage);
      *render::geometry::kStageCursor = stage;
    }
    ApplyStageTexTransform(stage, i, kFirstStageRegister + i);
  }
}

uint32_t UploadWithStages(uint32_t world, uint32_t stages) {
  UploadCombinedTransform(world);
  PrepareStages(stages);
  return 0;
}

// One group of four lights of the active stack from first: colours component-major, ranges,
// and the positions of the lights of the uploaded kind.
void UploadLightGroup(uint32_t first_register, int32_t first, int32_t count) {
  const float zero = *tavo::image::kZero;
  vdk::guest::StackLocal<Matrix4> colours;  // four rows, lane i = slot i
  vdk::be_f32* colour = colours->m;
  for (int k = 0; k < 16; ++k)
    colour[k] = zero;
  float ranges[kLightsPerGroup];
  for (float& range : ranges)
    range = kDefaultLightRange;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t light = render::context::kActiveLightStack[first + i].get().address();
    if (light == 0) continue;
    const auto& record = vdk::guest::At<render::context::Light>(light);
    if (record.kind != kUploadedLightKind) continue;
    for (int k = 0; k < 4; ++k)
      colour[4 * k + i] = record.colour[k] * kLightColourScale;
    ranges[i] = record.outer_range;
    const vdk::be_f32* position = &record.transform.matrix.m[12];
    WriteShadowRegister(first_register + 4 + i, position[0], position[1], position[2], position[3]);
  }
  g::SetVertexShaderConstantF(Device(), first_register, colours.address(), 4);
  WriteShadowRegister(first_register + 8, ranges[0], ranges[1], ranges[2], ranges[3]);
}

}  // namespace

void UploadViewportConstants() {
  vdk::guest::Enter(kUploadViewportConstants);
  vdk::guest::StackLocal<g::ViewportRecord> viewport;
  g::GetViewport(Device(), viewport.address());
  const uint32_t x = viewport->x, y = viewport->y;
  const uint32_t width = viewport->width, height = viewport->height;
  const float centre_x = static_cast<float>((2 * x + width) >> 1);
  const float centre_y = static_cast<float>((2 * y + height) >> 1);
  const float half_width = static_cast<float>(width >> 1);
  const float half_height = static_cast<float>(height >> 1);
  const float zero = *tavo::image::kZero;
  WriteShadowRegister(kViewportCentreRegister, centre_x, centre_y, zero, zero);
  WriteShadowRegister(kViewportHalfSizeRegister, half_width, -half_height, kViewportDepthScale,
                      zero);
}
VDK_GUEST_FUNCTION(kUploadViewportConstants, UploadViewportConstants);

void ApplyStageTexTransform(uint32_t stage, uint32_t /*stage_number*/, uint32_t first_register) {
  vdk::guest::Enter(kApplyStageTexTransform);
  const auto& record = vdk::guest::At<render::geometry::MaterialStage>(stage);
  vdk::be_f32* row = kStageTexMatrix->m;
  const float zero = *tavo::image::kZero;
  if (record.stage_option != kMappedStageMode) {
    row[0] = record.u_offset;
    row[1] = record.v_offset;
    row[2] = zero;
    row[3] = zero;
    g::SetVertexShaderConstantF(Device(), first_register, kStageTexMatrix.address(), 4);
    return;
  }
  // x and y of each row: (K2, 0), (0, K3), (0, 0), (K2, K2).
  const float xy[4][2] = {
      {kMappedHalf, zero}, {zero, kMappedMinusHalf}, {zero, zero}, {kMappedHalf, kMappedHalf}};
  for (int r = 0; r < 4; ++r) {
    row[4 * r] = xy[r][0];
    row[4 * r + 1] = xy[r][1];
  }
}
VDK_GUEST_FUNCTION(kApplyStageTexTransform, ApplyStageTexTransform);

uint32_t UploadViewProjection() {
  vdk::guest::Enter(kUploadViewProjection);
  return UploadWithStages(0, 1);
}
VDK_GUEST_FUNCTION(kUploadViewProjection, UploadViewProjection);

uint32_t UploadGivenWorldViewProjection(uint32_t world_matrix) {
  vdk::guest::Enter(kUploadGivenWorldViewProjection);
  return UploadWithStages(world_matrix, 1);
}
VDK_GUEST_FUNCTION(kUploadGivenWorldViewProjection, UploadGivenWorldViewProjection);

uint32_t UploadWorldViewProjection() {
  vdk::guest::Enter(kUploadWorldViewProjection);
  return UploadWithStages(ObjectMatrix(), 1);
}
VDK_GUEST_FUNCTION(kUploadWorldViewProjection, UploadWorldViewProjection);

uint32_t UploadViewProjectionTwoStages() {
  vdk::guest::Enter(kUploadViewProjectionTwoStages);
  return UploadWithStages(0, 2);
}
VDK_GUEST_FUNCTION(kUploadViewProjectionTwoStages, UploadViewProjectionTwoStages);

uint32_t UploadWorldViewProjectionTwoStages() {
  vdk::guest::Enter(kUploadWorldViewProjectionTwoStages);
  return UploadWithStages(ObjectMatrix(), 2);
}
VDK_GUEST_FUNCTION(kUploadWorldViewProjectionTwoStages, UploadWorldViewProjectionTwoStages);

uint32_t UploadWorldViewProjectionThreeStages() {
  vdk::guest::Enter(kUploadWorldViewProjectionThreeStages);
  return UploadWithStages(ObjectMatrix(), 3);
}
VDK_GUEST_FUNCTION(kUploadWorldViewProjectionThreeStages, UploadWorldViewProjectionThreeStages);

uint32_t UploadWorldViewProjectionFourStages() {
  vdk::guest::Enter(kUploadWorldViewProjectionFourStages);
  return UploadWithStages(ObjectMatrix(), 4);
}
VDK_GUEST_FUNCTION(kUploadWorldViewProjectionFourStages, UploadWorldViewProjectionFourStages);

uint32_t UploadEnvironmentMapping() {
  vdk::guest::Enter(kUploadEnvironmentMapping);
  const uint32_t world = ObjectMatrix();
  UploadCombinedTransform(world);
  // A: the inverse of the current view's camera transform; B: the object's matrix.
  const auto& view =
      vdk::guest::At<core::RenderView>(render::geometry::kRenderStateCache->current_view);
  const core::CameraPtr camera = view.camera_cell.get()->get();
  vdk::guest::StackLocal<engine::transform::Transform> camera_transform;
  core::kGetCameraTransform(camera, camera_transform.ptr());
  engine::transform::kInvertTransform(camera_transform.ptr(), camera_transform.ptr());
  const vdk::be_f32* a = camera_transform->matrix.m;
  const vdk::be_f32* b = MatrixAt(world)->m[0];
  const float half = *tavo::image::kHalf, zero = *tavo::image::kZero;
  const float constants[kEnvironmentRegisterCount][4] = {
      {a[0], a[1], a[2], half},  {a[4], a[5], a[6], half},
      {b[0], b[4], b[8], zero},  {b[1], b[5], b[9], zero},
      {b[2], b[6], b[10], zero}, {*tavo::image::kImageFloatF3F4, half, *tavo::image::kOne, *tavo::image::kTwo}};
  vdk::guest::StackLocal<vdk::be_f32[kEnvironmentRegisterCount * 4]> run;
  for (uint32_t r = 0; r < kEnvironmentRegisterCount; ++r) {
    for (int c = 0; c < 4; ++c)
      (*run)[4 * r + c] = constants[r][c];
  }
  g::SetVertexShaderConstantF(Device(), kEnvironmentRegister, run.address(),
                              kEnvironmentRegisterCount);
  *render::geometry::kStageCursor =
      CurrentMaterial() + offsetof(render::geometry::Material, stages);
  return 0;
}
VDK_GUEST_FUNCTION(kUploadEnvironmentMapping, UploadEnvironmentMapping);

uint32_t UploadViewProjectionDefaultStage() {
  vdk::guest::Enter(kUploadViewProjectionDefaultStage);
  // One run of five registers: the fill vector, then the four rows of the transform.
  struct Run {
    Vector4 fill;
    g::MatrixRecord transform;
  };
  vdk::guest::StackLocal<Run> run;
  const float zero = *tavo::image::kZero;
  run->fill.x = zero;
  run->fill.y = zero;
  run->fill.z = zero;
  run->fill.w = zero;
  UploadViewportConstants();
  const g::MatrixPtr m(run.address() + offsetof(Run, transform));
  g::MatrixMultiply(m, MatrixAt(core::kViewMatrix.address()),
                    MatrixAt(core::kProjectionMatrix.address()));
  g::MatrixTranspose(m, m);
  g::SetVertexShaderConstantF(Device(), kTransformRegister, m.address(), 4);
  g::SetVertexShaderConstantF(Device(), kFirstStageRegister, run.address(), 4);
  return 0;
}
VDK_GUEST_FUNCTION(kUploadViewProjectionDefaultStage, UploadViewProjectionDefaultStage);

uint32_t UploadWorldViewProjectionLit() {
  vdk::guest::Enter(kUploadWorldViewProjectionLit);
  UploadWithStages(ObjectMatrix(), 1);
  // Group 0 takes the first four active lights, group 1 the next ones, at most four.
  const int32_t depth = *render::context::kActiveLightDepth;
  const int32_t in_first = depth <= 4 ? depth : 4;
  int32_t in_second = depth - in_first;
  if (in_second > static_cast<int32_t>(kLightsPerGroup)) in_second = kLightsPerGroup;
  UploadLightGroup(kLightGroupRegisters[0], 0, in_first);
  UploadLightGroup(kLightGroupRegisters[1], in_first < 0 ? 0 : in_first, in_second);
  return 0;
}
VDK_GUEST_FUNCTION(kUploadWorldViewProjectionLit, UploadWorldViewProjectionLit);

uint32_t UploadObjectDrawConstants() {
  vdk::guest::Enter(kUploadObjectDrawConstants);
  const uint32_t material = CurrentMaterial();
  UploadWithStages(ObjectMatrix(), 1);
  // The light constants built into a cleared block of their 35 registers, identity matrices for
  // the builder's three, the first draw list's current light list.
  vdk::guest::StackLocal<vdk::be_f32[kObjectConstantRegisterCount * 4]> block;
  vdk::guest::StackLocal<g::MatrixRecord> identity;
  g::StoreMatrix(identity.ptr(), kIdentityMatrix);
  const uint32_t draw_list = Context().draw_lists[0];
  uint32_t light_list =
      draw_list == 0 ? 0 : vdk::guest::At<render::context::DrawList>(draw_list).light_list;
  // Without a draw list or a current light list the block is built from an empty list.
  vdk::guest::StackLocal<render::context::InstanceLightList> no_lights;
  if (light_list == 0) light_list = no_lights.address();
  const uint32_t record =
      block.address() - kMaterialConstantsBlockOffset - kObjectLightConstantsOffset;
  BuildMaterialConstants(record, identity.ptr(), identity.ptr(), identity.ptr(),
                         vdk::GuestPtr<render::geometry::Material>(material),
                         vdk::GuestPtr<render::context::InstanceLightList>(light_list));
  g::SetVertexShaderConstantF(Device(), kObjectConstantRegister, block.address(),
                              kObjectConstantRegisterCount);
  return 0;
}
VDK_GUEST_FUNCTION(kUploadObjectDrawConstants, UploadObjectDrawConstants);

uint32_t UploadNoConstants() {
  vdk::guest::Enter(kUploadNoConstants);
  return 1;
}
VDK_GUEST_FUNCTION(kUploadNoConstants, UploadNoConstants);

}  // namespace tavo::resource::mesh
