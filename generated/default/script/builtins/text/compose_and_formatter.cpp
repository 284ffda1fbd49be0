// The text built-ins: two texts joined into a third, a time value printed into a text template,
// one character of a text replaced (and shown by the object), and the text formatter's flag and
// parameters.
//
// Texts are written in place, within the destination's room (text/room.h): the join and the
// time format write at most the destination's length (then a zero), and a character replaced at
// or past the end replaces the last one.
#include <algorithm>
#include <string>

#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>

#include "engine/objects/objects_services_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/text/room.h"
#include "script/builtins/view/screen_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
inline constexpr Entry<0x8223E338, BuiltinProcedure> kComposeOrFormatText;
inline constexpr Entry<0x8223E800, BuiltinProcedure> kSetTextCharacter;
inline constexpr Entry<0x8223E228, BuiltinProcedure> kSetTextDrawFlag;
inline constexpr Entry<0x8223E258, BuiltinProcedure> kSetTextIntParameter;
inline constexpr Entry<0x8223E2C8, BuiltinProcedure> kSetTextFloatParameter;

// The second text that the join leaves out, and the time formats (image data).
inline constexpr uint32_t kJoinSkippedText = 0x82014EEC;
inline constexpr uint32_t kYearFormat = 0x82014EF0;
inline constexpr uint32_t kMillisecondFormat = 0x82014F00;
inline constexpr uint32_t kJoinBufferSize = 256;
inline constexpr uint32_t kPrintBufferSize = 16;

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A script text as host text (empty for no text), at most max_length characters.
std::string TextOf(uint32_t text, uint32_t max_length) {
  return text == 0 ? std::string() : vdk::guest::ReadString(text, max_length);
}

void JoinTexts(ArgumentReader& args) {
  const std::string t1 = TextOf(args.Text(), kJoinBufferSize - 1);
  const std::string t2 = TextOf(args.Text(), kJoinBufferSize - 1);
  const TextToWrite t3 = args.TextToWriteArgument();
  std::string joined = t1;
  if (!EqualIgnoringCase(t2, vdk::guest::ReadString(kJoinSkippedText, kJoinBufferSize))) {
    joined += t2;
  }
  // One report for a join past the work buffer or past the destination's room.
  const bool too_long = joined.size() > kJoinBufferSize - 1;
  if (too_long) joined.resize(kJoinBufferSize - 1);
  if (!WriteScriptText(t3, joined) && too_long) {
    interpreter::kReportScriptError(interpreter::kErrorTextDoesNotFit, 0);
  }
}

// Prints the value with the image format into the work buffer and copies `count` printed
// characters, from `from` on, over the text at `at` (none past its length).
void PrintOver(const TextToWrite& text, uint32_t at, uint32_t format, uint32_t value, uint32_t from,
               uint32_t count, uint32_t buffer) {
  vdk::crt::Snprintf(buffer, kPrintBufferSize - 1, format, {value});
  At<vdk::be_u8>(buffer + kPrintBufferSize - 1) = 0;
  for (uint32_t i = 0; i < count && at + i < text.length; ++i) {
    At<vdk::be_u8>(text.address + at + i) = uint8_t{At<vdk::be_u8>(buffer + from + i)};
  }
}

