// The path slot built-ins: a slot created for the target, its points, limits, delay, owner, flag
// byte, shape and mask bits set from script arguments, and its words read back.
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/paths/slot_records.h"
#include "script/builtins/paths/slots_internal.h"
#include "script/console/console_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::builtins {

using vdk::GuestPtr;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {

// The two BuiltinFunction entries take a third argument, the result record they write; the
// BuiltinProcedure ones take only owner and first and leave no value.
inline constexpr Entry<0x82240218, BuiltinFunction> kCreatePathSlot;
inline constexpr Entry<0x822402A8, BuiltinFunction> kGetPathSlotWord;
inline constexpr Entry<0x82240348, BuiltinProcedure> kSetPathSlotSquaredLimit;
inline constexpr Entry<0x822403A8, BuiltinProcedure> kSetPathSlotDelay;
inline constexpr Entry<0x82240410, BuiltinProcedure> kSetPathSlotOwner;
inline constexpr Entry<0x82240480, BuiltinProcedure> kSetPathSlotFlagByte;
inline constexpr Entry<0x822404E8, BuiltinProcedure> kAddPathPoint;
inline constexpr Entry<0x82240560, BuiltinProcedure> kClearPathSlot;
inline constexpr Entry<0x82240598, BuiltinProcedure> kSetPathPointState;
inline constexpr Entry<0x82240628, BuiltinProcedure> kConfigurePathSlotShape;
inline constexpr Entry<0x82240728, BuiltinProcedure> kSetPathSlotMaskBit;

// The debug line drawn when the table is full (image text).
inline constexpr uint32_t kTableFullText = 0x82014F38;

// Sets the type along with the word, so whatever kind of value the record held before, it now
// reads as an integer.
void SetIntegerResult(uint32_t result, uint32_t word) {
  const interpreter::ValueRef value(result);
  value->word[0] = word;
  value->type = interpreter::kIntegerValue;
}

// A setter of one slot field: the slot, then the value (read by `read`), stored when the slot
// exists.
template <typename Read, typename Store>
uint32_t SetSlotField(uint32_t owner, uint32_t first, Read read, Store store) {
  ArgumentReader args(owner, first);
  const GuestPtr<PathSlot> path = ScriptPathSlot(args.RawWord());
  // Read even when the slot does not exist: args.next() has to lie past both arguments, or the
  // script would go on from the value as if it were the next statement.
  const auto value = read(args);
  if (path.address() != 0) store(*path, value);
  return args.next();
}

}  // namespace

uint32_t CreatePathSlot(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kCreatePathSlot);
  const uint32_t target = ResolveFunctionTarget(owner, OwnIndex(first));
  ArgumentReader args(owner, first);
  const uint32_t capacity = args.RawWord();
  // The index is signed because a negative one means that no slot was free. Slot 0 is valid, hence
  // the test for >= 0; result is written only on success.
  const int32_t slot = kAddPathSlot(capacity, target);
  if (slot >= 0) {
    SetIntegerResult(result, static_cast<uint32_t>(slot));
  } else {
    console::kDrawTextLineAndAdvance(kTableFullText);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kCreatePathSlot, CreatePathSlot);

uint32_t GetPathSlotWord(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kGetPathSlotWord);
  ArgumentReader args(owner, first);
  const GuestPtr<PathSlot> path = ScriptPathSlot(args.RawWord());
  uint32_t word = 0;
  if (path.address() != 0) {
    // One body serves three built-ins, told apart by the index they were called with. A missing
    // slot or another index leaves word at 0, which a script cannot tell from a stored 0.
    switch (args.own_index()) {
      case 139:
        word = path->word_b;
        break;
      case 140:
        word = path->word_a;
        break;
      case 141:
        word = path->last_activated;
        break;
      default:
        break;
    }
  }
  SetIntegerResult(result, word);
  return args.next();
}
VDK_GUEST_FUNCTION(kGetPathSlotWord, GetPathSlotWord);

