// The jump-range check: a relative statement count from the script, tested against the compiled
// script around it (a positive count may not run past the end of the current block, a negative
// one not before the running script's first node, and 0 is always wrong). A failed check raises
// a non-fatal error, withdrawn at once; the control flow never changes.
#include <bit>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/format.h>

#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using interpreter::kNodeSize;
using vdk::guest::At;

constexpr uint16_t kFatalBelow = 67;
constexpr uint16_t kJumpRangeError = 78;

// The message formats of the image, one text placeholder each.
inline constexpr uint32_t kZeroCountFormat = 0x820153A8;
inline constexpr uint32_t kForwardFormat = 0x82015358;
inline constexpr uint32_t kBackwardFormat = 0x82015380;

// The message buffer: the formatted text is cut to fit.
constexpr uint32_t kMessageCapacity = 256;
struct JumpMessage {
  vdk::be_u8 text[kMessageCapacity];
};

// True when count nodes from next lie before the end of their block. The walk stays inside the
// node array that holds next: its end counts as the end of the block.
bool ForwardFits(uint32_t next, uint32_t count) {
  const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(next);
  uint32_t node = next;
  for (uint32_t passed = 0; passed < count; ++passed, node += kNodeSize) {
    if (!extent.Contains(node) || extent.Read(node).type == interpreter::kEndOfListNode) {
      return false;
    }
  }
  return true;
}

// The running script's first node: the start node of the current rule of the current instance
// (0 when there is no instance or the rule is past its state's rules).
uint32_t RunningScriptFirstNode() {
  const uint32_t instance = *interpreter::kCurrentInstance;
  if (instance == 0) return 0;
  const uint32_t state = interpreter::InstanceRef(instance)->state.get().address();
  if (state == 0) return 0;
  const vdk::GuestPtr<interpreter::ScriptState> s(state);
  const uint32_t rule = *interpreter::kCurrentRule;
  if (s->rules == 0 || rule >= s->rule_count) return 0;
  return At<vdk::be_u32>(s->rules + 4 * rule);
}

void Report(int32_t n) {
  const uint32_t format = n == 0 ? kZeroCountFormat : (n > 0 ? kForwardFormat : kBackwardFormat);
  // No object name is known to this build's object layer: the placeholder gets an empty text.
  vdk::guest::StackLocal<JumpMessage> message;
  const uint32_t empty = message.address() + kMessageCapacity - 1;
  vdk::crt::Snprintf(message.address(), kMessageCapacity - 1, format, {empty});
  errors::kRaiseError(kFatalBelow, *interpreter::kInterpreterErrorModule, 0, kJumpRangeError,
                      0xFFFFFFFFu, 255, 0, message.address());
  errors::kClearError(0);
}

}  // namespace

uint32_t ProcCheckJumpRange(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"ProcCheckJumpRange">();
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, result);
  const interpreter::ValueRef value(result);
  const int32_t n =
      value->type == interpreter::kFloatValue
          ? vdk::ppc::ConvertToInt32TowardZero(std::bit_cast<float>(uint32_t{value->word[0]}))
          : static_cast<int32_t>(uint32_t{value->word[0]});
  interpreter::StoreStatus(result, 0);
  bool fails = n == 0;
  if (n > 0) {
    fails = !ForwardFits(next, static_cast<uint32_t>(n));
  } else if (n < 0) {
    const uint32_t target = next + kNodeSize * static_cast<uint32_t>(n);
    fails = target < RunningScriptFirstNode();
  }
  if (fails) Report(n);
  return next;
}

}  // namespace tavo::script::view_control
