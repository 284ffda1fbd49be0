// One-load getters of records that the image's tables reach by address: fixed fields, fields of
// the record a first record's +4 word points to, three-word copies, the element material's flag
// word, a global stamp stored into a record and the low word of the time base. Entries with the
// same code share one body.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/clock.h>

#include "engine/scene/scene_records.h"
#include "resource/shared/shared_api.h"
#include "script/queries/queries_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::queries {
namespace {

using vdk::guest::At;
using vdk::guest::Entry;
using vdk::guest::EntrySet;

// Reads through a big-endian type, so the answer is in host byte order: guest bytes 00 00 01 02
// give 0x102. There is no null test here; a getter that accepts a null record has to test before
// it calls this.
uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}
// The byte is zero-extended: 0xFF answers 255, not -1.
uint32_t Byte(uint32_t address) {
  return At<vdk::be_u8>(address);
}
// Two loads: the first takes a pointer P from record + 4, the second the word at P + offset. The
// offset therefore counts from the linked record, not from the one passed in.
uint32_t Linked(uint32_t record, uint32_t offset) {
  return view_control::GetLinkedWord(record, offset);
}
// Copies the words as integers, so float bit patterns, NaNs included, pass through unchanged. Each
// word is stored before the next is loaded, so overlap matters: with destination = source + 4, the
// first word ends up in all three places.
uint32_t CopyThreeWords(uint32_t source, uint32_t destination) {
  for (uint32_t k = 0; k < 3; ++k)
    At<vdk::be_u32>(destination + 4 * k) = Word(source + 4 * k);
  // The answer is the third word, not a status or the destination: CopyVectorAt36 on record R
  // copies R+36, R+40 and R+44 and answers the word at R+44.
  return Word(source + 8);
}

using Getter = uint32_t(uint32_t record);
using Copier = uint32_t(uint32_t source, uint32_t destination);

// A set gathers several guest addresses under one body, so a change to GetWordAt0 changes what all
// of these entries answer. The bare address has no name of its own in queries_api.h.
inline constexpr EntrySet<kGetFirstWordA, kGetFirstWordB, 0x822591B0> kWordAt0;
inline constexpr EntrySet<kLoadWordAt4, kGetSecondWordA, kGetSecondWordB, 0x822591D8, 0x82259230>
    kWordAt4;
inline constexpr EntrySet<0x82259160, 0x82259208> kWordAt8;
inline constexpr Entry<0x82259158, Getter> kWordAt28;
inline constexpr Entry<0x82259180, Getter> kWordAt32;
inline constexpr Entry<0x82259178, Getter> kWordAt36;
inline constexpr Entry<0x82259188, Getter> kWordAt44;
inline constexpr Entry<0x82259190, Getter> kWordAt56;
inline constexpr Entry<0x822591C0, Getter> kByteAt2;
inline constexpr Entry<0x82259238, Getter> kByteAt28;
inline constexpr Entry<0x82259240, Getter> kByteAt342OrOne;
inline constexpr Entry<0x82259260, Getter> kByteAt362OrOne;
// The numbers in the names are decimal byte offsets. The +44 getter of this group uses
// kGetLinkedWord44 from queries_api.h instead of an entry declared here.
inline constexpr Entry<0x822591C8, Getter> kLinkedWordAt0;
inline constexpr Entry<0x822591F8, Getter> kLinkedWordAt36;
inline constexpr Entry<0x822591E0, Getter> kLinkedWordAt60;
inline constexpr Entry<0x82259210, Getter> kLinkedWordAt68;
inline constexpr Entry<0x822590F8, Copier> kCopyVectorAt4;
inline constexpr Entry<0x82259118, Copier> kCopyVectorAt20;
inline constexpr Entry<0x82259138, Copier> kCopyVectorAt36;
inline constexpr Entry<0x82259198, void(uint32_t record)> kStoreGlobalWordAt40;
inline constexpr Entry<0x82259280, uint32_t()> kReadTimeBaseLow;
inline constexpr Entry<0x82255BE8, uint32_t(uint32_t record)> kGetElementMaterialFlags;

}  // namespace

// ---- Fixed fields

uint32_t GetWordAt0(uint32_t record) {
  vdk::guest::Enter(kWordAt0);
  return Word(record);
}
VDK_GUEST_FUNCTION(kWordAt0, GetWordAt0);

uint32_t GetWordAt4(uint32_t record) {
  vdk::guest::Enter(kWordAt4);
  return Word(record + 4);
}
VDK_GUEST_FUNCTION(kWordAt4, GetWordAt4);

uint32_t GetWordAt8(uint32_t record) {
  vdk::guest::Enter(kWordAt8);
  return Word(record + 8);
}
VDK_GUEST_FUNCTION(kWordAt8, GetWordAt8);

uint32_t GetWordAt28(uint32_t record) {
  vdk::guest::Enter(kWordAt28);
  return Word(record + 28);
}
VDK_GUEST_FUNCTION(kWordAt28, GetWordAt28);

uint32_t GetWordAt32(uint32_t record) {
  vdk::guest::Enter(kWordAt32);
  return Word(record + 32);
}
VDK_GUEST_FUNCTION(kWordAt32, GetWordAt32);

uint32_t GetWordAt36(uint32_t record) {
  vdk::guest::Enter(kWordAt36);
  return Word(record + 36);
}
VDK_GUEST_FUNCTION(kWordAt36, GetWordAt36);

uint32_t GetWordAt44(uint32_t record) {
  vdk::guest::Enter(kWordAt44);
  return Word(record + 44);
}
VDK_GUEST_FUNCTION(kWordAt44, GetWordAt44);

