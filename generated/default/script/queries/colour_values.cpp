// Colour values: four components packed into one word (component 0 the most significant byte),
// each a percentage 0..100; the argument routines that read a percentage and build colours from
// argument nodes, and the function built-in that adds colours and reads components back.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/queries_api.h"

namespace tavo::script::queries {

using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::StackLocal;

namespace {

inline constexpr uint32_t kColourValue = 40;
inline constexpr uint32_t kIntegerValue = 6;
// Upper limit for sums and for components read back; a component's byte could hold up to 255.
inline constexpr uint8_t kFullPercent = 100;

// Values of the built-in's own index. The ranges 88 to 91 and 94 to 97 must stay contiguous and in
// component order, because the component number is found by subtracting the first value.
enum ColourIndex : uint32_t {
  kAddColours = 87,
  kAddToComponent0 = 88,  // 88..91: add to component i - 88
  kAddToComponent3 = 91,
  kColourOfFour = 92,
  kColourOfThree = 93,
  kReadComponent0 = 94,  // 94..97: component i - 94
  kReadComponent3 = 97,
};

// Writes only byte k of the colour and leaves the other three alone. Guest words are big-endian,
// so byte 0 is the most significant: 30 stored with k = 1 into a zero word gives 0x001E0000. The
// percentage is already within 0 to 100, so the cast to a byte loses nothing.
uint32_t EvaluateComponent(uint32_t owner, uint32_t node, uint32_t colour, uint32_t k) {
  StackLocal<vdk::be_u32> percent;
  const uint32_t next = EvaluatePercentArgument(owner, node, percent.address());
  At<vdk::be_u8>(colour + k) = static_cast<uint8_t>(uint32_t{*percent});
  return next;
}

}  // namespace

// Out-of-range values are clamped, not reported: 250 is stored as 100 and -5 as 0. Returns the
// node after the argument, which callers pass on to read the next one.
uint32_t EvaluatePercentArgument(uint32_t owner, uint32_t node, uint32_t out) {
  Enter(kEvaluatePercentArgument);
  StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, node, value.address());
  int32_t n = builtins::IntegerForm(*value);
  if (n > 100) {
    n = 100;
  } else if (n < 0) {
    n = 0;
  }
  At<vdk::be_s32>(out) = n;
  return next;
}
VDK_GUEST_FUNCTION(kEvaluatePercentArgument, EvaluatePercentArgument);

uint32_t EvaluateColourComponent0(uint32_t owner, uint32_t node, uint32_t colour) {
  Enter(kEvaluateColourComponent0);
  return EvaluateComponent(owner, node, colour, 0);
}
VDK_GUEST_FUNCTION(kEvaluateColourComponent0, EvaluateColourComponent0);

uint32_t EvaluateColourComponent1(uint32_t owner, uint32_t node, uint32_t colour) {
  Enter(kEvaluateColourComponent1);
  return EvaluateComponent(owner, node, colour, 1);
}
VDK_GUEST_FUNCTION(kEvaluateColourComponent1, EvaluateColourComponent1);

uint32_t EvaluateColourComponent2(uint32_t owner, uint32_t node, uint32_t colour) {
  Enter(kEvaluateColourComponent2);
  return EvaluateComponent(owner, node, colour, 2);
}
VDK_GUEST_FUNCTION(kEvaluateColourComponent2, EvaluateColourComponent2);

uint32_t EvaluateColourComponent3(uint32_t owner, uint32_t node, uint32_t colour) {
  Enter(kEvaluateColourComponent3);
  return EvaluateComponent(owner, node, colour, 3);
}
VDK_GUEST_FUNCTION(kEvaluateColourComponent3, EvaluateColourComponent3);

// Each call returns the node where the next argument starts, so the components must be read in
// this order. Arguments 100, 50 and 0 give the word 0x64320000, with component 3 left at 0.
uint32_t EvaluateColour3(uint32_t owner, uint32_t node, uint32_t result) {
  Enter(kEvaluateColour3);
  At<vdk::be_u8>(result + 3) = 0;
  node = EvaluateColourComponent0(owner, node, result);
  node = EvaluateColourComponent1(owner, node, result);
  node = EvaluateColourComponent2(owner, node, result);
  At<ScriptValue>(result).type = kColourValue;
  return node;
}
VDK_GUEST_FUNCTION(kEvaluateColour3, EvaluateColour3);

// EvaluateColour3 sets the value's type and zeroes component 3, so the fourth argument must be
// evaluated after it or its byte would be lost.
uint32_t EvaluateColour4(uint32_t owner, uint32_t node, uint32_t result) {
  Enter(kEvaluateColour4);
  node = EvaluateColour3(owner, node, result);
  return EvaluateColourComponent3(owner, node, result);
}
VDK_GUEST_FUNCTION(kEvaluateColour4, EvaluateColour4);

// Adds byte by byte and clamps each sum before shifting it back, so nothing carries into the
// neighbouring component: 80 + 40 in one byte becomes 100, and the others are unaffected.
uint32_t AddColoursClamped(uint32_t a, uint32_t b) {
  Enter(kAddColoursClamped);
  uint32_t sum = 0;
  // The shift is unsigned, so a test for shift >= 0 would never end the loop; the break after the
  // pass with shift 0 does.
  for (uint32_t shift = 24;; shift -= 8) {
    uint32_t c = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    if (c > kFullPercent) c = kFullPercent;
    sum |= c << shift;
    if (shift == 0) break;
  }
  return sum;
}
VDK_GUEST_FUNCTION(kAddColoursClamped, AddColoursClamped);

// The return value is the node after the last argument read. For an index outside the known
// values, no argument is evaluated, the result is integer 0 and first is returned unchanged.
uint32_t FnColourOperation(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnColourOperation);
  ScriptValue& out = At<ScriptValue>(result);
  const uint32_t index = builtins::OwnIndex(first);
  if (index == kAddColours) {
    builtins::ArgumentReader args(owner, first);
    const uint32_t a = args.RawWord();
    const uint32_t b = args.RawWord();
    out.word[0] = AddColoursClamped(a, b);
    out.type = kColourValue;
    return args.next();
  }
  if (index >= kAddToComponent0 && index <= kAddToComponent3) {
    builtins::ArgumentReader args(owner, first);
    const uint32_t a = args.RawWord();
    const uint32_t n = args.Byte();
    // Moves the amount into the chosen component's byte: for index 89 the shift is 16, so 20
    // becomes 0x00140000. The other components gain 0 but still pass through the clamp, so one
    // above 100 in the given colour comes out as 100.
    out.word[0] = AddColoursClamped(a, n << (24 - 8 * (index - kAddToComponent0)));
    out.type = kColourValue;
    return args.next();
  }
  if (index == kColourOfFour) return EvaluateColour4(owner, first, result);
  if (index == kColourOfThree) return EvaluateColour3(owner, first, result);
  if (index >= kReadComponent0 && index <= kReadComponent3) {
    // The colour is evaluated straight into result, so its byte has to be read before word[0] is
    // overwritten with the answer. For index 96 and the colour 0x64321E0A, byte 2 gives 30.
    const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, result);
    uint32_t c = At<vdk::be_u8>(result + (index - kReadComponent0));
    if (c > kFullPercent) c = kFullPercent;
    out.word[0] = c;
    out.type = kIntegerValue;
    return next;
  }
  out.word[0] = 0;
  out.type = kIntegerValue;
  return first;
}
VDK_GUEST_FUNCTION(kFnColourOperation, FnColourOperation);

}  // namespace tavo::script::queries
