// Text procedures: numbers written into a script's text, a text built from a template with values
// substituted, single characters inserted, replaced or deleted, and the font colour.
//
// Every text these procedures write goes within the room of its destination (text/room.h):
// a result is built in a buffer of their own and written over the destination, cut at its room.
// A destination is a text the argument reader vouches for; no text, or a text it refuses, is
// written nowhere.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/settings/startup_settings_records.h"
#include "frontend/ui/ui_api.h"
#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/text/room.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {
namespace {

using interpreter::ScriptValue;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

inline constexpr uint32_t kScratchText = 32;

// Texts of the image.
inline constexpr uint32_t kPlaceholderText = 0x82014ED4;  // stepped over as 2 characters
inline constexpr uint32_t kDecimalsFormat = 0x82014EE4;   // makes the float format from a count
inline constexpr uint32_t kDiagnosticTextA = engine::game::kStartupSection;
inline constexpr uint32_t kDiagnosticTextB = 0x82014ED8;
// The current language and the table of 40-byte language entries.
inline constexpr auto kLanguage = engine::game::kTextLanguage;
inline constexpr auto kLanguageTable = engine::game::kEngineTextTable;
inline constexpr uint32_t kLanguageEntrySize = engine::game::kEngineTextStride;

using Procedure = uint32_t(uint32_t owner, uint32_t first);
inline constexpr Entry<0x8223C948, Procedure> kFormatText;
inline constexpr Entry<0x8223CB60, Procedure> kTextEditProcedures;
inline constexpr Entry<0x8223CCE0, Procedure> kIntegerToText;
inline constexpr Entry<0x8223CD58, Procedure> kFloatToText;
inline constexpr Entry<0x8223C870, Procedure> kSetTextColour;

enum TextIndex : uint32_t {
  kFormatWithOneValue = 265,
  kFormatWithTwoValues = 266,
  kInsertCharacter = 267,
  kReplaceCharacter = 268,
  kDeleteCharacter = 269,
  kEmptyTextProcedure = 270,
};

void ReportCut() {
  interpreter::kReportScriptError(interpreter::kErrorTextDoesNotFit, 0);
}

// A text buffer of kMaxScriptText bytes on the guest stack, appended to with the bound; it
// remembers a cut.
class BoundedText {
 public:
  uint32_t address() const { return buffer_.address(); }
  // Appends at most count characters of the text at source.
  void Append(uint32_t source, uint32_t count) {
    if (source == 0) return;
    const uint32_t length = vdk::crt::Strlen(address());
    const uint32_t room = kMaxScriptText - 1 - length;
    const uint32_t available = vdk::crt::Strnlen(source, count);
    if (available > room) cut_ = true;
    vdk::crt::Strncat(address(), source, available > room ? room : available);
  }
  void Append(uint32_t source) { Append(source, kMaxScriptText); }
  void MarkCut() { cut_ = true; }
  bool cut() const { return cut_; }

 private:
  StackLocal<vdk::be_u8[kMaxScriptText]> buffer_;
  bool cut_ = false;
};

// Formats one argument (in the buffer's scratch text, at most kScratchText - 1 characters).
template <typename Arg>
void AppendFormatted(BoundedText& text, uint32_t format, Arg arg) {
  StackLocal<vdk::be_u8[kScratchText]> scratch;
  const int32_t written = vdk::crt::Snprintf(scratch.address(), kScratchText - 1, format, {arg});
  if (written < 0 || static_cast<uint32_t>(written) >= kScratchText - 1) text.MarkCut();
  text.Append(scratch.address());
}

uint32_t FormatText(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kFormatText);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const int values = index == kFormatWithOneValue ? 1 : index == kFormatWithTwoValues ? 2 : 0;
  BoundedText result;
  const TextToWrite destination = arguments.TextToWriteArgument();
  uint32_t rest = arguments.Text();
  for (int i = 0; i < values; ++i) {
    if (rest != 0) {
      const uint32_t found = vdk::crt::Strstr(rest, kPlaceholderText);
      if (found != 0) {
        result.Append(rest, found - rest);
        rest = found + 2;
      } else {
        // No further placeholder: the whole rest, and the search ends at the template's end.
        result.Append(rest);
        rest += vdk::crt::Strlen(rest);
      }
    }
    arguments.Any();
    const ScriptValue& value = arguments.value();
    switch (uint32_t{value.type}) {
      case interpreter::kTextValue:
      case interpreter::kTextIdValue:
        result.Append(arguments.TextOfValue());
        break;
      case interpreter::kIntegerValue:
        AppendFormatted(result, kIntegerFormat, static_cast<int32_t>(uint32_t{value.word[0]}));
        break;
      case interpreter::kFloatValue:
        AppendFormatted(result, kFloatFormat,
                        static_cast<double>(std::bit_cast<float>(uint32_t{value.word[0]})));
        break;
      default:
        break;  // the placeholder is consumed and nothing printed
    }
  }
  // One report for a result cut in the buffer or at the destination's room.
  if (!CopyScriptText(destination, result.address()) && result.cut()) ReportCut();
  return arguments.next();
}
VDK_GUEST_FUNCTION(kFormatText, FormatText);