uint32_t GetWordAt56(uint32_t record) {
  vdk::guest::Enter(kWordAt56);
  return Word(record + 56);
}
VDK_GUEST_FUNCTION(kWordAt56, GetWordAt56);

// In big-endian layout this is the third byte of the word at +0: if GetWordAt0 answers 0x11223344,
// this answers 0x33.
uint32_t GetByteAt2(uint32_t record) {
  vdk::guest::Enter(kByteAt2);
  return Byte(record + 2);
}
VDK_GUEST_FUNCTION(kByteAt2, GetByteAt2);

// The most significant byte of the word GetWordAt28 reads: 0x01020304 there answers 1 here.
uint32_t GetByteAt28(uint32_t record) {
  vdk::guest::Enter(kByteAt28);
  return Byte(record + 28);
}
VDK_GUEST_FUNCTION(kByteAt28, GetByteAt28);

// A null record answers 1 without a read.
uint32_t GetByteAt342OrOne(uint32_t record) {
  vdk::guest::Enter(kByteAt342OrOne);
  return record == 0 ? 1u : Byte(record + 342);
}
VDK_GUEST_FUNCTION(kByteAt342OrOne, GetByteAt342OrOne);

// Same null rule as the +342 getter: a caller can't tell a null record from a byte that holds 1.
uint32_t GetByteAt362OrOne(uint32_t record) {
  vdk::guest::Enter(kByteAt362OrOne);
  return record == 0 ? 1u : Byte(record + 362);
}
VDK_GUEST_FUNCTION(kByteAt362OrOne, GetByteAt362OrOne);

// ---- Fields of the record the +4 word points to

uint32_t GetLinkedWordAt0(uint32_t record) {
  vdk::guest::Enter(kLinkedWordAt0);
  return Linked(record, 0);
}
VDK_GUEST_FUNCTION(kLinkedWordAt0, GetLinkedWordAt0);

uint32_t GetLinkedWordAt36(uint32_t record) {
  vdk::guest::Enter(kLinkedWordAt36);
  return Linked(record, 36);
}
VDK_GUEST_FUNCTION(kLinkedWordAt36, GetLinkedWordAt36);

uint32_t GetLinkedWordAt44(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord44);
  return Linked(record, 44);
}
VDK_GUEST_FUNCTION(kGetLinkedWord44, GetLinkedWordAt44);

uint32_t GetLinkedWordAt60(uint32_t record) {
  vdk::guest::Enter(kLinkedWordAt60);
  return Linked(record, 60);
}
VDK_GUEST_FUNCTION(kLinkedWordAt60, GetLinkedWordAt60);

uint32_t GetLinkedWordAt68(uint32_t record) {
  vdk::guest::Enter(kLinkedWordAt68);
  return Linked(record, 68);
}
VDK_GUEST_FUNCTION(kLinkedWordAt68, GetLinkedWordAt68);

// ---- Three-word copies (the last word copied is the answer)

uint32_t CopyVectorAt4(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCopyVectorAt4);
  return CopyThreeWords(source + 4, destination);
}
VDK_GUEST_FUNCTION(kCopyVectorAt4, CopyVectorAt4);

uint32_t CopyVectorAt20(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCopyVectorAt20);
  return CopyThreeWords(source + 20, destination);
}
VDK_GUEST_FUNCTION(kCopyVectorAt20, CopyVectorAt20);

uint32_t CopyVectorAt36(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCopyVectorAt36);
  return CopyThreeWords(source + 36, destination);
}
VDK_GUEST_FUNCTION(kCopyVectorAt36, CopyVectorAt36);

// ---- The rest

void StoreGlobalWordAt40(uint32_t record) {
  vdk::guest::Enter(kStoreGlobalWordAt40);
  // The global is read at the time of the call, so the record keeps that stamp until something
  // writes +40 again.
  At<vdk::be_s32>(record + 40) = *engine::scene::kGlobalUpdateStamp;
}
VDK_GUEST_FUNCTION(kStoreGlobalWordAt40, StoreGlobalWordAt40);

// The time base's low word (the second big-endian word of the 64-bit count).
uint32_t ReadTimeBaseLow() {
  vdk::guest::Enter(kReadTimeBaseLow);
  uint64_t ticks = vdk::chrono::Clock::QueryGuestTickCount();
  // A low word of 0 is not accepted at the first reading: a count of 0x100000000 causes one more
  // query. The second reading is taken as it is, so 0 is answered only if that one has a zero low
  // word too.
  if (static_cast<uint32_t>(ticks) == 0) ticks = vdk::chrono::Clock::QueryGuestTickCount();
  // The upper half is dropped, so the answer wraps at 2^32. Unsigned subtraction still gives the
  // right interval across one wrap: 0x10 - 0xFFFFFFF0 = 0x20.
  return static_cast<uint32_t>(ticks);
}
VDK_GUEST_FUNCTION(kReadTimeBaseLow, ReadTimeBaseLow);

// The 16-bit material flags of the geometry element at +32, or 0 without element or material.
uint32_t GetElementMaterialFlags(uint32_t record) {
  vdk::guest::Enter(kGetElementMaterialFlags);
  // Without this test a null record would have its element read from guest address 32.
  if (record == 0) return 0;
  const uint32_t element = Word(record + 32);
  // The element must be known to be set before it is passed on as a material reference below.
  if (resource::shared::kIsPointerSet(element) == 0) return 0;
  const uint32_t material =
      resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr(element));
  // Both 0 and all ones count as no material, and neither may reach the flags call. The caller
  // sees the same 0 for a missing record, element or material as for a material with no flag set.
  if (material == 0 || material == 0xFFFFFFFFu) return 0;
  return resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr(material));
}
VDK_GUEST_FUNCTION(kGetElementMaterialFlags, GetElementMaterialFlags);

}  // namespace tavo::script::queries
