// The script slots of an object's state record: two floats, two words and two vectors.
#include <vdk/guest/guest.h>

#include "engine/objects/objects_services_api.h"
#include "image_constants.h"

namespace tavo::engine::objects {
namespace {

inline constexpr uint32_t kFloatSlots = 60;
inline constexpr uint32_t kWordSlots = 68;
inline constexpr uint32_t kVectorSlots = 76;

uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
uint32_t StateRecord(uint32_t node) {
  return Word(Word(node + 4) + 4);
}
// One of the two slots of an object that has the record (without one it reads 0).
bool IsSlot(uint32_t node, int32_t k) {
  return (k == 0 || k == 1) && StateRecord(node) != 0;
}

}  // namespace

float GetObjectFloatSlot(uint32_t node, int32_t k) {
  vdk::guest::Enter<"GetObjectFloatSlot">();
  if (!IsSlot(node, k)) return *image::kZero;
  return vdk::guest::At<vdk::be_f32>(StateRecord(node) + kFloatSlots + 4 * k);
}

uint32_t GetObjectWordSlot(uint32_t node, int32_t k) {
  vdk::guest::Enter<"GetObjectWordSlot">();
  if (!IsSlot(node, k)) return 0;
  return Word(StateRecord(node) + kWordSlots + 4 * k);
}

void GetObjectVectorSlot(uint32_t node, int32_t k, uint32_t out) {
  vdk::guest::Enter<"GetObjectVectorSlot">();
  if (!IsSlot(node, k) || out == 0) return;
  const uint32_t vector = StateRecord(node) + kVectorSlots + 12 * k;
  for (uint32_t w = 0; w < 3; ++w) vdk::guest::At<vdk::be_u32>(out + 4 * w) = Word(vector + 4 * w);
}

}  // namespace tavo::engine::objects
