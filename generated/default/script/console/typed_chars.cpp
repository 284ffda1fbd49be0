// The typed-character filters: the keyboard's character typed last, let through when it belongs
// to the set a text field accepts. They only read the character; nothing consumes it.
#include <vdkruntime/crt/memory_string.h>

#include "script/console/console_api.h"
#include "script/input/input_records.h"

namespace tavo::script::console {

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kHighestControlChar = 9;

// The low byte of the keyboard's typed-character word; 0 without a keyboard device.
uint8_t TypedChar() {
  const uint32_t device = input::kInputBlock->sources[input::kKeyboardSource].device;
  if (device == 0) return 0;
  const uint32_t state = vdk::guest::At<input::InputDevice>(device).state;
  if (state == 0) return 0;
  return static_cast<uint8_t>(vdk::guest::At<input::KeyboardState>(state).typed & 0xFF);
}

bool IsEditKey(uint8_t c) {
  return c == kEscape || c == kReturn || c == kBackspace;
}

// The C runtime's character search: the character anywhere in the text (its NUL included, so a
// character of 0 is always found). A text address of 0 lists nothing.
bool Lists(uint32_t text, uint8_t c) {
  return text != 0 && vdk::crt::Strchr(text, static_cast<int8_t>(c)) != 0;
}

int32_t SignExtended(uint8_t c) {
  return static_cast<int8_t>(c);
}

}  // namespace

int32_t IsTypedCharInSet(uint32_t text) {
  vdk::guest::Enter<"IsTypedCharInSet">();
  const uint8_t c = TypedChar();
  return Lists(text, c) ? SignExtended(c) : 0;
}

int32_t FilterTypedChar() {
  vdk::guest::Enter(kFilterTypedChar);
  const uint8_t c = TypedChar();
  if (IsEditKey(c) || Lists(*kTypedTextCharSet, c)) return SignExtended(c);
  return 0;
}
VDK_GUEST_FUNCTION(kFilterTypedChar, FilterTypedChar);

uint32_t FilterNameChar() {
  vdk::guest::Enter<"FilterNameChar">();
  const uint8_t c = TypedChar();
  if (IsEditKey(c) || c <= kHighestControlChar) return c;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c;
  if (Lists(*kNameCharSet, c)) return c;
  return kRefusedNameChar;
}

}  // namespace tavo::script::console
