// One-line routines of the object layer that the console image reaches through its handler and
// callback tables: field getters and setters, getters through a linked record, constant answers
// and empty routines. Each table slot names its own entry, so one body serves every entry of the
// same effect.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;
using vdk::guest::Entry;
using vdk::guest::EntrySet;

using Getter = uint32_t(uint32_t record);
using Setter = void(uint32_t record, uint32_t value);

// The word at the offset of the record; through a record: the word at the offset of the record
// whose address is the word +4.
uint32_t WordAt(uint32_t record, uint32_t offset) {
  // The big-endian word becomes a host value on reading. The record is not tested, so the getters
  // built on this need a readable address.
  return At<vdk::be_u32>(record + offset);
}
// Two reads in order: the word at +4 gives the second record's address, then the offset applies
// there. With record 0x1000 holding 0x2000 at +4, offset 0x3C reads address 0x203C. The link is
// followed untested, so it must be set before a linked getter runs.
uint32_t LinkedWordAt(uint32_t record, uint32_t offset) {
  return WordAt(WordAt(record, 4), offset);
}
// The host value is stored big-endian, the form WordAt expects when it reads the word back.
void StoreWordAt(uint32_t record, uint32_t offset, uint32_t value) {
  At<vdk::be_u32>(record + offset) = value;
}

// ---- Getters ---------------------------------------------------------------------------------

inline constexpr Entry<0x82126850, Getter> kGetWord00;
// The set joins eleven further addresses to the entry above. Both Enter and VDK_GUEST_FUNCTION
// name the set rather than the single entry, so a new address with the same effect is added here
// and the body stays as it is.
inline constexpr EntrySet<kGetWord00, 0x82126FD8, 0x82127008, 0x82127010, 0x821287F8, 0x8212C618,
                          0x8212F728, 0x8212F7C8, 0x8212F7E0, 0x8212C630, 0x8212C638, 0x8212C640>
    kGetWord00Set;
uint32_t GetWord00(uint32_t record) {
  vdk::guest::Enter(kGetWord00Set);
  return WordAt(record, 0x00);
}
VDK_GUEST_FUNCTION(kGetWord00Set, GetWord00);

inline constexpr Entry<0x82126FE0, Getter> kGetWord04;
inline constexpr EntrySet<kGetWord04, 0x82127028, 0x82127050, 0x82127FD8, 0x82128800, 0x8212C670,
                          0x8212F730, 0x8212F7D0, 0x8212F7E8, 0x82131220, 0x82131D18, 0x82132938,
                          0x82132BA8, 0x8212A4D0, 0x8212C620, 0x8212C658, 0x8212C688>
    kGetWord04Set;
uint32_t GetWord04(uint32_t record) {
  vdk::guest::Enter(kGetWord04Set);
  return WordAt(record, 0x04);
}
VDK_GUEST_FUNCTION(kGetWord04Set, GetWord04);

// The first also reads an object info's key.
inline constexpr Entry<0x82126858, Getter> kGetWord08;
inline constexpr EntrySet<kGetWord08, 0x82126E30, 0x82128650, 0x8212F800> kGetWord08Set;
uint32_t GetWord08(uint32_t record) {
  vdk::guest::Enter(kGetWord08Set);
  return WordAt(record, 0x08);
}
VDK_GUEST_FUNCTION(kGetWord08Set, GetWord08);

inline constexpr Entry<0x82131A60, Getter> kGetWord0C;
uint32_t GetWord0C(uint32_t record) {
  vdk::guest::Enter(kGetWord0C);
  return WordAt(record, 0x0C);
}
VDK_GUEST_FUNCTION(kGetWord0C, GetWord0C);

inline constexpr Entry<0x8212F7C0, Getter> kGetWord1C;
inline constexpr EntrySet<kGetWord1C, 0x82132BA0> kGetWord1CSet;
uint32_t GetWord1C(uint32_t record) {
  vdk::guest::Enter(kGetWord1CSet);
  return WordAt(record, 0x1C);
}
VDK_GUEST_FUNCTION(kGetWord1CSet, GetWord1C);

