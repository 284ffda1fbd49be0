// Text built-ins: a comparison of two texts without regard to case, the count of the pieces of a
// text split at the image's separator, and a text read as a decimal integer.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::queries {
namespace {

using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

using BuiltinFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr Entry<0x82255AF0, BuiltinFunction> kFnCompareTextNoCase;
inline constexpr Entry<0x822589F8, BuiltinFunction> kFnCountTextPieces;
inline constexpr Entry<0x822565F8, BuiltinFunction> kFnTextToInteger;

inline constexpr uint32_t kCompareIndex = 240;
inline constexpr uint32_t kCountPiecesIndex = 122;
inline constexpr uint32_t kIntegerValue = 6;

// The text that stands for a missing one in the comparison (guest data).
inline constexpr uint32_t kEmptyText = 0x82B3CB14;
// The separator the piece count looks for (image data); two characters are stepped over after
// each one found.
inline constexpr uint32_t kTextSeparator = 0x820099A8;

void SetInteger(uint32_t result, int32_t n) {
  ScriptValue& out = At<ScriptValue>(result);
  out.word[0] = static_cast<uint32_t>(n);
  out.type = kIntegerValue;
}

}  // namespace

uint32_t FnCompareTextNoCase(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnCompareTextNoCase);
  if (builtins::OwnIndex(first) != kCompareIndex) {
    SetInteger(result, 0);
    return first;
  }
  builtins::ArgumentReader args(owner, first);
  uint32_t a = args.Text();
  uint32_t b = args.Text();
  if (a == 0) a = kEmptyText;
  if (b == 0) b = kEmptyText;
  SetInteger(result, vdk::crt::Stricmp(a, b));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCompareTextNoCase, FnCompareTextNoCase);

uint32_t FnCountTextPieces(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnCountTextPieces);
  if (builtins::OwnIndex(first) != kCountPiecesIndex) return first;
  builtins::ArgumentReader args(owner, first);
  const uint32_t text = args.Text();
  int32_t count = 0;
  if (text != 0) {
    // Each step moves on by two characters, so the walk ends within the text's length.
    const uint32_t length = vdk::crt::Strlen(text);
    uint32_t p = text;
    for (;;) {
      p = vdk::crt::Strstr(p, kTextSeparator);
      if (p == 0) break;
      count += 1;
      p += 2;
      if (!(p - text < length)) break;
    }
  }
  SetInteger(result, count + 1);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCountTextPieces, FnCountTextPieces);

uint32_t FnTextToInteger(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnTextToInteger);
  builtins::ArgumentReader args(owner, first);
  const uint32_t text = args.Text();
  // A value without a text reads as 0.
  SetInteger(result, text == 0 ? 0 : engine::game::kParseDecimalInt(text));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnTextToInteger, FnTextToInteger);

}  // namespace tavo::script::queries
