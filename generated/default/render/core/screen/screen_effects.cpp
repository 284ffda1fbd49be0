// The screen effect command of the script procedures: a screen rectangle for the frame's list,
// a view's post path or glow, or a value for the material slot tables.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/core/core_api.h"
#include "render/core/screen/screen_pass_records.h"
#include "render/core/screen/view_post_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::core {

namespace {

struct CommandVector {
  float x;
  float y;
  float z;
};

CommandVector ReadVector(uint32_t address) {
  const vdk::GuestPtr<vdk::be_f32> v{address};
  return {v[0], v[1], v[2]};
}

int32_t Truncate(float value) { return vdk::ppc::ConvertToInt32TowardZero(value); }

uint32_t TruncateLow32(float value) {
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value));
}

int32_t ScaleCorner(float scale, int32_t coordinate) {
  return Truncate(scale * static_cast<float>(coordinate));
}

}  // namespace

void AddScreenRect(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t az, int32_t bz,
                   uint32_t value) {
  vdk::guest::Enter<"AddScreenRect">();
  const uint32_t n = kScreenRectWords->count;
  if (n >= kScreenRectCapacity) return;  // the list is full
  kScreenRectWords->count = n + 1;
  ScreenRect& rect = kScreenRectWords->list[n];
  rect.left = ScaleCorner(kScreenRectScaleX, ax);
  rect.top = ScaleCorner(kScreenRectScaleY, ay);
  rect.right = ScaleCorner(kScreenRectScaleX, bx);
  rect.bottom = ScaleCorner(kScreenRectScaleY, by);
  rect.second_z = bz;
  rect.first_z = az;
  rect.value = value;
}

void AddScreenRectFromVectors(uint32_t vector_a, uint32_t vector_b, uint32_t value) {
  vdk::guest::Enter<"AddScreenRectFromVectors">();
  const CommandVector a = ReadVector(vector_a);
  const CommandVector b = ReadVector(vector_b);
  AddScreenRect(Truncate(a.x), Truncate(a.y), Truncate(b.x), Truncate(b.y), Truncate(a.z),
                Truncate(b.z), value);
}

// Operation 0 adds a rectangle, 1 sets a view's post path or glow, 2 stores into the material
// slot tables; view numbers outside 0..3 and slots outside the tables are ignored.
void ScreenEffectCommand(uint16_t operation, int16_t index, uint32_t vector_a, uint32_t vector_b,
                         int32_t value) {
  vdk::guest::Enter(kSetRenderVectorParams);
  switch (static_cast<int16_t>(operation)) {
    case 0: {
      if (vector_a == 0 || vector_b == 0) return;
      if (ReadVector(vector_a).z == kQuadFarCorner) return;  // no rectangle
      AddScreenRectFromVectors(vector_a, vector_b, static_cast<uint32_t>(value));
      return;
    }
    case 1: {
      if (vector_b == 0) return;
      const int32_t view = static_cast<int32_t>(index) - 1;
      if (view < 0 || view >= static_cast<int32_t>(kPostViewCount)) return;
      const CommandVector b = ReadVector(vector_b);
      if (b.z == *image::kZero) {
        kSetViewGlowIntensity(view, b.x);
      } else {
        kSetViewPostPath(static_cast<uint32_t>(view), TruncateLow32(b.z));
      }
      return;
    }
    case 2: {
      if (vector_a == 0) return;
      const CommandVector a = ReadVector(vector_a);
      const int32_t slot = Truncate(a.z);
      if (slot < 0 || slot >= passes::kMaterialSlotCount) return;
      if (index == 1) {
        passes::kSetMaterialSlotBC(slot, a.x, a.y);
      } else if (index == 2) {
        passes::kSetMaterialSlotD(slot, TruncateLow32(a.x));
      }
      return;
    }
    default:
      return;
  }
}
VDK_GUEST_FUNCTION(kSetRenderVectorParams, ScreenEffectCommand);

}  // namespace tavo::render::core