inline constexpr Entry<0x82126FF0, Getter> kGetWord20;
inline constexpr EntrySet<kGetWord20, 0x82128810, 0x8212A4D8> kGetWord20Set;
// Called right after SetWord20 on the same record, this returns the value just stored, as both use
// offset 0x20.
uint32_t GetWord20(uint32_t record) {
  vdk::guest::Enter(kGetWord20Set);
  return WordAt(record, 0x20);
}
VDK_GUEST_FUNCTION(kGetWord20Set, GetWord20);

inline constexpr Entry<0x82126FE8, Getter> kGetWord24;
inline constexpr EntrySet<kGetWord24, 0x82128808, 0x8212C628, 0x8212F7D8, 0x82131D20, 0x82132BB0>
    kGetWord24Set;
uint32_t GetWord24(uint32_t record) {
  vdk::guest::Enter(kGetWord24Set);
  return WordAt(record, 0x24);
}
VDK_GUEST_FUNCTION(kGetWord24Set, GetWord24);

inline constexpr Entry<0x82127F68, Getter> kGetWord28;
uint32_t GetWord28(uint32_t record) {
  vdk::guest::Enter(kGetWord28);
  return WordAt(record, 0x28);
}
VDK_GUEST_FUNCTION(kGetWord28, GetWord28);

inline constexpr Entry<0x82126860, Getter> kGetByte10;
// The byte is widened without sign, so 0xFF comes back as 255. A word read at this offset would
// also bring in the three bytes after it and put the wanted byte at the top.
uint32_t GetByte10(uint32_t record) {
  vdk::guest::Enter(kGetByte10);
  return At<vdk::be_u8>(record + 0x10);
}
VDK_GUEST_FUNCTION(kGetByte10, GetByte10);

// Through the record at +4.
inline constexpr Entry<0x82127018, Getter> kGetLinkedWord00;
inline constexpr EntrySet<kGetLinkedWord00, 0x8212C648> kGetLinkedWord00Set;
// With offset 0 the answer is the linked record's first word, not the link. For a record whose +4
// word is 0x2000, GetWord04 gives 0x2000 and this gives the word stored at 0x2000.
uint32_t GetLinkedWord00(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord00Set);
  return LinkedWordAt(record, 0x00);
}
VDK_GUEST_FUNCTION(kGetLinkedWord00Set, GetLinkedWord00);

inline constexpr Entry<0x82127030, Getter> kGetLinkedWord08;
uint32_t GetLinkedWord08(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord08);
  return LinkedWordAt(record, 0x08);
}
VDK_GUEST_FUNCTION(kGetLinkedWord08, GetLinkedWord08);

inline constexpr Entry<0x8212C660, Getter> kGetLinkedWord30;
uint32_t GetLinkedWord30(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord30);
  return LinkedWordAt(record, 0x30);
}
VDK_GUEST_FUNCTION(kGetLinkedWord30, GetLinkedWord30);

inline constexpr Entry<0x8212C690, Getter> kGetLinkedWord38;
uint32_t GetLinkedWord38(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord38);
  return LinkedWordAt(record, 0x38);
}
VDK_GUEST_FUNCTION(kGetLinkedWord38, GetLinkedWord38);

inline constexpr Entry<0x82127040, Getter> kGetLinkedWord3C;
inline constexpr EntrySet<kGetLinkedWord3C, 0x8212C678> kGetLinkedWord3CSet;
uint32_t GetLinkedWord3C(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord3CSet);
  return LinkedWordAt(record, 0x3C);
}
VDK_GUEST_FUNCTION(kGetLinkedWord3CSet, GetLinkedWord3C);

inline constexpr Entry<0x82127058, Getter> kGetLinkedWord44;
inline constexpr EntrySet<kGetLinkedWord44, 0x8212C6A0> kGetLinkedWord44Set;
uint32_t GetLinkedWord44(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord44Set);
  return LinkedWordAt(record, 0x44);
}
VDK_GUEST_FUNCTION(kGetLinkedWord44Set, GetLinkedWord44);

