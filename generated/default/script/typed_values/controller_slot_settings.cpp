// The controller slot settings procedure: a slot's two script words and its flag byte set, its
// three byte pairs (two stick ranges and the centre inside them) set with defaults and clamping,
// or read back packed into two of the owner's (or a named object's) variables.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/input/controls_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;
using builtins::ReadVariableReference;
using builtins::StoreIntegerVariable;
using builtins::VariableReference;

namespace {

inline constexpr vdk::guest::Entry<0x8224BBE8, interpreter::ProcedureFn> kProcControllerSlotSettings;

inline constexpr uint32_t kSetWords = 379;
inline constexpr uint32_t kReadRanges = 380;
inline constexpr uint32_t kSetRanges = 381;
inline constexpr uint32_t kSetFlagByte = 382;
inline constexpr uint8_t kSlotCount = 16;
// The range ends a zero byte stands for.
inline constexpr int8_t kDefaultLow = -50;
inline constexpr int8_t kDefaultHigh = 50;

// The three pairs as the getters write them (a local record).
struct Pairs {
  vdk::be_s8 a[2];
  vdk::be_s8 b[2];
  vdk::be_s8 c[2];
};

int8_t ByteOf(uint32_t word, int n) {
  return static_cast<int8_t>(word >> (8 * n));
}

int8_t OrDefault(int8_t value, int8_t fallback) {
  return value == 0 ? fallback : value;
}

// Moves the value inside the range (low, high), both ends excluded: past the low end first.
int8_t Inside(int8_t value, int8_t low, int8_t high) {
  if (value <= low) value = static_cast<int8_t>(low + 1);
  if (value >= high) value = static_cast<int8_t>(high - 1);
  return value;
}

uint32_t ReadRanges(uint32_t owner, uint8_t slot, uint32_t node) {
  vdk::guest::StackLocal<Pairs> pairs;
  const uint32_t at = pairs.address();
  script::input::kGetPadSlotPairA(slot, at + offsetof(Pairs, a), at + offsetof(Pairs, a) + 1);
  script::input::kGetPadSlotPairB(slot, at + offsetof(Pairs, b), at + offsetof(Pairs, b) + 1);
  script::input::GetPadSlotPairC(slot, at + offsetof(Pairs, c), at + offsetof(Pairs, c) + 1);
  // The bytes are added as signed values.
  const auto s = [](const vdk::be_s8& b) { return static_cast<uint32_t>(int32_t{int8_t{b}}); };
  const uint32_t p = (s(pairs->c[0]) + 256u * s(pairs->c[1])) & 0xFFFF;
  const uint32_t q = s(pairs->a[0]) + 256u * (s(pairs->a[1]) + 256u * (s(pairs->b[0]) +
                                                                       256u * s(pairs->b[1])));
  const VariableReference first = ReadVariableReference(owner, node);
  StoreIntegerVariable(first, p);
  const VariableReference second = ReadVariableReference(owner, first.next);
  StoreIntegerVariable(second, q);
  return second.next;
}

void SetRanges(uint8_t slot, uint32_t centre, uint32_t ranges) {
  const int8_t a0 = OrDefault(ByteOf(ranges, 0), kDefaultLow);
  const int8_t a1 = OrDefault(ByteOf(ranges, 1), kDefaultHigh);
  const int8_t b0 = OrDefault(ByteOf(ranges, 2), kDefaultLow);
  const int8_t b1 = OrDefault(ByteOf(ranges, 3), kDefaultHigh);
  const int8_t c0 = Inside(ByteOf(centre, 0), a0, a1);
  const int8_t c1 = Inside(ByteOf(centre, 1), b0, b1);
  const auto u = [](int8_t v) { return static_cast<uint8_t>(v); };
  script::input::kSetPadSlotPairC(slot, u(c0), u(c1));
  script::input::kSetPadSlotPairA(slot, u(a0), u(a1));
  script::input::kSetPadSlotPairB(slot, u(b0), u(b1));
}

}  // namespace

uint32_t ProcControllerSlotSettings(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcControllerSlotSettings);
  const uint32_t index = OwnIndex(first);
  if (index - kSetWords > kSetFlagByte - kSetWords) return first;
  ArgumentReader args(owner, first);
  const uint8_t number = static_cast<uint8_t>(args.TruncatedFloat64());
  const uint8_t slot = number < kSlotCount ? number : 0;
  switch (index) {
    case kSetWords: {
      const uint32_t a = args.RawWord();
      const uint32_t b = args.RawWord();
      script::input::kSetPadSlotWords(slot, a, b);
      return args.next();
    }
    case kReadRanges:
      return ReadRanges(owner, slot, args.next());
    case kSetRanges: {
      const uint32_t centre = args.RawWord();
      const uint32_t ranges = args.RawWord();
      SetRanges(slot, centre, ranges);
      return args.next();
    }
    default:
      script::input::kSetPadSlotByte(slot, 1);
      return args.next();
  }
}
VDK_GUEST_FUNCTION(kProcControllerSlotSettings, ProcControllerSlotSettings);

}  // namespace tavo::script::typed_values
