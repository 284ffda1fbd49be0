// The script variables' look-ups the script built-ins use: a variable found by name, an unkept
// variable released after it has been read, and one element read into a script value. The list
// lives in guest memory that scripts and saves fill, so every walk is bounded, every node, name
// and element is read only where guest memory is, and an element index is checked against the
// variable's count.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::frontend::menus {
namespace {

using VariablePtr = vdk::GuestPtr<ScriptVariable>;
using script::interpreter::ValueRef;

// The variables' pool holds 131,072 bytes, so no list is longer than its nodes would fill.
inline constexpr uint32_t kMaxVariables = 131072 / sizeof(ScriptVariable);
// Names and texts are read up to this length.
inline constexpr uint32_t kMaxTextLength = 4096;
inline constexpr uint8_t kElementSize[] = {0, 1, 2, 4, 4, 4, 4};
// The script value types a byte and a 16-bit element are read as (zero-extended).
inline constexpr uint32_t kByteValueType = 3;
inline constexpr uint32_t kHalfValueType = 5;

bool Readable(uint32_t address, uint32_t size) {
  return address != 0 && vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, size);
}

uint8_t ByteAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u8>(address);
}

uint8_t Lower(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + ('a' - 'A')) : c;
}

// The length of the text, or -1 when it runs into memory that is not there (or past the bound).
int32_t TextLength(uint32_t text) {
  for (uint32_t i = 0; i < kMaxTextLength; ++i) {
    if (!Readable(text + i, 1)) return -1;
    if (ByteAt(text + i) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Equal without regard to ASCII letter case; a text that is not in guest memory matches nothing.
bool NamesMatch(uint32_t a, uint32_t b) {
  for (uint32_t i = 0; i < kMaxTextLength; ++i) {
    if (!Readable(a + i, 1) || !Readable(b + i, 1)) return false;
    const uint8_t x = ByteAt(a + i);
    if (Lower(x) != Lower(ByteAt(b + i))) return false;
    if (x == 0) return true;
  }
  return false;
}

struct Found {
  VariablePtr variable;
  VariablePtr previous;  // the node before it on the walk, 0 at the head
};

Found Find(uint32_t name) {
  if (name == 0) return {};
  VariablePtr previous;
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && Readable(node, sizeof(ScriptVariable)); ++i) {
    const VariablePtr variable(node);
    if (NamesMatch(variable->name, name)) return {variable, previous};
    previous = variable;
    node = variable->next;
  }
  return {};
}

// Unlinks the variable from the list through the walk that found it (never through its own
// back link, which the list's data could forge). The successor's back link is rewritten only
// when it names this variable: a forged next link may name any guest memory.
void Unlink(const Found& found) {
  const VariablePtr variable = found.variable;
  const uint32_t next = variable->next;
  if (found.previous)
    found.previous->next = next;
  else
    kScriptVariables->head = next;
  if (Readable(next, sizeof(ScriptVariable)) && VariablePtr(next)->prev == variable.address())
    VariablePtr(next)->prev = found.previous.address();
  if (kScriptVariables->tail == variable.address())
    kScriptVariables->tail = found.previous.address();
  if (kScriptVariables->count != 0) kScriptVariables->count = kScriptVariables->count - 1;
  variable->next = 0;
  variable->prev = 0;
  variable->list = 0;
}

// Copies the text into the text the value names (type 36's localized text), never past the
// room that text already holds.
void CopyTextInto(uint32_t text, ValueRef out) {
  const uint32_t into = script::interpreter::kGetValueText(out.address());
  const int32_t room = into != 0 ? TextLength(into) : -1;
  const int32_t length = TextLength(text);
  if (room < 0 || length < 0) return;
  const int32_t copied = length < room ? length : room;
  for (int32_t i = 0; i < copied; ++i)
    vdk::guest::At<vdk::be_u8>(into + i) = ByteAt(text + i);
  vdk::guest::At<vdk::be_u8>(into + copied) = 0;
}

}  // namespace

uint32_t FindSaveEntry(uint32_t name) {
  vdk::guest::Enter(kFindScriptVariable);
  return Find(name).variable.address();
}
VDK_GUEST_FUNCTION(kFindScriptVariable, FindSaveEntry);

void FinishSaveEntry(uint32_t name) {
  vdk::guest::Enter(kDeleteUnkeptVariable);
  const Found found = Find(name);
  if (found.variable && (found.variable->flags & kVariableKept) == 0) Unlink(found);
}
VDK_GUEST_FUNCTION(kDeleteUnkeptVariable, FinishSaveEntry);

void LoadSaveEntryElement(uint32_t name, uint32_t index, uint32_t value) {
  vdk::guest::Enter<"LoadSaveEntryElement">();
  const VariablePtr variable = Find(name).variable;
  if (!variable || index >= variable->count) return;
  const uint8_t type = variable->flags & kVariableTypeMask;
  if (type < kVariableByte || type > kVariableText) return;
  // The element's cell: the value word itself for a single value, else one of the elements.
  uint32_t cell = variable.Field(&ScriptVariable::value).address();
  if (variable->count != 1) {
    cell = variable->value + index * kElementSize[type];
    if (!Readable(cell, kElementSize[type])) return;
  }
  const ValueRef out(value);
  switch (type) {
    case kVariableByte:
      out->word[0] = ByteAt(cell);
      out->type = kByteValueType;
      return;
    case kVariableHalf:
      out->word[0] = uint16_t{vdk::guest::At<vdk::be_u16>(cell)};
      out->type = kHalfValueType;
      return;
    case kVariableWord:
      out->word[0] = vdk::guest::At<vdk::be_u32>(cell);
      out->type = script::interpreter::kIntegerValue;
      return;
    case kVariableFloat:
      out->word[0] = vdk::guest::At<vdk::be_u32>(cell);
      out->type = script::interpreter::kFloatValue;
      return;
    case kVariableVector: {
      const uint32_t vector = vdk::guest::At<vdk::be_u32>(cell);
      if (!Readable(vector, 12)) return;
      for (uint32_t k = 0; k < 3; ++k) out->word[k] = vdk::guest::At<vdk::be_u32>(vector + 4 * k);
      out->type = script::interpreter::kVectorValue;
      return;
    }
    case kVariableText: {
      const uint32_t text = vdk::guest::At<vdk::be_u32>(cell);
      if (out->type == script::interpreter::kTextIdValue && text != 0) CopyTextInto(text, out);
      return;
    }
    default:
      return;
  }
}

}  // namespace tavo::frontend::menus
