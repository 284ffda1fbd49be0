// Small routines the vector and position built-ins share: the update of an object's 16-bit flag
// words in its state blocks, a byte copy, a one-step angle wrap and three word readers.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

// Bits outside the mask survive both ways: mask 0x0004 set on 0x0011 gives 0x0015, and cleared
// again gives 0x0011.
void ChangeFlagWord(uint32_t address, bool set, uint16_t mask) {
  vdk::be_u16& word = vdk::guest::At<vdk::be_u16>(address);
  const uint16_t value = word;
  word = static_cast<uint16_t>(set ? value | mask : value & ~mask);
}

}  // namespace

// Only a snapshot_only of exactly 1 takes the short path, which ignores a and b. On the other path
// record is not used. Any nonzero set counts as set.
void UpdateFlagWords(uint32_t record, uint32_t a, uint32_t b, uint32_t c, uint32_t snapshot_only,
                     uint32_t set, uint16_t mask) {
  vdk::guest::Enter(kUpdateFlagWords);
  if (snapshot_only == 1) {
    // The state copy is saved before the word at c changes, so the save runs against the old
    // flags.
    engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(record));
    ChangeFlagWord(c, set != 0, mask);
    return;
  }
  ChangeFlagWord(a, set != 0, mask);
  ChangeFlagWord(b, set != 0, mask);
  ChangeFlagWord(c, set != 0, mask);
}
VDK_GUEST_FUNCTION(kUpdateFlagWords, UpdateFlagWords);

// A negative count copies nothing.
void CopyBytes(uint32_t destination, uint32_t source, int32_t count) {
  vdk::guest::Enter(kCopyBytes);
  // This test must precede the unsigned conversion: a count of -1 would become 0xFFFFFFFF bytes.
  if (count <= 0) return;
  uint32_t left = static_cast<uint32_t>(count);
  // Whole words go first, then the remainder: 11 bytes are two words and three bytes. The copy
  // runs upwards, so an overlap is handled only when the destination lies below the source.
  for (uint32_t words = left >> 2; words != 0; --words) {
    vdk::guest::At<vdk::be_u32>(destination) = uint32_t{vdk::guest::At<vdk::be_u32>(source)};
    destination += 4;
    source += 4;
  }
  for (left &= 3; left != 0; --left) {
    vdk::guest::At<vdk::be_u8>(destination) = uint8_t{vdk::guest::At<vdk::be_u8>(source)};
    ++destination;
    ++source;
  }
}
VDK_GUEST_FUNCTION(kCopyBytes, CopyBytes);

// One period is added or subtracted at most, so the input must lie within one period of the range.
// Were the period 360, -10 would give 350 and 360 would give 0, but 730 would give 370.
float WrapAngleUnsigned(float angle) {
  vdk::guest::Enter(kWrapAngleUnsigned);
  const float period = *image::kAnglePeriod;
  if (angle < *image::kZero) return angle + period;
  if (angle < period) return angle;
  return angle - period;
}
VDK_GUEST_FUNCTION(kWrapAngleUnsigned, WrapAngleUnsigned);

// The offset counts bytes, and the address is used without a test for 0.
uint32_t ReadWordAt4(uint32_t record) {
  vdk::guest::Enter(kReadWordAt4);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kReadWordAt4, ReadWordAt4);

uint32_t ReadWordAt36(uint32_t record) {
  vdk::guest::Enter(kReadWordAt36);
  return vdk::guest::At<vdk::be_u32>(record + 36);
}
VDK_GUEST_FUNCTION(kReadWordAt36, ReadWordAt36);

uint32_t ReadWordAt32(uint32_t record) {
  vdk::guest::Enter(kReadWordAt32);
  return vdk::guest::At<vdk::be_u32>(record + 32);
}
VDK_GUEST_FUNCTION(kReadWordAt32, ReadWordAt32);

}  // namespace tavo::script::typed_values
