// Small routines that live with the input module and serve the rest of the engine: one debug
// text line shown at once, the strict overlap test of two boxes, a word load and a 12-byte
// allocation the image reaches through its tables.
#include <vdk/guest/be.h>

#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "script/console/console_api.h"

namespace tavo::script::console {

namespace {

constexpr int32_t kDebugLineX = 20;
constexpr uint32_t kTwelveBytes = 12;

struct Vector {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
};
VDK_RECORD_SIZE(Vector, 12);

// a < b on one axis, as the guest compares: false for a NaN.
bool Below(const vdk::be_f32& a, const vdk::be_f32& b) {
  return static_cast<float>(a) < static_cast<float>(b);
}

}  // namespace

uint32_t DrawTextLineAndAdvance(uint32_t text) {
  vdk::guest::Enter(kDrawTextLineAndAdvance);
  render::geometry::DrawText(text, kDebugLineX, *kDebugLinePosition);
  render::core::kFinishFrame();
  const auto position = static_cast<uint32_t>(int32_t{*kDebugLinePosition});
  *kDebugLinePosition = static_cast<int32_t>(position + kDebugLineHeight);
  return 0;
}
VDK_GUEST_FUNCTION(kDrawTextLineAndAdvance, DrawTextLineAndAdvance);

uint32_t BoxesOverlap(uint32_t max1, uint32_t min1, uint32_t max2, uint32_t min2) {
  vdk::guest::Enter(kBoxesOverlap);
  const Vector& high1 = vdk::guest::At<Vector>(max1);
  const Vector& low1 = vdk::guest::At<Vector>(min1);
  const Vector& high2 = vdk::guest::At<Vector>(max2);
  const Vector& low2 = vdk::guest::At<Vector>(min2);
  if (!Below(low1.x, high2.x) || !Below(low2.x, high1.x)) return 0;
  if (!Below(low1.y, high2.y) || !Below(low2.y, high1.y)) return 0;
  if (!Below(low1.z, high2.z) || !Below(low2.z, high1.z)) return 0;
  return 1;
}
VDK_GUEST_FUNCTION(kBoxesOverlap, BoxesOverlap);

uint32_t LoadWord(uint32_t address) {
  vdk::guest::Enter<"LoadWord">();
  return vdk::guest::At<vdk::be_u32>(address);
}

uint32_t AllocTwelveBytes() {
  vdk::guest::Enter<"AllocTwelveBytes">();
  return engine::memory::kEngineAlloc(kTwelveBytes, 1);
}

}  // namespace tavo::script::console