uint32_t TextEditProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kTextEditProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  TextToWrite text;
  int32_t length = 0;
  int32_t position = 0;
  if (index != kEmptyTextProcedure) {
    // Only the three edits write the text; the empty procedure takes one argument.
    arguments.Any();
    if (index - kInsertCharacter < 3) text = arguments.TextToWriteOfValue();
    length = static_cast<int16_t>(text.length);
    position = static_cast<int32_t>(arguments.RawWord());
  }
  if (index - kInsertCharacter > 3) return arguments.next();
  switch (index) {
    case kInsertCharacter:
    case kReplaceCharacter: {
      // A replace at the terminating zero would unterminate the text; an insert grows the text
      // by one character, which its room must hold (it is refused and reported otherwise).
      const bool at_end = index == kReplaceCharacter && position == length;
      if (!text || position < 0 || position > length || at_end) {
        return interpreter::kSkipToBlockEnd(arguments.next());
      }
      if (index == kInsertCharacter && !text.Holds(static_cast<uint32_t>(length) + 1)) {
        ReportCut();
        return interpreter::kSkipToBlockEnd(arguments.next());
      }
      const uint8_t character = arguments.RawByte();
      const uint32_t at = text.address + static_cast<uint32_t>(position);
      if (index == kInsertCharacter) {
        vdk::crt::Memmove(at + 1, at, static_cast<uint32_t>(length - position + 1));
      }
      vdk::guest::At<vdk::be_u8>(at) = character;
      return arguments.next();
    }
    case kDeleteCharacter:
      if (text && position >= 0 && position < length) {
        const uint32_t at = text.address + static_cast<uint32_t>(position);
        vdk::crt::Memmove(at, at + 1, static_cast<uint32_t>(length - position));
      }
      return arguments.next();
    default:
      // The first argument only.
      arguments.Any();
      engine::game::kEmptyDiagnosticRoutine(kDiagnosticTextA, kDiagnosticTextB,
                                            *kLanguageTable + kLanguageEntrySize * *kLanguage);
      return arguments.next();
  }
}
VDK_GUEST_FUNCTION(kTextEditProcedures, TextEditProcedures);

uint32_t IntegerToText(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kIntegerToText);
  ArgumentReader arguments(owner, first);
  const TextToWrite text = arguments.TextToWriteArgument();
  const int32_t number = arguments.Integer();
  if (text) {
    // At most 11 characters and the zero.
    const StackLocal<vdk::be_u8[kScratchText]> digits;
    vdk::crt::Itoa(number, digits.address(), 10);
    CopyScriptText(text, digits.address());
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kIntegerToText, IntegerToText);

uint32_t FloatToText(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kFloatToText);
  ArgumentReader arguments(owner, first);
  const TextToWrite text = arguments.TextToWriteArgument();
  const float number = arguments.Float();
  const int32_t decimals = arguments.Integer();
  StackLocal<vdk::be_u8[kScratchText]> format;
  vdk::crt::Snprintf(format.address(), kScratchText - 1, kDecimalsFormat, {decimals});
  if (text) {
    // Printed into a buffer of kMaxScriptText bytes (zero-filled, so a cut print is terminated
    // there), then written over the text.
    const StackLocal<vdk::be_u8[kMaxScriptText]> printed;
    const int32_t written = vdk::crt::Snprintf(printed.address(), kMaxScriptText - 1,
                                               format.address(), {static_cast<double>(number)});
    if (!CopyScriptText(text, printed.address()) && written < 0) ReportCut();
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kFloatToText, FloatToText);

uint32_t SetTextColour(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetTextColour);
  ArgumentReader arguments(owner, first);
  float component[3];
  for (float& c : component) {
    c = static_cast<float>(static_cast<int32_t>(arguments.RawWord())) * *image::kColourUnpackScale;
  }
  frontend::ui::kSetFontColour(component[0], component[1], component[2]);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kSetTextColour, SetTextColour);

}  // namespace

}  // namespace tavo::script::builtins
