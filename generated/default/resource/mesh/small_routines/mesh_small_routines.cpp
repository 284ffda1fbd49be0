// Small routines of the mesh classes and the geometry preparation.
#include <vdk/guest/guest.h>

#include "render/resources/device_objects_api.h"
#include "render/resources/device_objects_records.h"
#include "resource/mesh/small_routines/mesh_small_routines_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::At;

float FloatAt(uint32_t address) { return At<vdk::be_f32>(address); }

struct PointState {
  vdk::be_f32 point[3];
  vdk::Pad<20> unused_12;
  vdk::be_u8 state;
  vdk::Pad<19> unused_33;
};
VDK_RECORD_SIZE(PointState, kPointRecordBytes);
VDK_RECORD_OFFSET(PointState, state, 32);
constexpr uint8_t kLivePoint = 1;
constexpr uint8_t kDuplicatePoint = 2;

}  // namespace

// Moving words instead of floats keeps each bit pattern as it is, NaNs included.
void GetVectorAt720(uint32_t out, uint32_t self) {
  vdk::guest::Enter<"GetVectorAt720">();
  for (uint32_t i = 0; i < 4; ++i) At<vdk::be_u32>(out + 4 * i) = At<vdk::be_u32>(self + 720 + 4 * i);
}

void AddVector3(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AddVector3">();
  for (uint32_t i = 0; i < 3; ++i) {
    // Both operands of a component are read before its sum is stored, which is what allows out to
    // equal a or b. A shifted overlap such as out = a + 4 would read a fresh sum as the next
    // operand.
    const float sum = FloatAt(a + 4 * i) + FloatAt(b + 4 * i);
    At<vdk::be_f32>(out + 4 * i) = sum;
  }
}

void SetFloatAt0(uint32_t self, float value) {
  vdk::guest::Enter<"SetFloatAt0">();
  At<vdk::be_f32>(self) = value;
}
void SetFloatAt4(uint32_t self, float value) {
  vdk::guest::Enter<"SetFloatAt4">();
  At<vdk::be_f32>(self + 4) = value;
}
void SetFloatAt8(uint32_t self, float value) {
  vdk::guest::Enter<"SetFloatAt8">();
  At<vdk::be_f32>(self + 8) = value;
}

void ClearVector4(uint32_t self) {
  vdk::guest::Enter<"ClearVector4">();
  const uint32_t zero = static_cast<uint32_t>(*tavo::image::kZero.As<vdk::be_u32>());
  for (uint32_t i = 0; i < 4; ++i) At<vdk::be_u32>(self + 4 * i) = zero;
}

int32_t KeyGroup(uint32_t key) {
  vdk::guest::Enter<"KeyGroup">();
  // The cast to signed comes before the shift, so 0x00030007 gives 3 and 0xFFFF0002 gives -1.
  return static_cast<int32_t>(key) >> 16;
}

uint64_t OrMaskIntoWord(uint32_t words, uint32_t index, uint64_t mask) {
  vdk::guest::Enter<"OrMaskIntoWord">();
  // index counts 64-bit words, so index 3 is the word at byte 24. Bits are only ever added here.
  vdk::be_u64& word = At<vdk::be_u64>(words + 8 * index);
  word = word | mask;
  return word;
}

uint32_t ReturnOne(uint32_t) {
  vdk::guest::Enter<"ReturnOne">();
  return 1;
}

// Computes an address and reads nothing, so the result stays tied to the block at self.
uint32_t GetBlockMatrix(uint32_t self) {
  vdk::guest::Enter<"GetBlockMatrix">();
  return self + 1056;
}

void DoNothing(uint32_t) { vdk::guest::Enter<"DoNothing">(); }

void ResetSharedRenderState() {
  vdk::guest::Enter<"ResetSharedRenderState">();
  // The global holds the block's address, which is read again on each call.
  render::resources::ResetRenderStateBlock(*render::resources::kSharedRenderStateBlock);
}

float AbsoluteValue(float x) {
  vdk::guest::Enter<"AbsoluteValue">();
  return *tavo::image::kZero > x ? -x : x;
}

bool PointsNearlyEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"PointsNearlyEqual">();
  const float tolerance = *kPointTolerance;
  for (uint32_t i = 0; i < 3; ++i) {
    const float difference = FloatAt(a + 4 * i) - FloatAt(b + 4 * i);
    // The negated test makes a NaN difference count as unequal; two equal infinities also fail, as
    // their difference is NaN.
    if (!(AbsoluteValue(difference) < tolerance)) return false;
  }
  return true;
}

bool ValueWithinInterval(float x, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ValueWithinInterval">();
  const float low = FloatAt(a);
  const float high = FloatAt(b);
  // An interval lying wholly at x is refused before the inclusive tests below, which would accept
  // it.
  if (low == x && high == x) return false;
  if (low <= x && x <= high) return true;
  // Handles ends given in falling order: a = 5, b = 1, x = 3 fails the first test and passes here.
  // Both ends count as inside.
  return high <= x && x <= low;
}

void MarkDuplicatePoints(uint32_t records, uint32_t count) {
  vdk::guest::Enter<"MarkDuplicatePoints">();
  const vdk::GuestPtr<PointState> r(records);
  for (uint32_t i = 0; i < count; ++i) {
    // A record already marked as a duplicate is no longer compared against, so closeness does not
    // chain. On one axis with tolerance 1, points 0, 0.8 and 1.6 leave the first and third live:
    // the second is dropped against the first, and the third is too far from it.
    if (r[i].state != kLivePoint) continue;
    const uint32_t first = records + i * kPointRecordBytes;
    for (uint32_t j = i + 1; j < count; ++j) {
      if (r[j].state == kLivePoint && PointsNearlyEqual(records + j * kPointRecordBytes, first)) {
        r[j].state = kDuplicatePoint;
      }
    }
  }
}

bool IsNonZeroFloat(uint32_t p) {
  vdk::guest::Enter<"IsNonZeroFloat">();
  // -0.0 compares equal to zero, so it gives false although its word is not 0.
  return !(FloatAt(p) == *tavo::image::kZero);
}

float Dot3(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"Dot3">();
  const float xx = FloatAt(a) * FloatAt(b);
  const float yy = FloatAt(a + 4) * FloatAt(b + 4);
  const float zz = FloatAt(a + 8) * FloatAt(b + 8);
  // The sum runs as (xx + yy) + zz; another grouping can round to a different last bit.
  const float partial = xx + yy;
  return partial + zz;
}

void StoreFourWords(uint32_t p, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  vdk::guest::Enter<"StoreFourWords">();
  At<vdk::be_u32>(p) = w0;
  At<vdk::be_u32>(p + 4) = w1;
  At<vdk::be_u32>(p + 8) = w2;
  At<vdk::be_u32>(p + 12) = w3;
}

void ClearWordAt4(uint32_t p) {
  vdk::guest::Enter<"ClearWordAt4">();
  At<vdk::be_u32>(p + 4) = 0;
}

}  // namespace tavo::resource::mesh
