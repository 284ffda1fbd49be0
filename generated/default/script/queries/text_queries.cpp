// Text queries: a character of a text after its leading format codes (each a slash, some
// characters and a colon), the character being typed, a text laid out into lines stored in three
// array variables of the owner, a value passed through; and an operation on the texts of two
// object variables.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/objects/objects_text_api.h"
#include "engine/objects/objects_text_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/text/room.h"
#include "script/console/console_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/typed_values/text_context_api.h"

namespace tavo::script::queries {
namespace {

using engine::objects::TextLineRecord;
using interpreter::ScriptNode;
using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

using BuiltinFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr Entry<0x8225DBD0, BuiltinFunction> kFnTextQuery;
inline constexpr Entry<0x8225F6B8, BuiltinFunction> kFnTextVariableOperation;

// The operation 365 runs on variable B's text, with a text context (typed_values::
// kInitTextContext) whose +4 word names this routine.
using typed_values::kInitTextContext;
using typed_values::kTextContextSize;
inline constexpr Entry<typed_values::kTextOperationRoutine,
                       int32_t(uint32_t text, uint32_t context)>
    kRunTextOperation;

enum TextQueryIndex : uint32_t {
  kTextCharacter = 309,
  kTypedCharacter = 310,
  kLayoutIntoVariables = 311,
  kPassThrough = 312,
  kTextVariableOperation = 365,
};

inline constexpr uint32_t kIntegerValue = 6;
inline constexpr uint32_t kVectorValue = 21;
inline constexpr uint8_t kObjectReferenceNode = 2;
// The layout state the line layout works in (a text cursor).
inline constexpr uint32_t kLayoutStateSize = 96;
// The byte a cleared text starts with: the first of a text of the image.
inline constexpr uint32_t kClearByte = engine::helpers::kModuleFolder;

uint8_t Byte(uint32_t address) {
  return At<vdk::be_u8>(address);
}

void SetInteger(uint32_t result, int32_t n) {
  ScriptValue& out = At<ScriptValue>(result);
  out.word[0] = static_cast<uint32_t>(n);
  out.type = kIntegerValue;
}

// The low byte of a constant node's payload, a variable number.
uint8_t VariableNumber(uint32_t node) {
  return static_cast<uint8_t>(uint32_t{At<ScriptNode>(node).payload});
}

// The length of the format codes a text starts with; a code without its colon ends at the
// text's terminator.
uint32_t FormatPrefixLength(uint32_t text) {
  uint32_t p = 0;
  if (Byte(text) != '/') return 0;
  do {
    p += 1;
    for (;;) {
      const uint8_t c = Byte(text + p);
      if (c == 0) return p;
      p += 1;
      if (c == ':') break;
    }
  } while (Byte(text + p) == '/');
  return p;
}

uint32_t TextCharacter(builtins::ArgumentReader& args, uint32_t result) {
  const uint32_t text = args.Text();
  const auto index = static_cast<int16_t>(args.RawWord());
  int32_t code = 0;
  if (text != 0) {
    const auto j = static_cast<int16_t>(index + static_cast<int16_t>(FormatPrefixLength(text)));
    if (j >= 0 && static_cast<uint32_t>(j) < vdk::crt::Strlen(text)) {
      code = static_cast<int8_t>(Byte(text + static_cast<uint32_t>(j)));
    }
  }
  SetInteger(result, code);
  return args.next();
}

// Lays the text out into at most m lines and stores their starts, ends and positions into
// elements of variables A, B and C, the last line first; answers the lines stored.
uint32_t LayoutIntoVariables(uint32_t owner, uint32_t first, uint32_t result) {
  builtins::ArgumentReader args(owner, first);
  const uint32_t text = args.Text();
  const float width = args.Float();
  uint32_t node = args.next();
  const uint8_t a = VariableNumber(node);
  const uint8_t b = VariableNumber(node + sizeof(ScriptNode));
  const uint8_t c = VariableNumber(node + 2 * sizeof(ScriptNode));
  node += 3 * sizeof(ScriptNode);
  StackLocal<ScriptValue> count_value;
  node = interpreter::kEvaluateScriptNode(owner, node, count_value.address());
  const auto m = static_cast<uint8_t>(builtins::IntegerForm(*count_value));
  int32_t lines = 0;
  // The layout fills the records 0 .. m: the buffer holds one more than the lines kept.
  const uint32_t buffer =
      m == 0 || text == 0 ? 0 : vdk::crt::Malloc((uint32_t{m} + 1) * sizeof(TextLineRecord));
  if (buffer != 0) {
    vdk::crt::Memset(buffer, 0xFF, (uint32_t{m} + 1) * sizeof(TextLineRecord));
    StackLocal<vdk::be_u8[kLayoutStateSize]> state;
    engine::objects::kLayoutText(state.address(), owner, text, 0, -1, width,
                                 static_cast<int32_t>(buffer), m);
    // The lines laid out are the records the layout wrote (their start no longer the fill).
    const vdk::GuestPtr<TextLineRecord> records(buffer);
    while (lines < m && records[lines].first != 0xFFFF) ++lines;
    const uint32_t store = interpreter::VariableHolderOf(owner);
    StackLocal<ScriptValue> value;
    for (int32_t k = lines - 1; k >= 0; --k) {
      const TextLineRecord& line = records[k];
      value->word[0] = static_cast<uint32_t>(int32_t{static_cast<int16_t>(line.first)});
      value->type = kIntegerValue;
      if (interpreter::kStoreObjectVariable(a, k, store, value.address()) == 0) break;
      value->word[0] = static_cast<uint32_t>(int32_t{static_cast<int16_t>(line.end)});
      if (interpreter::kStoreObjectVariable(b, k, store, value.address()) == 0) break;
      // The position's floats moved as words.
      const uint32_t position = records.address() + k * sizeof(TextLineRecord) +
                                offsetof(TextLineRecord, offset_x);
      for (uint32_t w = 0; w < 3; ++w)
        value->word[w] = At<vdk::be_u32>(position + 4 * w);
      value->type = kVectorValue;
      if (interpreter::kStoreObjectVariable(c, k, store, value.address()) == 0) break;
    }
    vdk::crt::Free(buffer);
  }
  SetInteger(result, lines);
  return node;
}

// An object operand (a reference node and its operand) or the owner; the node after it.
uint32_t ObjectOperand(uint32_t owner, uint32_t node, uint32_t& handle, bool& named) {
  if (At<ScriptNode>(node).type != kObjectReferenceNode) {
    handle = owner;
    named = false;
    return node;
  }
  StackLocal<vdk::be_u32> word;
  node = interpreter::kEvaluateObjectOperand(owner, node + sizeof(ScriptNode), word.address());
  handle = *word;
  named = true;
  return node;
}

}  // namespace

uint32_t FnTextQuery(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnTextQuery);
  switch (builtins::OwnIndex(first)) {
    case kTextCharacter: {
      builtins::ArgumentReader args(owner, first);
      return TextCharacter(args, result);
    }
    case kTypedCharacter:
      SetInteger(result, static_cast<uint8_t>(console::kFilterTypedChar()));
      return first;
    case kLayoutIntoVariables:
      return LayoutIntoVariables(owner, first, result);
    case kPassThrough:
      return interpreter::kEvaluateScriptNode(owner, first, result);
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kFnTextQuery, FnTextQuery);

// The text operation a text context names: the whole number the text spells in decimal (leading
// blanks and a sign allowed, up to the first other character), as the text-to-integer built-in
// reads one; a text that is not readable guest memory up to its zero reads as 0. The context
// brings nothing this operation needs.
int32_t RunTextOperation(uint32_t text, uint32_t /*context*/) {
  Enter(kRunTextOperation);
  if (builtins::ReadableText(text) == 0) return 0;
  return engine::game::kParseDecimalInt(text);
}
VDK_GUEST_FUNCTION(kRunTextOperation, RunTextOperation);

uint32_t FnTextVariableOperation(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnTextVariableOperation);
  SetInteger(result, 0);
  if (builtins::OwnIndex(first) != kTextVariableOperation) return first;
  uint32_t handle = 0;
  bool named = false;
  uint32_t node = ObjectOperand(owner, first, handle, named);
  const uint8_t a = VariableNumber(node);
  node += sizeof(ScriptNode);
  uint32_t text_a = 0;
  uint32_t room = 0;
  if (handle == 0 || !interpreter::LocateVariableText(a, handle, named, text_a, room) ||
      Byte(text_a) == 0) {
    // No text in A: the object and variable B and the flag are stepped over.
    node = interpreter::kSkipSubtree(node);
    return interpreter::kSkipSubtree(node);
  }
  node = ObjectOperand(owner, node, handle, named);
  const uint8_t b = VariableNumber(node);
  node += sizeof(ScriptNode);
  uint32_t text_b = 0;
  const bool found_b = handle != 0 && interpreter::LocateVariableText(b, handle, named, text_b, room);
  StackLocal<vdk::be_u8[kTextContextSize]> context;
  kInitTextContext(context.address());
  builtins::ArgumentReader args(owner, node);
  const int32_t flag = args.Integer();
  if (!found_b) return args.next();
  if (flag != 0) At<vdk::be_u8>(text_b) = Byte(kClearByte);
  SetInteger(result, kRunTextOperation(text_b, context.address()));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnTextVariableOperation, FnTextVariableOperation);

}  // namespace tavo::script::queries
