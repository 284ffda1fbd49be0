// Small members of core runtime classes: the text prefix appender, small table lookups, the byte
// payload test, record initialisers, the socket endpoint object and create-then-register calls.
#include "online/core_runtime/members/record_members.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/members/members_methods.h"
#include "online/core_runtime/members/members_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Operates on guest records through their addresses: a bounded text append, indexed lookups, a
// payload comparison, initialisers and calls through an interface's slots. Most of the functions
// stand alone and share no state. The socket endpoint's initialiser and deleting destructor use
// the same class table, and the two create-then-register calls differ in how they create but share
// the registration and undo step.
constexpr std::array<uint32_t, 3> kSocketEndpointSlots{
    kSocketEndpointObjectDeletingDestructorEntry.kAddress,
    foundation::kRefCountedAddRefEntry.kAddress, foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kSocketEndpointClass{"SocketEndpointObject",
                                                                kSocketEndpointSlots};

// Adds no cleanup of the endpoint's fields, the owner word included: it puts the table back and
// passes the flags on.
uint32_t SocketEndpointDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SocketEndpointDeletingDestructor">();
  return strings::DeleteRestoringTable(object, flags, SocketEndpointObjectTable());
}
VDK_GUEST_FUNCTION(kSocketEndpointObjectDeletingDestructorEntry, SocketEndpointDeletingDestructor);

void ZeroWords(uint32_t address, uint32_t words) {
  for (uint32_t n = 0; n < words; ++n)
    At<vdk::be_u32>(address + 4 * n) = 0;
}

}  // namespace

void AppendTextPrefix(uint32_t object, uint32_t buffer, uint32_t capacity) {
  vdk::guest::Enter<"AppendTextPrefix">();
  const uint32_t n = At<vdk::be_u32>(object + 4);
  if (n == 0) return;
  // The 32-byte local: the text and six zeros, cut at n when n is below 32.
  std::array<char, 32> local{};
  // The loop stops before the literal's own NUL; the zeroed array already supplies the terminator.
  for (uint32_t i = 0; i + 1 < sizeof(kTextPrefix); ++i)
    local[i] = kTextPrefix[i];
  // With n = 5 the first five characters remain. From 32 up nothing is cut, and the test also
  // keeps the index inside the array.
  if (n < local.size()) local[n] = '\0';
  // The buffer's text, measured within its capacity (a buffer without a NUL is full).
  uint32_t length = 0;
  // The capacity is compared first, so the byte just past the buffer is not read. A capacity of 0
  // gives no room and returns below.
  while (length < capacity && At<char>(buffer + length) != '\0')
    ++length;
  const uint32_t room = capacity - length;
  if (room == 0) return;
  // The bounded print of "%s": at most room - 1 characters and the NUL.
  uint32_t written = 0;
  // With capacity 16 and 10 characters present, room is 6: up to five characters go to offsets 10
  // to 14, and the NUL lands at 15 at the latest.
  while (written + 1 < room && local[written] != '\0') {
    At<char>(buffer + length + written) = local[written];
    ++written;
  }
  At<char>(buffer + length + written) = '\0';
}

uint32_t CountFlaggedEntries(uint32_t table) {
  vdk::guest::Enter<"CountFlaggedEntries">();
  const CountedEntryTable& record = At<CountedEntryTable>(table);
  const uint32_t count = record.count;
  const uint32_t entries = record.entries;
  uint32_t flagged = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The flags of entry 2 lie at 2 * 56 + 12 = 124 bytes from the array's start.
    const uint8_t flags = At<uint8_t>(entries + i * kCountedEntrySize + kCountedEntryFlagsOffset);
    if ((flags & kCountedEntryFlagBit) != 0) ++flagged;
  }
  return flagged;
}

// Index 0 is accepted without reading the owner. Another index must lie inside the array and its
// entry must be nonzero: with 12 bytes between first and end, index 2 may be valid and index 3 is
// not.
bool IsValidSlot(uint32_t owner, uint32_t index) {
  if (index == 0) return true;
  const uint32_t bounds = At<vdk::be_u32>(owner + kSlotArrayWordOffset);
  const ArrayBounds& array = At<ArrayBounds>(bounds);
  const uint32_t first = array.first;
  if (index >= strings::VectorElementCount(first, array.end, 4)) return false;
  return At<vdk::be_u32>(first + 4 * index) != 0u;
}

// Returns the address of the record's second word, not its value: index 2 gives first + 2 * 24 + 4
// = first + 52. An index outside the array gives 0.
uint32_t RecordFieldAt(uint32_t array, uint32_t index) {
  const ArrayBounds& bounds = At<ArrayBounds>(array);
  const uint32_t first = bounds.first;
  if (index >= strings::VectorElementCount(first, bounds.end, kFixedRecordSize)) return 0;
  return first + index * kFixedRecordSize + 4;
}

bool BytePayloadEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"BytePayloadEquals">();
  const BytePayload& left = At<BytePayload>(At<vdk::be_u32>(a + kBytePayloadRefPayloadOffset));
  const BytePayload& right = At<BytePayload>(At<vdk::be_u32>(b + kBytePayloadRefPayloadOffset));
  const uint32_t length = left.length;
  // Equal lengths are settled first, so one bound serves both payloads in the loop. Two empty
  // payloads skip the loop, and their tags alone decide.
  if (length != right.length) return false;
  const uint32_t left_data = left.data;
  const uint32_t right_data = right.data;
  for (uint32_t i = 0; i < length; ++i) {
    if (At<uint8_t>(left_data + i) != At<uint8_t>(right_data + i)) return false;
  }
  return At<vdk::be_u32>(a + kBytePayloadRefTagOffset) ==
         static_cast<uint32_t>(At<vdk::be_u32>(b + kBytePayloadRefTagOffset));
}

