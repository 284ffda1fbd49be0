// The render-parameter slot callbacks and the passes that hand them on: each pass builds the
// five-entry callback table on its stack and runs the slot walk over the slot pool.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/own_entries.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/core/draw/draw_param_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/resources/render_conditions_api.h"
#include "render/parameters/parameters_api.h"
#include "render/parameters/parameters_records.h"
#include "resource/mesh/drawing/mesh_drawing_records.h"

namespace tavo::render::core {
namespace {

using SlotCallback = uint32_t(uint32_t slot, uint32_t active);
inline constexpr vdk::guest::Entry<vdk::own::kDrawParamSlotCallbacks.Address(0), SlotCallback>
    kApplyDrawParamSlot;
inline constexpr vdk::guest::Entry<vdk::own::kDrawParamSlotCallbacks.Address(1), SlotCallback>
    kApplyDrawParamSlotExtra;
inline constexpr vdk::guest::Entry<vdk::own::kDrawParamSlotCallbacks.Address(2), SlotCallback>
    kApplyFlaggedDrawParamSlot;
inline constexpr vdk::guest::Entry<vdk::own::kDrawParamSlotCallbacks.Address(3), SlotCallback>
    kDrawParamSlotCallbackTrue;

// The uploader's operation that takes the slot's vectors and their count.
inline constexpr vdk::guest::Method<4, void(uint32_t self, uint32_t vectors, uint32_t count)>
    kUploadVectors;

void FillCallbacks(DrawParamSlotCallbackTable& table) {
  table.callback[0] = kApplyDrawParamSlot.kAddress;
  table.callback[1] = kApplyDrawParamSlotExtra.kAddress;
  table.callback[2] = kApplyFlaggedDrawParamSlot.kAddress;
  table.callback[3] = kDrawParamSlotCallbackTrue.kAddress;
  table.callback[4] = kDrawParamSlotCallbackTrue.kAddress;
}

uint32_t RunDrawPass(uint32_t pass) {
  vdk::guest::StackLocal<DrawParamSlotCallbackTable> callbacks;
  FillCallbacks(*callbacks);
  const uint32_t pool = parameters::DrawRecordPool();
  if (pool != 0) {
    parameters::ReplayDrawRecords(pool, parameters::kDrawRecordPoolCount, callbacks.address(),
                                  pass);
  }
  // The next draw binds its shaders again.
  geometry::kRenderStateCache->vertex_shader = 0;
  geometry::kRenderStateCache->pixel_shader = 0;
  return 1;
}

uint32_t SlotVectors(uint32_t slot) {
  return vdk::guest::AddressOf(&vdk::GuestPtr<parameters::DrawRecord>{slot}->constants);
}

}  // namespace

uint32_t ApplyDrawParamSlot(uint32_t slot, uint32_t active) {
  vdk::guest::Enter(kApplyDrawParamSlot);
  if ((active & 0xFF) == 0) return 1;
  const vdk::GuestPtr<parameters::DrawRecord> s{slot};
  const vdk::GuestPtr<DrawItem> item{s->source};
  const auto context = kRenderContextPointer->get();
  context->render_mask = s->render_flags;
  const uint32_t material = item->material;
  context->render_flags = vdk::guest::At<vdk::be_u32>(material);
  context->draw_material = material;
  geometry::ApplyBlendDescStates(item->blend_desc);
  const uint32_t declaration =
      parameters::kRenderParameterBlocks->vertex_declarations.slot[kDrawParamDeclarationSlot];
  vdk::graphics::SetVertexDeclaration(*kRenderDevice, declaration);
  geometry::kRenderStateCache->vertex_declaration = declaration;
  kUploadVectors(s->drawable, SlotVectors(slot), parameters::kDrawRecordVectorCount);
  return 1;
}
VDK_GUEST_FUNCTION(kApplyDrawParamSlot, ApplyDrawParamSlot);

uint32_t ApplyDrawParamSlotExtra(uint32_t slot, uint32_t active) {
  vdk::guest::Enter(kApplyDrawParamSlotExtra);
  if ((active & 0xFF) == 0 || *kDrawParamExtraEnabled == 0) return 1;
  // Here the resource format code's BuildParameterImage fills a 2048-byte ParameterImage on the
  // stack from the slot's vectors and HandOverParameterImage passes it to the slot's uploader,
  // once that code has them.
  (void)slot;
  return 1;
}
VDK_GUEST_FUNCTION(kApplyDrawParamSlotExtra, ApplyDrawParamSlotExtra);

uint32_t ApplyFlaggedDrawParamSlot(uint32_t slot, uint32_t /*active*/) {
  vdk::guest::Enter(kApplyFlaggedDrawParamSlot);
  const vdk::GuestPtr<parameters::DrawRecord> s{slot};
  if ((s->render_flags & parameters::kSplitPassFlag) == 0 || *kDrawParamExtraEnabled == 0) {
    return 1;
  }
  // Here the resource format code's UploadFlaggedParameters(uploader, a 2048-byte ParameterImage
  // on the stack, the slot's vectors, 151) runs, once that code has it.
  return 1;
}
VDK_GUEST_FUNCTION(kApplyFlaggedDrawParamSlot, ApplyFlaggedDrawParamSlot);

uint32_t DrawParamSlotCallbackTrue(uint32_t /*slot*/, uint32_t /*active*/) {
  vdk::guest::Enter(kDrawParamSlotCallbackTrue);
  return 1;
}
VDK_GUEST_FUNCTION(kDrawParamSlotCallbackTrue, DrawParamSlotCallbackTrue);

void RunDrawParamSlotsFrame() {
  vdk::guest::Enter(kRunDrawParamSlotsFrame);
  vdk::guest::StackLocal<DrawParamSlotCallbackTable> callbacks;
  FillCallbacks(*callbacks);
  const uint32_t pool = parameters::DrawRecordPool();
  if (pool != 0) {
    parameters::DrawSplitPass(pool, parameters::kDrawRecordPoolCount, callbacks.address());
  }
}
VDK_GUEST_FUNCTION(kRunDrawParamSlotsFrame, RunDrawParamSlotsFrame);

uint32_t DrawParamSlotsPass0() {
  vdk::guest::Enter<"DrawParamSlotsPass0">();
  return RunDrawPass(0);
}

uint32_t DrawParamSlotsPass1() {
  vdk::guest::Enter<"DrawParamSlotsPass1">();
  return RunDrawPass(1);
}

void BindParameterBlocks() {
  vdk::guest::Enter<"BindParameterBlocks">();
  const uint32_t device = *kRenderDevice;
  *kSnapshotDevice = device;
  *kGameDevice = device;
  *kDrawRecordDevice = device;
  *resource::mesh::kMorphStreamCount = resource::mesh::kSharedMorphStreamCount;
}

uint32_t PrepareDrawParamSlots() {
  vdk::guest::Enter<"PrepareDrawParamSlots">();
  BindParameterBlocks();
  parameters::BeginDrawRecordFrame();
  *kDrawParamExtraEnabled = resources::LevelAllowsExtraUploads() == 1 ? 1 : 0;
  return 1;
}

}  // namespace tavo::render::core