uint32_t SetPathSlotSquaredLimit(uint32_t owner, uint32_t first) {
  Enter(kSetPathSlotSquaredLimit);
  ArgumentReader args(owner, first);
  const GuestPtr<PathSlot> path = ScriptPathSlot(args.RawWord());
  const float f = args.RawFloat();
  // The limit is kept squared, so its readers have to compare it with squared quantities. The sign
  // is lost: 5 and -5 both store 25.
  const float square = f * f;
  if (path.address() != 0) {
    if (args.own_index() == 837) {
      path->limit_1 = square;
    } else {
      path->limit_2 = square;
    }
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetPathSlotSquaredLimit, SetPathSlotSquaredLimit);

uint32_t SetPathSlotDelay(uint32_t owner, uint32_t first) {
  Enter(kSetPathSlotDelay);
  // The delay is stored without conversion, so the script has to give it in engine clock units.
  return SetSlotField(
      owner, first, [](ArgumentReader& args) { return args.RawWord(); },
      [](PathSlot& path, uint32_t delay) { path.activation_delay = delay; });
}
VDK_GUEST_FUNCTION(kSetPathSlotDelay, SetPathSlotDelay);

uint32_t SetPathSlotOwner(uint32_t owner, uint32_t first) {
  Enter(kSetPathSlotOwner);
  // The slot keeps the resolved handle, not the object's address: RemoveObject finds an object's
  // slots by reading owner as a scene node and comparing that node's owner with the object. A
  // handle of 0 leaves the slot without an owner, and removal then passes it by.
  return SetSlotField(
      owner, first,
      [](ArgumentReader& args) { return interpreter::ResolveObjectHandle(args.Object()); },
      [](PathSlot& path, uint32_t handle) { path.owner = handle; });
}
VDK_GUEST_FUNCTION(kSetPathSlotOwner, SetPathSlotOwner);

uint32_t SetPathSlotFlagByte(uint32_t owner, uint32_t first) {
  Enter(kSetPathSlotFlagByte);
  return SetSlotField(
      owner, first, [](ArgumentReader& args) { return args.RawByte(); },
      [](PathSlot& path, uint8_t flag) { path.flag = flag; });
}
VDK_GUEST_FUNCTION(kSetPathSlotFlagByte, SetPathSlotFlagByte);

uint32_t AddPathPoint(uint32_t owner, uint32_t first) {
  Enter(kAddPathPoint);
  ArgumentReader args(owner, first);
  const uint32_t slot = args.RawWord();
  // The pointer is dropped because kAppendPathPoint takes the slot's index.
  ScriptPathSlot(slot);
  // The vector lives on the guest stack because the append receives it by guest pointer; it is
  // valid only during this call.
  const vdk::guest::StackLocal<engine::transform::Vector3> point;
  kAppendPathPoint(slot, args.Vector(point.ptr()));
  return args.next();
}
VDK_GUEST_FUNCTION(kAddPathPoint, AddPathPoint);

uint32_t ClearPathSlot(uint32_t owner, uint32_t first) {
  Enter(kClearPathSlot);
  ArgumentReader args(owner, first);
  const uint32_t slot = args.RawWord();
  ScriptPathSlot(slot);
  // The same reset that RemoveObject applies to the slots of a removed object, so both ways of
  // emptying a slot leave it in the same state.
  kResetPathSlot(slot);
  return args.next();
}
VDK_GUEST_FUNCTION(kClearPathSlot, ClearPathSlot);

uint32_t SetPathPointState(uint32_t owner, uint32_t first) {
  Enter(kSetPathPointState);
  ArgumentReader args(owner, first);
  const GuestPtr<PathSlot> path = ScriptPathSlot(args.RawWord());
  const uint32_t point = args.RawWord();
  // The second bound holds even if point_count exceeds the array: the active byte of point 40
  // would fall at offset 1312, inside limit_2. The index is unsigned, so a script's -1 fails both
  // tests.
  if (path.address() != 0 && point < path->point_count && point < kPathPointCapacity) {
    // Index 847 activates the point and any other index deactivates it; its time stamp stays as it
    // was.
    path->points[point].active = args.own_index() == 847 ? 1 : 0;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetPathPointState, SetPathPointState);

uint32_t ConfigurePathSlotShape(uint32_t owner, uint32_t first) {
  Enter(kConfigurePathSlotShape);
  ArgumentReader args(owner, first);
  const uint32_t slot = args.RawWord();
  ScriptPathSlot(slot);
  const uint32_t shape = args.RawWord();
  const vdk::guest::StackLocal<engine::transform::Vector3> values;
  args.Vector(values.ptr());
  // The widths are read into locals one after the other because C++ does not fix the order in
  // which call arguments are evaluated, and each read moves the reader on.
  const float w1 = args.Float();
  const float w2 = args.Float();
  kSetPathSlotShape(slot, shape, values.address(), w1, w2);
  return args.next();
}
VDK_GUEST_FUNCTION(kConfigurePathSlotShape, ConfigurePathSlotShape);

uint32_t SetPathSlotMaskBit(uint32_t owner, uint32_t first) {
  Enter(kSetPathSlotMaskBit);
  ArgumentReader args(owner, first);
  const GuestPtr<PathSlot> path = ScriptPathSlot(args.RawWord());
  const uint32_t bit = args.RawWord();
  const uint32_t mode = args.RawWord();
  if (args.own_index() == 849 && path.address() != 0) {
    // Bits count from 1; the shift takes its amount modulo 64, so 0 and 33 to 64 set none.
    const uint32_t shift = (bit - 1) & 63;
    // Bit 1 gives mask 1 and bit 32 gives 0x80000000; bit 0 wraps to shift 63 and gives 0, while
    // bit 65 comes round to mask 1 again. The test is needed because C++ leaves a 32-bit shift by
    // 32 or more undefined.
    const uint32_t mask = shift < 32 ? 1u << shift : 0;
    const uint32_t word = path->mask;
    // Mode 1 sets the bit and every other mode clears it; with a mask of 0 both leave the word
    // unchanged.
    path->mask = mode == 1 ? (word | mask) : (word & ~mask);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetPathSlotMaskBit, SetPathSlotMaskBit);

}  // namespace tavo::script::builtins