inline constexpr Entry<0x8212F7F0, Getter> kGetLinkedWord48;
uint32_t GetLinkedWord48(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord48);
  return LinkedWordAt(record, 0x48);
}
VDK_GUEST_FUNCTION(kGetLinkedWord48, GetLinkedWord48);

inline constexpr Entry<0x8212F808, Getter> kGetLinkedWord50;
uint32_t GetLinkedWord50(uint32_t record) {
  vdk::guest::Enter(kGetLinkedWord50);
  return LinkedWordAt(record, 0x50);
}
VDK_GUEST_FUNCTION(kGetLinkedWord50, GetLinkedWord50);

// ---- Setters ---------------------------------------------------------------------------------

// Also the volume component's volume store (SetVolumeRecord, SetObjectZoneList) at 0x8211F3D0.
inline constexpr Entry<0x82127FD0, Setter> kSetWord00;
inline constexpr EntrySet<kSetWord00, 0x8211F3D0> kSetWord00Set;
// The old word is overwritten without being freed or returned, so a caller that still needs it
// must read it first, for instance through GetWord00.
void SetWord00(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord00Set);
  StoreWordAt(record, 0x00, value);
}
VDK_GUEST_FUNCTION(kSetWord00Set, SetWord00);

inline constexpr Entry<0x82127FE0, Setter> kSetWord04;
// On a record that the linked getters read, this changes which record they follow: after storing
// 0x3000, GetLinkedWord08 reads address 0x3008.
void SetWord04(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord04);
  StoreWordAt(record, 0x04, value);
}
VDK_GUEST_FUNCTION(kSetWord04, SetWord04);

inline constexpr Entry<0x82127FE8, Setter> kSetWord08;
void SetWord08(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord08);
  StoreWordAt(record, 0x08, value);
}
VDK_GUEST_FUNCTION(kSetWord08, SetWord08);

inline constexpr Entry<0x82125348, Setter> kSetWord0C;
void SetWord0C(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord0C);
  StoreWordAt(record, 0x0C, value);
}
VDK_GUEST_FUNCTION(kSetWord0C, SetWord0C);

inline constexpr Entry<0x82128818, Setter> kSetWord20;
void SetWord20(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord20);
  StoreWordAt(record, 0x20, value);
}
VDK_GUEST_FUNCTION(kSetWord20, SetWord20);

inline constexpr Entry<0x82127F70, Setter> kSetWord28;
void SetWord28(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord28);
  StoreWordAt(record, 0x28, value);
}
VDK_GUEST_FUNCTION(kSetWord28, SetWord28);

inline constexpr Entry<0x82128820, Setter> kSetWord2C;
void SetWord2C(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord2C);
  StoreWordAt(record, 0x2C, value);
}
VDK_GUEST_FUNCTION(kSetWord2C, SetWord2C);

inline constexpr Entry<0x82128828, Setter> kSetWord30;
void SetWord30(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord30);
  StoreWordAt(record, 0x30, value);
}
VDK_GUEST_FUNCTION(kSetWord30, SetWord30);

inline constexpr Entry<0x82126FF8, Setter> kSetWord34;
void SetWord34(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord34);
  StoreWordAt(record, 0x34, value);
}
VDK_GUEST_FUNCTION(kSetWord34, SetWord34);

inline constexpr Entry<0x82127000, Setter> kSetWord38;
inline constexpr EntrySet<kSetWord38, 0x82127F60> kSetWord38Set;
void SetWord38(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetWord38Set);
  StoreWordAt(record, 0x38, value);
}
VDK_GUEST_FUNCTION(kSetWord38Set, SetWord38);

inline constexpr Entry<0x82127FB8, void(uint32_t record, uint8_t bits)> kOrByte4F;
// Bits are only added: a byte of 0x01 with bits 0x04 becomes 0x05, and bits of 0 leave it as it
// was.
void OrByte4F(uint32_t record, uint8_t bits) {
  vdk::guest::Enter(kOrByte4F);
  vdk::be_u8& byte = At<vdk::be_u8>(record + 0x4F);
  byte = static_cast<uint8_t>(byte | bits);
}
VDK_GUEST_FUNCTION(kOrByte4F, OrByte4F);

