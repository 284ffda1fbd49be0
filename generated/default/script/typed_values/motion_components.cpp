// The motion record's vector slots and behaviour bits as scripts set them: components of the four
// vector slots from separate floats, whole slots from one vector, and single behaviour bits.
// Slot and bit group per index; argument words are moved unchanged.

#include <iterator>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::ResolveProcedureTarget;
using Procedure = interpreter::ProcedureFn;

inline constexpr vdk::guest::Entry<0x82249068, Procedure> kSetMotionComponents;
inline constexpr vdk::guest::Entry<0x822483B0, Procedure> kSetMotionFlag;
inline constexpr vdk::guest::Entry<0x82248E78, Procedure> kSetMotionModeVector;

namespace {

// What a component index does to its slot's mode bit.
enum class ModeChange : uint8_t { kClear, kSet, kNone };

struct ComponentCase {
  uint32_t slot;  // offset of the slot in the record
  MotionSlotBits bits;
  uint8_t first;  // first component written (0 x, 1 y, 2 z)
  uint8_t count;  // components written, one argument each
  ModeChange mode;
};

// The runs of five indices (x; y; z; x and y; x, y and z) of slots A to C.
struct ComponentRun {
  uint32_t first_index;
  uint32_t slot;
  MotionSlotBits bits;
  ModeChange mode;
};
inline constexpr ComponentRun kComponentRuns[] = {
    {196, offsetof(MotionRecord, velocity_override), kSlotABits, ModeChange::kClear},
    {202, offsetof(MotionRecord, velocity_override), kSlotABits, ModeChange::kSet},
    {208, offsetof(MotionRecord, second_velocity_override), kSlotBBits, ModeChange::kClear},
    {214, offsetof(MotionRecord, second_velocity_override), kSlotBBits, ModeChange::kSet},
    {222, offsetof(MotionRecord, third_velocity_override), kSlotCBits, ModeChange::kClear},
    {228, offsetof(MotionRecord, third_velocity_override), kSlotCBits, ModeChange::kSet},
};
inline constexpr uint8_t kRunFirst[5] = {0, 1, 2, 0, 0};
inline constexpr uint8_t kRunCount[5] = {1, 1, 1, 2, 3};

bool ComponentCaseOf(uint32_t index, ComponentCase& c) {
  for (const ComponentRun& run : kComponentRuns) {
    const uint32_t d = index - run.first_index;
    if (d < 5) {
      c = {run.slot, run.bits, kRunFirst[d], kRunCount[d], run.mode};
      return true;
    }
  }
  const uint32_t d = index - 310;  // slot D: x; y; z; x, y and z
  if (d < 4) {
    c = {offsetof(MotionRecord, barrier_planes), kSlotDBits, static_cast<uint8_t>(d == 3 ? 0 : d),
         static_cast<uint8_t>(d == 3 ? 3 : 1), ModeChange::kNone};
    return true;
  }
  return false;
}

uint32_t ComponentBit(const MotionSlotBits& bits, uint32_t component) {
  return component == 0 ? bits.x : component == 1 ? bits.y : bits.z;
}

// The argument-less indices: the bits cleared and whether in the second flag word.
bool ClearCaseOf(uint32_t index, uint32_t& bits, bool& second_word) {
  second_word = false;
  switch (index) {
    case 314: bits = kSlotDBits.x; return true;
    case 315: bits = kSlotDBits.y; return true;
    case 316: bits = kSlotDBits.z; return true;
    case 317: bits = kSlotDBits.all(); return true;
    case 327:
      bits = kMotionHeightMode;
      second_word = true;
      return true;
    default: return false;
  }
}

// The behaviour bit of each index 273 to 291: in the second flag word (+12) or the first (+8).
struct FlagBit {
  bool second_word;
  uint32_t bit;
};
inline constexpr FlagBit kFlagBits[19] = {
    {false, 0x00000001}, {false, 0x00000002}, {false, 0x00000004}, {false, 0x00000008},
    {false, 0x00000010}, {false, 0x00000040}, {false, 0x00000020}, {true, 0x00000100},
    {true, 0x00000200},  {true, 0x00100000},  {true, 0x00200000},  {true, 0x04000000},
    {false, 0x00000080}, {false, 0x00000100}, {false, 0x00000200}, {false, 0x00000400},
    {false, 0x00000800}, {false, 0x00001000}, {false, 0x00002000},
};
inline constexpr uint32_t kFirstFlagIndex = 273;
inline constexpr uint32_t kCopySourceIndex = 274;

// The whole-slot indices: bits cleared and set in the first flag word, and the slot.
struct ModeVectorCase {
  uint32_t index;
  uint32_t cleared;
  uint32_t set;
  uint32_t slot;
};
inline constexpr ModeVectorCase kModeVectorCases[] = {
    {195, 0x00004000, 0x000E0000, offsetof(MotionRecord, velocity_override)},
    {201, 0, 0x000E4000, offsetof(MotionRecord, velocity_override)},
    {207, 0x00008000, 0x00700000, offsetof(MotionRecord, second_velocity_override)},
    {213, 0, 0x00708000, offsetof(MotionRecord, second_velocity_override)},
    {221, 0x00010000, 0x03800000, offsetof(MotionRecord, third_velocity_override)},
    {227, 0, 0x03810000, offsetof(MotionRecord, third_velocity_override)},
    {309, 0, 0x1C000000, offsetof(MotionRecord, barrier_planes)},
};

vdk::GuestPtr<vdk::be_u32> WordIn(MotionRef record, uint32_t offset) {
  return vdk::GuestPtr<vdk::be_u32>(record.address() + offset);
}

}  // namespace

