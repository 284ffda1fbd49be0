// The plain record routines the image's handler tables name: the empty handler, the one-word
// readers of records (directly and through the record at +4), the float at +0x48 read and
// written, the animation state's word +0x54 and the vector initialiser.

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_sound_api.h"
#include "motion/animation/state/state_records.h"

namespace tavo::engine::objects {
namespace {

using vdk::guest::At;

// The byte offsets the readers are named by.
constexpr uint32_t kWord04 = 0x04;
constexpr uint32_t kWord08 = 0x08;
constexpr uint32_t kWord10 = 0x10;
constexpr uint32_t kWord24 = 0x24;
constexpr uint32_t kWord2C = 0x2C;
constexpr uint32_t kFloat48 = 0x48;
constexpr uint32_t kLinkedWord5C = 0x5C;

}  // namespace

void ObjectNoOp() {
  vdk::guest::Enter(kObjectNoOps);
}
VDK_GUEST_FUNCTION(kObjectNoOps, ObjectNoOp);

uint32_t ReadWord00(uint32_t record) {
  vdk::guest::Enter(kReadWord00Set);
  return At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kReadWord00Set, ReadWord00);

uint32_t ReadWord04(uint32_t record) {
  vdk::guest::Enter(kReadWord04Set);
  return At<vdk::be_u32>(record + kWord04);
}
VDK_GUEST_FUNCTION(kReadWord04Set, ReadWord04);

uint32_t ReadWord08(uint32_t record) {
  vdk::guest::Enter(kReadWord08);
  return At<vdk::be_u32>(record + kWord08);
}
VDK_GUEST_FUNCTION(kReadWord08, ReadWord08);

uint32_t ReadWord10(uint32_t record) {
  vdk::guest::Enter(kReadWord10Set);
  return At<vdk::be_u32>(record + kWord10);
}
VDK_GUEST_FUNCTION(kReadWord10Set, ReadWord10);

uint32_t ReadWord24(uint32_t record) {
  vdk::guest::Enter(kReadWord24Set);
  return At<vdk::be_u32>(record + kWord24);
}
VDK_GUEST_FUNCTION(kReadWord24Set, ReadWord24);

uint32_t ReadWord2C(uint32_t record) {
  vdk::guest::Enter(kReadWord2CSet);
  return At<vdk::be_u32>(record + kWord2C);
}
VDK_GUEST_FUNCTION(kReadWord2CSet, ReadWord2C);

uint32_t ReadLinkedWord5C(uint32_t record) {
  vdk::guest::Enter(kReadLinkedWord5C);
  const uint32_t linked = At<vdk::be_u32>(record + kWord04);
  return At<vdk::be_u32>(linked + kLinkedWord5C);
}
VDK_GUEST_FUNCTION(kReadLinkedWord5C, ReadLinkedWord5C);

float ReadFloat48(uint32_t record) {
  vdk::guest::Enter(kReadFloat48);
  return At<vdk::be_f32>(record + kFloat48);
}
VDK_GUEST_FUNCTION(kReadFloat48, ReadFloat48);

// Also StoreFloatAt72 of a callback table.
inline constexpr vdk::guest::EntrySet<kWriteFloat48, kStoreFloatAt72> kWriteFloat48Set;
void WriteFloat48(uint32_t record, float value) {
  vdk::guest::Enter(kWriteFloat48Set);
  At<vdk::be_f32>(record + kFloat48) = value;
}
VDK_GUEST_FUNCTION(kWriteFloat48Set, WriteFloat48);

uint32_t GetAnimationStateWord54(vdk::GuestPtr<AnimationComponent> animation) {
  vdk::guest::Enter(kGetAnimationStateWord54);
  return vdk::GuestPtr<AnimationState>(animation->state)->word_84;
}
VDK_GUEST_FUNCTION(kGetAnimationStateWord54, GetAnimationStateWord54);

void CopyVectorOrSetDefaultX(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyVectorOrSetDefaultX);
  // Moved as words: the floats are only copied.
  const vdk::GuestPtr<vdk::be_u32> to(destination);
  to[0] = uint32_t{image::kZero.As<vdk::be_u32>()[0]};
  if (source == 0) return;
  const vdk::GuestPtr<vdk::be_u32> from(source);
  for (int i = 0; i < 3; ++i)
    to[i] = uint32_t{from[i]};
}
VDK_GUEST_FUNCTION(kCopyVectorOrSetDefaultX, CopyVectorOrSetDefaultX);

}  // namespace tavo::engine::objects