inline constexpr Entry<0x82127FA8, uint32_t(uint32_t record, uint8_t mask)> kTestByte4FBits;
// The answer is the masked bits in place, not 0 or 1: byte 0x06 with mask 0x04 gives 4. Callers
// should test for nonzero; with a mask of several bits, nonzero means at least one is set.
uint32_t TestByte4FBits(uint32_t record, uint8_t mask) {
  vdk::guest::Enter(kTestByte4FBits);
  return At<vdk::be_u8>(record + 0x4F) & mask;
}
VDK_GUEST_FUNCTION(kTestByte4FBits, TestByte4FBits);

// ---- Element addresses and small updates ----------------------------------------------------

inline constexpr Entry<0x82128640, uint32_t(uint32_t base, uint32_t index)> kElementAt128;
// Elements are 128 bytes apart, so base 0x1000 and index 3 give 0x1180. Only the address is
// computed; no memory is read and the index is not checked against a length.
uint32_t ElementAt128(uint32_t base, uint32_t index) {
  vdk::guest::Enter(kElementAt128);
  return base + 128u * index;  // wraps as the guest's 32-bit arithmetic
}
VDK_GUEST_FUNCTION(kElementAt128, ElementAt128);

// Copies of the scene tree's node stamp operation.
inline constexpr Entry<0x82128840, void(scene::NodePtr node)> kStampNodeCopy;
inline constexpr EntrySet<kStampNodeCopy, 0x82131D28> kStampNodeCopies;
void StampNodeCopy(scene::NodePtr node) {
  vdk::guest::Enter(kStampNodeCopies);
  // The global stamp is read at the call, so the node keeps the value of this moment and does not
  // follow later changes. The node must not be null.
  node->stamp = *scene::kGlobalUpdateStamp;
}
VDK_GUEST_FUNCTION(kStampNodeCopies, StampNodeCopy);

inline constexpr Entry<0x82132B48, void(vdk::GuestPtr<AnimationComponent> animation)> kAddScriptRun;
void AddScriptRun(vdk::GuestPtr<AnimationComponent> animation) {
  vdk::guest::Enter(kAddScriptRun);
  // A null component is passed over, so callers need not test for one. The sum is cut to 16 bits:
  // from a count of 65535 the next call stores 0, not 65536.
  if (animation) animation->script_runs = static_cast<uint16_t>(animation->script_runs + 1);
}
VDK_GUEST_FUNCTION(kAddScriptRun, AddScriptRun);

// The script-run count, 0 for no component.
inline constexpr Entry<0x82132B60, uint32_t(vdk::GuestPtr<AnimationComponent> animation)>
    kGetScriptRunCount;
// Zero has more than one meaning: no component, no run counted yet, or a count that AddScriptRun
// has wrapped past 65535.
uint32_t GetScriptRunCount(vdk::GuestPtr<AnimationComponent> animation) {
  vdk::guest::Enter(kGetScriptRunCount);
  return animation ? static_cast<uint32_t>(animation->script_runs) : 0u;
}
VDK_GUEST_FUNCTION(kGetScriptRunCount, GetScriptRunCount);

// ---- Descriptor and node flags ---------------------------------------------------------------

inline constexpr Entry<0x82128020, uint32_t(vdk::GuestPtr<DescriptorComponent> descriptor)>
    kIsDescriptorKept;
// Unlike the script-run pair, this uses its component without a null test, so the descriptor must
// be a valid one. The answer is exactly 1 or 0.
uint32_t IsDescriptorKept(vdk::GuestPtr<DescriptorComponent> descriptor) {
  vdk::guest::Enter(kIsDescriptorKept);
  return kStateKeptOnTeardown.Get(descriptor->flags) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kIsDescriptorKept, IsDescriptorKept);

inline constexpr Entry<0x82127FF0, void(vdk::GuestPtr<DescriptorComponent> descriptor, uint8_t on)>
    kSetDescriptorKept;
