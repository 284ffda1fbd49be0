// The object shader-parameter block of the render context: built into the ring, found again when
// an equal block was built since the ring's last wrap, and switched on and off.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_records.h"
#include "render/core/core_records.h"
#include "render/parameters/object_shader_params_api.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::parameters {
namespace {

using vdk::GuestPtr;

GuestPtr<core::RenderContext> Context() { return *core::kRenderContextPointer; }

uint32_t FirstSlot() { return kShaderParamRing.address(); }

// The cursor's slot. The words start at 0 in the image's uninitialised data: the first fill
// sets them to the ring's first slot and its end.
GuestPtr<ObjectShaderParamRecord> CursorSlot() {
  ShaderParamRingWords& words = *kShaderParamRingWords;
  if (words.end == 0) {
    words.cursor = FirstSlot();
    words.end = FirstSlot() + sizeof(ShaderParamRing);
  }
  return GuestPtr<ObjectShaderParamRecord>(words.cursor);
}

// a between the bounds; a NaN passes unchanged.
float ClampToBounds(float value) {
  const float lower = *kShaderParamLowerBound;
  const float upper = *kShaderParamUpperBound;
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

// One random fraction: rand() as a float times the unit scale.
float RandomUnit() {
  return static_cast<float>(vdk::crt::Rand()) * static_cast<float>(*kRandomUnitScale);
}

}  // namespace

void EnableObjectShaderParams() {
  vdk::guest::Enter(kEnableObjectShaderParams);
  Context()->object_params_flag = 1;
}
VDK_GUEST_FUNCTION(kEnableObjectShaderParams, EnableObjectShaderParams);

void DisableObjectShaderParams() {
  vdk::guest::Enter(kDisableObjectShaderParams);
  core::RenderContext& context = *Context();
  context.last_object_params = 0;
  context.object_params = 0;
  context.object_params_flag = 0;
}
VDK_GUEST_FUNCTION(kDisableObjectShaderParams, DisableObjectShaderParams);

void ApplyGlobalShaderParams(GuestPtr<vdk::be_u32> colour, float a, float b, float c, float d,
                             float e) {
  vdk::guest::Enter<"ApplyGlobalShaderParams">();
  const GuestPtr<ObjectShaderParamRecord> slot = CursorSlot();
  ObjectShaderParamRecord& record = *slot;

  if (static_cast<int8_t>(*effects::behaviours::kShaderParamFlickerCounter) == 0) {
    for (int i = 0; i < 4; ++i) record.colour[i] = colour[i];
  } else {
    const uint32_t unit = *kUnitFillValue.As<vdk::be_u32>();
    for (int i = 0; i < 4; ++i) record.colour[i] = unit;
    const ShaderParamFlickerConstants& flicker = *kShaderParamFlickerConstants;
    b = *kShaderParamLowerBound;
    d = vdk::ppc::Fmadd(RandomUnit(), flicker.d_span, flicker.d_base);
    a = flicker.a_value;
    c = vdk::ppc::Fmadd(RandomUnit(), flicker.c_span, flicker.c_base);
  }

  if (b > d) {
    record.p0 = d;
    record.p1 = b;
  } else {
    record.p0 = b;
    record.p1 = d;
  }
  record.p2 = static_cast<float>(record.p1) > e ? d : e;
  record.p3 = ClampToBounds(a);
  record.p4 = ClampToBounds(c);

  // An equal block built since the last wrap is handed out again and the cursor stays.
  const ShaderParamRing& ring = *kShaderParamRing;
  const uint32_t built = (slot.address() - FirstSlot()) / sizeof(ObjectShaderParamRecord);
  for (uint32_t i = 0; i < built && i < kShaderParamRingSlots; ++i) {
    if (std::memcmp(&ring.slot[i], &record, sizeof(ObjectShaderParamRecord)) == 0) {
      Context()->object_params = FirstSlot() + i * sizeof(ObjectShaderParamRecord);
      return;
    }
  }
  Context()->object_params = slot.address();
  ShaderParamRingWords& words = *kShaderParamRingWords;
  words.cursor = slot.address() + sizeof(ObjectShaderParamRecord);
  if (words.cursor == words.end) words.cursor = FirstSlot();
}

void GetObjectShaderParams(GuestPtr<vdk::be_u32> out0, GuestPtr<vdk::be_u32> out1,
                           GuestPtr<vdk::be_u32> out_colour) {
  vdk::guest::Enter<"GetObjectShaderParams">();
  const GuestPtr<ObjectShaderParamRecord> block(Context()->object_params);
  *out0 = *block.Field(&ObjectShaderParamRecord::p0).As<vdk::be_u32>();
  *out1 = *block.Field(&ObjectShaderParamRecord::p1).As<vdk::be_u32>();
  for (int i = 0; i < 4; ++i) out_colour[i] = block->colour[i];
}

}  // namespace tavo::render::parameters
