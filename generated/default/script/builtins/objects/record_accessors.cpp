// One-step record accessors that the image's handler and method tables point at. Most read or
// write fields of a scene node; the rest touch fields of records their callers choose. None tests
// its record address.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"

namespace tavo::script::builtins {
namespace {

using vdk::be_f32;
using vdk::be_u32;
using vdk::be_u8;
using vdk::guest::At;
using vdk::guest::Entry;
using Node = engine::scene::SceneNode;

// Fields of the caller-chosen records that the byte writers and field-address getters touch.
inline constexpr uint32_t kByteField28 = 28;
inline constexpr uint32_t kByteField40 = 40;
inline constexpr uint32_t kByteField340 = 340;
inline constexpr uint32_t kByteField347 = 347;
// The two getters below add these to a record address and return the sum. Nothing in this file
// loads from them, unlike the byte offsets above.
inline constexpr uint32_t kFieldAddress364 = 364;
inline constexpr uint32_t kFieldAddress376 = 376;

// A setting of the image's data whose readers lie outside the script built-ins.
inline constexpr auto kSharedSetting = motion::camera::kMotionSharedFloat;

// Each entry ties a guest address to a signature, and the function's Enter call and its
// VDK_GUEST_FUNCTION line name the same entry, so a changed signature has to change here and in
// the function together.
inline constexpr Entry<0x82244000, uint32_t(vdk::GuestPtr<Node> node)> kGetNodeLocalTransform;
inline constexpr Entry<0x82244010, void(vdk::GuestPtr<Node> node, uint32_t word)> kWriteWordAt44;
inline constexpr Entry<0x82244018, void(vdk::GuestPtr<Node> node, uint32_t flags)> kSetNodeFlagWord;
inline constexpr Entry<0x82244020, uint32_t(vdk::GuestPtr<Node> node)> kGetNodeFlagWord;
inline constexpr Entry<0x82244028, uint32_t(vdk::GuestPtr<Node> node)> kTestNodeFlag4;
inline constexpr Entry<0x82244038, uint32_t(vdk::GuestPtr<Node> node)> kIsNodeStampCurrent;
inline constexpr Entry<0x82244060, void(vdk::GuestPtr<Node> node)> kMarkNodeStampCurrent;
inline constexpr Entry<0x82244070, void(vdk::GuestPtr<Node> node, float value)> kWriteFloatAt72;
inline constexpr Entry<0x82244078, void(uint32_t unused, float value)> kStoreSharedFloat;
inline constexpr Entry<0x82244088, void(uint32_t record, uint32_t value)> kWriteByteAt40;
inline constexpr Entry<0x82244090, void(uint32_t record, uint32_t value)> kWriteByteAt28;
inline constexpr Entry<0x82244098, uint32_t(uint32_t record)> kGetFirstRecordField364;
inline constexpr Entry<0x822440A8, uint32_t(uint32_t record)> kGetFirstRecordField376;
inline constexpr Entry<0x822440B8, void(uint32_t record)> kSetByteAt340;
inline constexpr Entry<0x822440C8, void(uint32_t record, uint32_t value)> kWriteByteAt347;

// Hands back the guest address held in the node's local field, not a copy, so a caller that writes
// through it changes the node's own transform.
uint32_t GetNodeLocalTransform(vdk::GuestPtr<Node> node) {
  vdk::guest::Enter(kGetNodeLocalTransform);
  return node->local.get().address();
}
VDK_GUEST_FUNCTION(kGetNodeLocalTransform, GetNodeLocalTransform);

// Replaces the whole mask; a caller that wants to add one category has to merge the old bits in
// first.
void WriteWordAt44(vdk::GuestPtr<Node> node, uint32_t word) {
  vdk::guest::Enter(kWriteWordAt44);
  node->category_mask = word;
}
VDK_GUEST_FUNCTION(kWriteWordAt44, WriteWordAt44);

// Overwrites all flags at once. To change one, read the word with GetNodeFlagWord, merge and
// store: writing 2 over 5 leaves 2, and TestNodeFlag4 then gives 0.
void SetNodeFlagWord(vdk::GuestPtr<Node> node, uint32_t flags) {
  vdk::guest::Enter(kSetNodeFlagWord);
  node->flags = flags;
}
VDK_GUEST_FUNCTION(kSetNodeFlagWord, SetNodeFlagWord);

uint32_t GetNodeFlagWord(vdk::GuestPtr<Node> node) {
  vdk::guest::Enter(kGetNodeFlagWord);
  return node->flags;
}
VDK_GUEST_FUNCTION(kGetNodeFlagWord, GetNodeFlagWord);

uint32_t TestNodeFlag4(vdk::GuestPtr<Node> node) {
  vdk::guest::Enter(kTestNodeFlag4);
  // The result is the masked bit, 4 or 0, and not 1: flags of 6 give 4, flags of 3 give 0. Test it
  // against zero.
  return node->flags & 4u;
}
VDK_GUEST_FUNCTION(kTestNodeFlag4, TestNodeFlag4);

uint32_t IsNodeStampCurrent(vdk::GuestPtr<Node> node) {
  vdk::guest::Enter(kIsNodeStampCurrent);
  const int32_t stamp = node->stamp;
  // Equality, not order, decides: a stamp above the global one is as stale as one below it. The
  // pinned stamp counts as current whatever the global value is.
  return stamp == *engine::scene::kGlobalUpdateStamp || stamp == engine::scene::kPinnedStamp;
}
VDK_GUEST_FUNCTION(kIsNodeStampCurrent, IsNodeStampCurrent);

void MarkNodeStampCurrent(vdk::GuestPtr<Node> node) {
  vdk::guest::Enter(kMarkNodeStampCurrent);
  // The node stays current only until the global stamp changes. A pinned node marked here loses
  // its pin, because the same field holds both.
  node->stamp = *engine::scene::kGlobalUpdateStamp;
}
VDK_GUEST_FUNCTION(kMarkNodeStampCurrent, MarkNodeStampCurrent);

void WriteFloatAt72(vdk::GuestPtr<Node> node, float value) {
  vdk::guest::Enter(kWriteFloatAt72);
  // Stored as given, with no clamping to a range.
  node->opacity = value;
}
VDK_GUEST_FUNCTION(kWriteFloatAt72, WriteFloatAt72);

// The first parameter is ignored but keeps the float in second place, as the entry's signature has
// it. The value is one global, so the last call wins for every reader.
void StoreSharedFloat(uint32_t /*unused*/, float value) {
  vdk::guest::Enter(kStoreSharedFloat);
  *kSharedSetting = value;
}
VDK_GUEST_FUNCTION(kStoreSharedFloat, StoreSharedFloat);

void WriteByteAt40(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kWriteByteAt40);
  // Only the low byte survives: 0x1FF stores 0xFF, and 0x100 stores 0 although the argument was
  // not zero.
  At<be_u8>(record + kByteField40) = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kWriteByteAt40, WriteByteAt40);

void WriteByteAt28(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kWriteByteAt28);
  At<be_u8>(record + kByteField28) = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kWriteByteAt28, WriteByteAt28);