void RangeRecordInit(uint32_t record, uint64_t limit) {
  RangeRecord& range = At<RangeRecord>(record);
  range.values[0] = 0;
  range.values[1] = 0;
  // All ones is the greatest unsigned 64-bit value. This field and the limit are the two that do
  // not start at 0.
  range.values[2] = ~uint64_t{0};
  range.values[3] = 0;
  range.values[4] = 0;
  range.values[5] = limit;
  range.word = 0;
}

// Words cover bytes 0 to 19 and 24 to 59, with two single bytes at 20 and 21. Bytes 22 and 23 keep
// what they held.
void ZeroRecord60Init(uint32_t record) {
  ZeroWords(record, 5);
  At<uint8_t>(record + 20) = 0;
  At<uint8_t>(record + 21) = 0;
  ZeroWords(record + 24, 9);
}

void ZeroRecord48Init(uint32_t record) {
  ZeroWords(record, 12);
}

void ZeroRecord48FlagInit(uint32_t record) {
  ZeroWords(record, 12);
  // This byte follows the twelve words, so the record needs at least 49 bytes, one more than
  // ZeroRecord48Init touches.
  At<uint8_t>(record + 48) = 1;
}

void ZeroRecord16Init(uint32_t record) {
  ZeroWords(record, 4);
}

uint32_t SocketEndpointObjectTable() {
  return kSocketEndpointClass.Table();
}

// The count starts at 1, which is the creator's reference. The owner is stored as a plain word,
// with no reference taken here. The 112 bytes of members are not written, so they hold whatever
// the storage held before.
void SocketEndpointObjectInit(uint32_t object, uint32_t owner) {
  vdk::guest::Enter<"SocketEndpointObjectInit">();
  SocketEndpointObject& endpoint = At<SocketEndpointObject>(object);
  endpoint.base.table = SocketEndpointObjectTable();
  endpoint.base.count = 1;
  endpoint.words[0] = 0;
  endpoint.words[1] = 0;
  for (auto& flag : endpoint.flags)
    flag = 0;
  endpoint.word1 = 0;
  endpoint.half1 = 0;
  endpoint.word2 = 0;
  endpoint.byte1 = 0;
  endpoint.owner = owner;
  endpoint.address.family = foundation::kAddressFamilyInet;
  endpoint.address.port = 0;
  endpoint.address.address = 0;
  for (auto& byte : endpoint.address.zero)
    byte = 0;
  endpoint.counters[0] = 0;
  endpoint.counters[1] = 0;
  endpoint.word3 = 0;
  endpoint.half2 = 0;
}

void SocketEndpointResetCounter(uint32_t object) {
  At<SocketEndpointObject>(object).counters[1] = 0;
}

void SocketEndpointSetFirstFlag(uint32_t object, uint8_t value) {
  At<SocketEndpointObject>(object).flags[0] = value;
}

void DecrementUseCount(uint32_t /*ignored*/, uint32_t object) {
  vdk::be_u32& count = At<vdk::be_u32>(object + kUseCountOffset);
  // The count is unsigned, so the caller must still hold a use: taking one from 0 would give
  // 0xFFFFFFFF.
  count = count - 1u;
}

bool HeldObjectIsIdle(uint32_t object) {
  // The held object's address is followed at once, so the object must have one when this is
  // called.
  const uint32_t held = At<vdk::be_u32>(object + kHeldObjectOffset);
  return At<vdk::be_u32>(held + kHeldObjectIdleOffset) == 0u;
}

namespace {
// Slot 5's registration; slot 6 undoes the creation when it answers a byte other than 1.
uint32_t RegisterOrUndo(uint32_t interface, uint32_t holder, uint32_t a2, uint32_t x,
                        uint32_t extra) {
  const uint32_t registered =
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          kRegisterSlot, interface, a2, x, extra, holder);
  // The answer is judged by its low byte alone: 0x101 counts as registered, 0x100 does not. The
  // undo goes to the interface that made x.
  if ((registered & 0xFF) != 1) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kUndoCreateSlot, interface, x);
  }
  return x;
}
}  // namespace

uint32_t CreateRegisterSlot3(uint32_t holder, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                             uint32_t a6, uint32_t a7) {
  vdk::guest::Enter<"CreateRegisterSlot3">();
  const uint32_t interface = At<vdk::be_u32>(holder);
  // Creation takes a3, a7, a4 and a6 in that order; a2 and a5 are kept for the registration.
  const uint32_t x =
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          kCreateSlot3, interface, a3, a7, a4, a6);
  return RegisterOrUndo(interface, holder, a2, x, a5);
}

uint32_t CreateRegisterSlot4(uint32_t holder, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                             uint32_t a6) {
  vdk::guest::Enter<"CreateRegisterSlot4">();
  const uint32_t interface = At<vdk::be_u32>(holder);
  // This creation takes one argument fewer, in the order a3, a6, a5, and here a4 is the extra word
  // for the registration.
  const uint32_t x = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kCreateSlot4, interface, a3, a6, a5);
  return RegisterOrUndo(interface, holder, a2, x, a4);
}

uint32_t FlagBitsTest(uint32_t record) {
  const uint32_t flags = At<vdk::be_u32>(record + 8);
  // The result is 0 just when bit 8 is set and bit 4 is clear: flags 8 give 0, while 12, 4 and 0
  // give 1.
  return ((flags & 8) != 0 && (flags & 4) == 0) ? 0 : 1;
}

}  // namespace tavo::online::core_runtime
