// The material slot tables: cleared at start-up, set by scripts, applied to the current material
// and to vertex shader constants c10..c13.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/trap.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/material_slot_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;

// Bits of stage 0's flag word the apply sets when the slot has its own scales.
constexpr uint32_t kSlotScaledStage = 0x3;

// The slot's entry number (the top two bits dropped, as the byte offset is formed); slots of 200
// and above lie past the tables, so they raise the debug break and answer -1: nothing is read or
// written for them.
int32_t SlotEntry(int32_t slot) {
  const uint32_t entry = static_cast<uint32_t>(slot) & 0x3FFFFFFFu;
  if (entry >= static_cast<uint32_t>(kMaterialSlotCount)) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return -1;
  }
  return static_cast<int32_t>(entry);
}

void SetConstant(g::ShaderConstant& c, float x, float y, float z, float w) {
  c.v[0] = x;
  c.v[1] = y;
  c.v[2] = z;
  c.v[3] = w;
}

}  // namespace

void ClearMaterialSlotTables() {
  vdk::guest::Enter(kClearMaterialSlotTables);
  *kMaterialSlotA = MaterialSlotFloats{};
  *kMaterialSlotB = MaterialSlotFloats{};
  *kMaterialSlotC = MaterialSlotFloats{};
  *kMaterialSlotD = MaterialSlotWords{};
}
VDK_GUEST_FUNCTION(kClearMaterialSlotTables, ClearMaterialSlotTables);

void SetMaterialSlotA(int32_t slot, float value) {
  vdk::guest::Enter(kSetMaterialSlotA);
  const int32_t entry = SlotEntry(slot);
  if (entry < 0) return;
  kMaterialSlotA->entry[entry] = value;
}
VDK_GUEST_FUNCTION(kSetMaterialSlotA, SetMaterialSlotA);

void SetMaterialSlotBC(int32_t slot, float x, float y) {
  vdk::guest::Enter(kSetMaterialSlotBC);
  const int32_t entry = SlotEntry(slot);
  if (entry < 0) return;
  kMaterialSlotB->entry[entry] = x;
  kMaterialSlotC->entry[entry] = y;
}
VDK_GUEST_FUNCTION(kSetMaterialSlotBC, SetMaterialSlotBC);

void SetMaterialSlotD(int32_t slot, uint32_t value) {
  vdk::guest::Enter(kSetMaterialSlotD);
  const int32_t entry = SlotEntry(slot);
  if (entry < 0) return;
  kMaterialSlotD->entry[entry] = value;
}
VDK_GUEST_FUNCTION(kSetMaterialSlotD, SetMaterialSlotD);

void ApplyMaterialSlot(int32_t slot) {
  vdk::guest::Enter(kApplyMaterialSlot);
  const int32_t entry = SlotEntry(slot);
  if (entry < 0) return;
  const vdk::GuestPtr<geometry::Material> material{(*core::kRenderContextPointer)->draw_material};
  // Without a current material there is no stage to apply the slot to.
  if (!material) return;
  geometry::MaterialStage& stage = material->stages[0];
  stage.slot_word = kMaterialSlotA.As<vdk::be_u32>()[entry].get();
  const float b_entry = kMaterialSlotB->entry[entry];
  const float c_entry = kMaterialSlotC->entry[entry];
  stage.u_scale = b_entry;
  stage.v_scale = c_entry;
  const vdk::GuestPtr<g::DeviceRecord> device{*core::kRenderDevice};
  if (!device) return;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  SetConstant(device->vertex_constants[kSlotMotionRegister], stage.u_offset, stage.v_offset, zero,
              zero);
  SetConstant(device->vertex_constants[kSlotMotionRegister + 1], zero, zero, zero, zero);
  device->vertex_constant_pending =
      device->vertex_constant_pending | g::PendingBit(g::ConstantGroupOf(kSlotMotionRegister));
  float b = one;
  float c = one;
  if (!(b_entry == zero && c_entry == zero)) {
    stage.stage_flags = stage.stage_flags | kSlotScaledStage;
    b = b_entry;
    c = c_entry;
  }
  SetConstant(device->vertex_constants[kSlotScaleRegister], b, c, one, one);
  SetConstant(device->vertex_constants[kSlotScaleRegister + 1], b, c, one, one);
  device->vertex_constant_pending =
      device->vertex_constant_pending | g::PendingBit(g::ConstantGroupOf(kSlotScaleRegister));
}
VDK_GUEST_FUNCTION(kApplyMaterialSlot, ApplyMaterialSlot);

}  // namespace tavo::render::passes