// The address of a field of the record that the word at +4 of the record points at, whose first
// word in turn addresses the record holding the field.
uint32_t GetFirstRecordField364(uint32_t record) {
  vdk::guest::Enter(kGetFirstRecordField364);
  // Two loads, then an addition: if the word at record + 4 is P and the word at P is 0x1000, the
  // result is 0x116C. A zero word at P gives 364, so a nonzero result does not prove that a record
  // exists.
  return At<be_u32>(At<be_u32>(record + 4)) + kFieldAddress364;
}
VDK_GUEST_FUNCTION(kGetFirstRecordField364, GetFirstRecordField364);

uint32_t GetFirstRecordField376(uint32_t record) {
  vdk::guest::Enter(kGetFirstRecordField376);
  // Follows the same two loads as the getter above and ends 12 bytes further on in the same
  // record.
  return At<be_u32>(At<be_u32>(record + 4)) + kFieldAddress376;
}
VDK_GUEST_FUNCTION(kGetFirstRecordField376, GetFirstRecordField376);

void SetByteAt340(uint32_t record) {
  vdk::guest::Enter(kSetByteAt340);
  // This only ever sets the byte; no accessor here takes a value for it or clears it.
  At<be_u8>(record + kByteField340) = 1;
}
VDK_GUEST_FUNCTION(kSetByteAt340, SetByteAt340);

void WriteByteAt347(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kWriteByteAt347);
  At<be_u8>(record + kByteField347) = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kWriteByteAt347, WriteByteAt347);

}  // namespace
}  // namespace tavo::script::builtins