void SetDescriptorKept(vdk::GuestPtr<DescriptorComponent> descriptor, uint8_t on) {
  vdk::guest::Enter(kSetDescriptorKept);
  // Any nonzero value switches the flag on, so 2 has the same effect as 1; 0 switches it off.
  // IsDescriptorKept reads it back through the same accessor.
  kStateKeptOnTeardown.Set(descriptor->flags, on != 0);
}
VDK_GUEST_FUNCTION(kSetDescriptorKept, SetDescriptorKept);

inline constexpr Entry<0x82128830, uint32_t(scene::NodePtr node)> kIsNodeMarked;
uint32_t IsNodeMarked(scene::NodePtr node) {
  vdk::guest::Enter(kIsNodeMarked);
  // The masked flag is returned as it stands, not turned into 1 as IsDescriptorKept does, so the
  // result should be tested for nonzero.
  return node->flags & scene::kNodeFlagMarked;
}
VDK_GUEST_FUNCTION(kIsNodeMarked, IsNodeMarked);

// ---- Record creators -------------------------------------------------------------------------

// A new block of the size (first channel) whose first three words (a list header) are cleared; 0
// when the allocator refuses it.
uint32_t NewListHeaderOfSize(uint32_t size) {
  const uint32_t block = memory::kEngineAlloc(size, 0);
  // Leaving here matters: a refused block has address 0, and the loop would otherwise store at
  // guest addresses 0, 4 and 8.
  if (block == 0) return 0;
  // Offsets 0, 4 and 8 are cleared whatever the size, so the size must be at least 12. Bytes from
  // 12 on keep what the allocator left there.
  for (uint32_t offset = 0; offset < 12; offset += 4)
    StoreWordAt(block, offset, 0);
  return block;
}

inline constexpr Entry<0x8212C458, uint32_t()> kNewListHeader16;
// The block is four words long but only three are cleared; the word at +12 must be written by the
// caller before anything reads it. A result of 0 means no block.
uint32_t NewListHeader16() {
  vdk::guest::Enter(kNewListHeader16);
  return NewListHeaderOfSize(16);
}
VDK_GUEST_FUNCTION(kNewListHeader16, NewListHeader16);

inline constexpr Entry<0x8212C490, uint32_t()> kNewListHeader;
inline constexpr EntrySet<kNewListHeader, 0x8212C4C8> kNewListHeaders;
// Here the three cleared words fill the block exactly, so no byte is left unset. As above, 0 means
// the allocation was refused.
uint32_t NewListHeader() {
  vdk::guest::Enter(kNewListHeaders);
  return NewListHeaderOfSize(12);
}
VDK_GUEST_FUNCTION(kNewListHeaders, NewListHeader);

// ---- Constant answers and empty routines -----------------------------------------------------

uint32_t AnswerMinusOne() {
  vdk::guest::Enter(kAnswerMinusOne);
  return 0xFFFFFFFFu;
}
VDK_GUEST_FUNCTION(kAnswerMinusOne, AnswerMinusOne);

inline constexpr Entry<0x82130850, uint32_t()> kAnswerZero;
inline constexpr EntrySet<kAnswerZero, 0x82130858> kAnswerZeroSet;
uint32_t AnswerZero() {
  vdk::guest::Enter(kAnswerZeroSet);
  return 0;
}
VDK_GUEST_FUNCTION(kAnswerZeroSet, AnswerZero);

// The empty level-step hook, the empty callback and the empty routines of the handler tables.
inline constexpr Entry<0x82126C88, void()> kEmptyLevelStepHook;
// Eleven addresses in all share the empty body. Work added to EmptyRoutine would run for every one
// of them, so an entry that needs to do something must first be taken out of this list.
inline constexpr EntrySet<kEmptyLevelStepHook, 0x8212BFA0, 0x8212C030, 0x82130830, 0x82130838,
                          0x82130840, 0x82130860, 0x82130C90, 0x82131188, 0x82131A78,
                          0x8212BB10>
    kEmptyRoutines;
void EmptyRoutine() {
  vdk::guest::Enter(kEmptyRoutines);
}
VDK_GUEST_FUNCTION(kEmptyRoutines, EmptyRoutine);

}  // namespace

}  // namespace tavo::engine::objects
