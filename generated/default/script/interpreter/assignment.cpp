// The assignment operator: plain and compound assignment to an object variable or field (of the
// owner or of a named object, optionally one vector component or one array element), and the
// assignment of a run of values to consecutive array elements. Always a statement of status 0.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_operators.h"
#include "script/interpreter/interpreter_value_math.h"

namespace tavo::script::interpreter {

namespace {

inline constexpr uint32_t kNoVariable = 255;
inline constexpr uint32_t kNoField = 20;

// The left-hand side as it is read: the object, what it names and where the value follows.
struct Target {
  uint32_t object = 0;
  uint32_t kind = 0;
  uint32_t variable = kNoVariable;
  uint32_t element = 0;
  uint32_t field = kNoField;
  uint8_t component = 0;      // 0 none, 1 x, 2 y, 3 z
  Links links = Links::kOwn;  // a named object's variables are reached through checked links
};

// Evaluates the object operand at node into the target's object; the node after it.
uint32_t ReadQualifier(uint32_t owner, uint32_t node, Target& target) {
  vdk::guest::StackLocal<vdk::be_u32> handle;
  const uint32_t next = EvaluateObjectOperand(owner, node, handle.address());
  target.object = *handle;
  target.links = Links::kNamed;
  return next;
}

// The index expression at node, evaluated into the scratch value: the element (low byte of the
// integer, a float truncated toward zero); the target becomes a variable. The node after it.
uint32_t ReadElementIndex(uint32_t owner, uint32_t node, uint32_t scratch, Target& target) {
  const uint32_t next = EvaluateScriptNode(owner, node, scratch);
  target.element = static_cast<uint32_t>(builtins::IntegerForm(*ValuePtr(scratch))) & 0xFF;
  target.kind = kVariableNode;
  return next;
}

// Reads the left-hand side from the first argument node; the node where the right-hand side
// starts.
uint32_t ReadTarget(uint32_t owner, uint32_t first, uint32_t scratch, Target& target) {
  uint32_t node = first;
  NodeView view = ReadScriptNode(node);
  target.object = owner;
  target.kind = view.type;
  if (view.type == kOperatorNode) {
    if (view.payload >= kComponentX && view.payload <= kComponentZ) {
      target.component = static_cast<uint8_t>(view.payload - kComponentX + 1);
      node += kNodeSize;
      view = ReadScriptNode(node);
      target.kind = view.type;
    }
    if (view.type == kOperatorNode) {
      if (view.payload == kQualifierPayload) {
        node = ReadQualifier(owner, node + kNodeSize, target);
        view = ReadScriptNode(node);
        target.kind = view.type;
      } else {
        // An indexed variable, optionally of a named object.
        uint32_t variable = node + kNodeSize;
        NodeView qualifier = ReadScriptNode(variable);
        if (qualifier.type == kOperatorNode && qualifier.payload == kQualifierPayload) {
          variable = ReadQualifier(owner, variable + kNodeSize, target);
        }
        target.variable = ReadScriptNode(variable).payload & 0xFF;
        return ReadElementIndex(owner, variable + kNodeSize, scratch, target);
      }
    }
  }
  switch (target.kind) {
    case kVariableNode:
      target.variable = view.payload & 0xFF;
      return node + kNodeSize;
    case kFieldNode:
      target.field = view.payload;
      return node + kNodeSize;
    case kOperatorNode:
      return ReadElementIndex(owner, node, scratch, target);
    default:
      return node;
  }
}

// The target's variable or field, read (or written) into (from) the value.
void AccessTarget(Links links, uint32_t target, uint32_t kind, uint32_t variable, uint32_t element,
                  uint32_t field, uint32_t value, bool store) {
  if (kind == kVariableNode) {
    if (store) {
      StoreVariableOf(links, variable, element, target, value);
    } else {
      LoadVariableOf(links, variable, element, target, value);
    }
  } else if (kind == kFieldNode) {
    if (store) {
      kWriteObjectFieldChecked(field, target, value);
    } else {
      kReadObjectFieldChecked(field, target, value);
    }
  }
}

void Load(const Target& target, uint32_t value) {
  AccessTarget(target.links, target.object, target.kind, target.variable, target.element,
               target.field, value, false);
}

void Store(const Target& target, uint32_t value) {
  AccessTarget(target.links, target.object, target.kind, target.variable, target.element,
               target.field, value, true);
}

bool IsComponentIndex(uint32_t k) {
  return k == kMultiplyBy || k == kDivideBy || (k >= kSetX && k <= kSetZ);
}

// Number mode of the compound forms: R from Cur and O as integers or floats.
void ComputeNumber(uint32_t k, ValuePtr r, ValuePtr cur, ValuePtr operand) {
  SetInteger(r, 0);
  const bool floats = PromoteNumericOperands(operand.address(), cur.address()) != 0;
  const uint32_t wa = cur->word[0];
  const uint32_t wb = operand->word[0];
  if (floats) {
    const float a = std::bit_cast<float>(wa);
    const float b = std::bit_cast<float>(wb);
    if (k == kAddTo || k == kIncrement) SetFloat(r, a + b);
    if (k == kSubtractFrom || k == kDecrement) SetFloat(r, a - b);
    if (k == kMultiplyBy) SetFloat(r, a * b);
    if (k == kDivideBy && std::fabs(b) > *kDivisorThreshold) SetFloat(r, a / b);
    return;
  }
  if (k == kAddTo || k == kIncrement) SetInteger(r, wa + wb);
  if (k == kSubtractFrom || k == kDecrement) SetInteger(r, wa - wb);
  if (k == kMultiplyBy) SetInteger(r, wa * wb);
  if (k == kDivideBy && wb != 0) {
    const int32_t a = static_cast<int32_t>(wa);
    const int32_t b = static_cast<int32_t>(wb);
    if (a == INT32_MIN && b == -1) {
      vdk::guest::Trap(vdk::trap::kRegisterForm);  // the console's divide trap, logged
    } else {
      SetInteger(r, static_cast<uint32_t>(a / b));
    }
  }
}

// Vector modes of the compound forms; f is the number (vector-number mode) or the filler.
void ComputeVector(uint32_t k, ValuePtr r, ValuePtr cur, ValuePtr operand, bool with_number,
                   float f, uint8_t component) {
  if (with_number) {
    for (uint32_t c = 0; c < 3; ++c)
      r->word[c] = cur->word[c];
  }
  r->type = kVectorValue;
  const uint32_t named = component == 0 ? 0 : component - 1u;
  switch (k) {
    case kAddTo:
    case kIncrement:
      for (uint32_t c = 0; c < 3; ++c)
        SetComponent(r, c, Component(cur, c) + Component(operand, c));
      break;
    case kSubtractFrom:
    case kDecrement:
      for (uint32_t c = 0; c < 3; ++c)
        SetComponent(r, c, Component(cur, c) - Component(operand, c));
      break;
    case kMultiplyBy:
      if (component == 0) {
        ScaleVector(r, cur, f);
      } else {
        for (uint32_t c = 0; c < 3; ++c)
          r->word[c] = cur->word[c];
        SetComponent(r, named, Component(cur, named) * Component(operand, named));
      }
      break;
    case kDivideBy:
      if (component == 0) {
        ScaleVector(r, cur, *image::kOne / f);
      } else {
        for (uint32_t c = 0; c < 3; ++c)
          r->word[c] = cur->word[c];
        SetComponent(r, named, Component(cur, named) / Component(operand, named));
      }
      break;
    case kSetX:
    case kSetY:
    case kSetZ:
      // Vector-number mode replaces the component; with a vector operand only that component
      // is written, with the filler, over what the result held.
      SetComponent(r, k - kSetX, f);
      break;
    default:
      SetFallbackVector(r);
      break;
  }
}

uint32_t Compound(uint32_t owner, uint32_t k, uint32_t node, ValuePtr r, const Target& target) {
  vdk::guest::StackLocal<ScriptValue> cur;
  vdk::guest::StackLocal<ScriptValue> operand;
  Load(target, cur.address());
  if (k == kIncrement || k == kDecrement) {
    if (target.component != 0) {
      kMakeAxisVector(target.component, operand.address(), *image::kOne);
    } else {
      SetInteger(operand.ptr(), 1);
    }
  } else {
    node = EvaluateScriptNode(owner, node, operand.address());
    if (target.component != 0) {
      kMakeAxisVector(target.component, operand.address(), AsFloat(operand.ptr()));
    }
  }
  const float filler = *image::kZero;
  if (cur->type == kVectorValue) {
    if (operand->type == kVectorValue) {
      ComputeVector(k, r, cur.ptr(), operand.ptr(), false, filler, target.component);
    } else if (IsComponentIndex(k)) {
      ComputeVector(k, r, cur.ptr(), operand.ptr(), true, AsFloat(operand.ptr()), target.component);
    } else {
      SetFallbackVector(operand.ptr());
      ComputeVector(k, r, cur.ptr(), operand.ptr(), false, filler, target.component);
    }
  } else {
    if (operand->type == kVectorValue) SetFloat(operand.ptr(), filler);
    ComputeNumber(k, r, cur.ptr(), operand.ptr());
  }
  Store(target, r.address());
  return node;
}

}  // namespace

void LoadAssignTarget(uint32_t target, uint32_t kind, uint32_t variable, uint32_t element,
                      uint32_t field, uint32_t value) {
  vdk::guest::Enter(kLoadAssignTarget);
  AccessTarget(Links::kOwn, target, kind, variable, element, field, value, false);
}
VDK_GUEST_FUNCTION(kLoadAssignTarget, LoadAssignTarget);

void StoreAssignTarget(uint32_t target, uint32_t kind, uint32_t variable, uint32_t element,
                       uint32_t field, uint32_t value) {
  vdk::guest::Enter(kStoreAssignTarget);
  AccessTarget(Links::kOwn, target, kind, variable, element, field, value, true);
}
VDK_GUEST_FUNCTION(kStoreAssignTarget, StoreAssignTarget);

uint32_t AssignmentOperator(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kAssignmentOperator);
  const uint32_t k = OwnIndex(first);
  const ValuePtr r(result);
  uint8_t count = 0;
  if (k == kAssignElements) {
    // The values after the target. A call without arguments has none (the console's byte would
    // wrap to 255 and evaluate the statements that follow the call as values).
    const uint8_t arguments = kCountCallArguments(first);
    count = arguments == 0 ? 0 : static_cast<uint8_t>(arguments - 1);
  }
  Target target;
  uint32_t node = ReadTarget(owner, first, result, target);
  if (k == kAssign) {
    if (target.component == 0) {
      const NodeView view = ReadScriptNode(node);
      if (view.type == kActionNode) {
        r->word[0] = view.payload;
        r->type = 34;
        node += kNodeSize;
      } else {
        node = EvaluateScriptNode(owner, node, result);
      }
    } else {
      Load(target, result);
      vdk::guest::StackLocal<ScriptValue> operand;
      node = EvaluateScriptNode(owner, node, operand.address());
      SetVectorComponent(target.component, result, AsFloat(operand.ptr()));
    }
    Store(target, result);
  } else if (k == kAssignElements) {
    // Never past the call's own arguments, whatever the count says.
    const uint32_t call_end = SkipCallArguments(first);
    uint32_t element = target.element;
    for (uint32_t i = 0; i < count && node != call_end; ++i) {
      node = EvaluateScriptNode(owner, node, result);
      StoreVariableOf(target.links, target.variable, element, target.object, result);
      element = (element + 1) & 0xFF;
    }
  } else {
    node = Compound(owner, k, node, r, target);
  }
  StoreStatus(result, 0);
  return node;
}
VDK_GUEST_FUNCTION(kAssignmentOperator, AssignmentOperator);

}  // namespace tavo::script::interpreter