void FormatTime(ArgumentReader& args) {
  const uint32_t t1 = args.Text();
  const uint32_t time = args.RawWord();
  const TextToWrite written = args.TextToWriteArgument();
  if (!written) return;
  const std::string shown = TextOf(t1, kMaxScriptTextLength);
  WriteScriptText(written, shown);
  // The template as written over the text, cut at its room.
  TextToWrite t3 = written;
  t3.length = std::min(static_cast<uint32_t>(shown.size()), written.room - 1);
  const uint32_t seconds = time / 1000;
  const uint32_t year = time / 372;
  const uint32_t month = (time / 31) % 12;
  const uint32_t day = time % 31;
  const uint32_t hour = seconds / 3600;
  const uint32_t minute = (seconds % 3600) / 60;
  const uint32_t second = seconds % 60;
  const uint32_t millisecond = time % 1000;
  const vdk::guest::StackLocal<vdk::be_u8[kPrintBufferSize]> buffer;
  const uint32_t length = t3.length;
  auto at = [&](uint32_t i) {
    return i < length ? Lower(static_cast<char>(At<vdk::be_u8>(t3.address + i).get())) : '\0';
  };
  for (uint32_t i = 0; i + 1 < length; ++i) {
    if (at(i) != '%') continue;
    const char code = at(i + 1);
    switch (code) {
      case 'y':
        if (at(i + 2) == 'y' && at(i + 3) == 'y') {
          PrintOver(t3, i, kYearFormat, year, 0, 4, buffer.address());
        } else {
          PrintOver(t3, i, kYearFormat, year, 2, 2, buffer.address());
        }
        break;
      case 'n':
        PrintOver(t3, i, kNumberFormat, month, 0, 2, buffer.address());
        break;
      case 'd':
        PrintOver(t3, i, kNumberFormat, day, 0, 2, buffer.address());
        break;
      case 'h':
        PrintOver(t3, i, kNumberFormat, hour, 0, 2, buffer.address());
        break;
      case 'm':
        PrintOver(t3, i, kNumberFormat, minute, 0, 2, buffer.address());
        break;
      case 's':
        PrintOver(t3, i, kNumberFormat, second, 0, 2, buffer.address());
        break;
      case 'i':
        if (at(i + 2) == 'i') {
          PrintOver(t3, i, kMillisecondFormat, millisecond, 0, 3, buffer.address());
        } else {
          PrintOver(t3, i, kNumberFormat, millisecond, 0, 2, buffer.address());
        }
        break;
      default:
        break;
    }
  }
}

// Entry i of a ten-entry parameter table: an index of 10 or more (or a negative one) is 9.
uint32_t ParameterIndex(uint32_t index) {
  return index < kTextParameterCount ? index : kTextParameterCount - 1;
}

}  // namespace

uint32_t ComposeOrFormatText(uint32_t owner, uint32_t first) {
  Enter(kComposeOrFormatText);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case 535:
      JoinTexts(args);
      break;
    case 536:
      FormatTime(args);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kComposeOrFormatText, ComposeOrFormatText);

uint32_t SetTextCharacter(uint32_t owner, uint32_t first) {
  Enter(kSetTextCharacter);
  ArgumentReader args(owner, first);
  const uint32_t object = args.Object();
  args.Any();
  const TextToWrite text = args.own_index() == 534 ? args.TextToWriteOfValue() : TextToWrite{};
  const uint32_t position = args.RawWord();
  const uint32_t character = args.RawWord();
  if (args.own_index() != 534 || !text) return args.next();
  const uint32_t length = text.length;
  auto char_at = [&](uint32_t i) {
    return i < length ? At<vdk::be_u8>(text.address + i).get() : uint8_t{0};
  };
  // Leading codes "/...:" are passed over; a code without its ':' ends at the text's end.
  uint32_t k = 0;
  if (char_at(0) == '/') {
    do {
      ++k;
      while (k < length && char_at(k) != ':')
        ++k;
      if (k < length) ++k;
    } while (k < length && char_at(k) == '/');
  }
  const uint32_t q = (position & 0xFF) + k;
  if (q < length) {
    At<vdk::be_u8>(text.address + q) = static_cast<uint8_t>(character);
  } else if (length > 0) {
    At<vdk::be_u8>(text.address + length - 1) = static_cast<uint8_t>(character);
  }
  engine::objects::kSetChannelGlyph(
      engine::scene::NodePtr(interpreter::ResolveObjectHandle(object)),
      static_cast<uint8_t>(position), static_cast<uint8_t>(character));
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTextCharacter, SetTextCharacter);

uint32_t SetTextDrawFlag(uint32_t owner, uint32_t first) {
  Enter(kSetTextDrawFlag);
  ArgumentReader args(owner, first);
  *kTextDrawFlag = args.RawByte();
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTextDrawFlag, SetTextDrawFlag);

uint32_t SetTextIntParameter(uint32_t owner, uint32_t first) {
  Enter(kSetTextIntParameter);
  ArgumentReader args(owner, first);
  const uint32_t index = ParameterIndex(args.RawWord());
  kTextIntParameters[index] = static_cast<int32_t>(args.RawWord());
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTextIntParameter, SetTextIntParameter);

uint32_t SetTextFloatParameter(uint32_t owner, uint32_t first) {
  Enter(kSetTextFloatParameter);
  ArgumentReader args(owner, first);
  const uint32_t index = ParameterIndex(args.RawWord());
  // Moved as the value's word, so any bit pattern arrives unchanged.
  kTextFloatParameters.As<vdk::be_u32>()[index] = args.RawWord();
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTextFloatParameter, SetTextFloatParameter);

}  // namespace tavo::script::builtins