uint32_t SetMotionComponents(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionComponents);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const MotionRef record = MotionRecordOf(ResolveProcedureTarget(owner, index));
  if (!record) return first;
  ComponentCase c;
  if (ComponentCaseOf(index, c)) {
    if (!MotionHolds(record, c.slot, sizeof(MotionWords3))) return first;
    uint32_t words[3] = {};
    for (uint32_t i = 0; i < c.count; ++i)
      words[i] = args.RawWord();
    uint32_t flags = record->behaviour_flags;
    uint32_t named = 0;
    for (uint32_t i = 0; i < c.count; ++i) {
      const uint32_t component = c.first + i;
      *WordIn(record, c.slot + 4 * component) = words[i];
      named |= ComponentBit(c.bits, component);
    }
    if (c.mode == ModeChange::kClear) flags = (flags & ~(c.bits.mode | named)) | named;
    if (c.mode == ModeChange::kSet) flags = flags | c.bits.mode | named;
    if (c.mode == ModeChange::kNone) flags = flags | named;
    record->behaviour_flags = flags;
    return args.next();
  }
  uint32_t bits = 0;
  bool second_word = false;
  if (ClearCaseOf(index, bits, second_word)) {
    if (second_word) {
      record->state_flags = record->state_flags & ~bits;
    } else {
      record->behaviour_flags = record->behaviour_flags & ~bits;
    }
  }
  return first;
}
VDK_GUEST_FUNCTION(kSetMotionComponents, SetMotionComponents);

uint32_t SetMotionFlag(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionFlag);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const bool on = args.RawWord() != 0;  // the raw word: -0.0 sets the bit
  const MotionRef record = MotionRecordOf(target);
  const uint32_t d = index - kFirstFlagIndex;
  if (!record || d >= std::size(kFlagBits)) return args.next();
  const FlagBit& f = kFlagBits[d];
  vdk::be_u32& word = f.second_word ? record->state_flags : record->behaviour_flags;
  word = on ? (word | f.bit) : (word & ~f.bit);
  if (index == kCopySourceIndex && on &&
      MotionHolds(record, offsetof(MotionRecord, saved_position), sizeof(MotionWords3))) {
    const vdk::GuestPtr<MotionWords3> to = Words(record->saved_position);
    const vdk::GuestPtr<vdk::be_u32> from(vdk::guest::AddressOf(&record->current.matrix.m[12]));
    to->x = uint32_t{from[0]};
    to->y = uint32_t{from[1]};
    to->z = uint32_t{from[2]};
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionFlag, SetMotionFlag);

uint32_t SetMotionModeVector(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionModeVector);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  vdk::guest::StackLocal<engine::transform::Vector3> vector;
  args.Vector(vector.ptr());
  const MotionRef record = MotionRecordOf(target);
  if (!record) return args.next();
  for (const ModeVectorCase& c : kModeVectorCases) {
    if (c.index != index) continue;
    if (!MotionHolds(record, c.slot, sizeof(MotionWords3))) break;
    record->behaviour_flags = (record->behaviour_flags & ~c.cleared) | c.set;
    const vdk::GuestPtr<MotionWords3> words(vector.address());
    StoreWords(vdk::GuestPtr<MotionWords3>(record.address() + c.slot), words->x, words->y,
               words->z);
    break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionModeVector, SetMotionModeVector);

}  // namespace tavo::script::typed_values
