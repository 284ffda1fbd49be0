// The script built-ins on texts: print, decimal parsing and the three substrings, with the
// string construction from a character range they use.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/script/builtins/builtins_api.h"
#include "sound/script/builtins/builtins_internal.h"
#include "sound/script/builtins/builtins_records.h"
#include "sound/script/runs/monitor_api.h"
#include "sound/script/cursor/result_writers_api.h"

namespace tavo::sound::script {

namespace {

using builtins::ArgumentCells;
using framework::SoundStringPtr;

// Text lengths of the substring built-ins are 16-bit: the character count modulo 65536. No text
// (a cell without a string object) counts as empty.
uint32_t TextLength16(uint32_t text) {
  return text == 0 ? 0 : vdk::crt::Strlen(text) & 0xFFFF;
}

uint32_t AtMost(uint32_t value, uint32_t limit) {
  return value < limit ? value : limit;
}

// A SoundString on the guest stack, released when the scope ends (an exception included).
class LocalString {
 public:
  LocalString(uint32_t text, uint32_t count) { SoundStringFromRange(local_.ptr(), text, count); }
  ~LocalString() { framework::kSoundStringRelease(local_.ptr()); }
  LocalString(const LocalString&) = delete;
  LocalString& operator=(const LocalString&) = delete;

  uint32_t text() const { return local_->text; }

 private:
  vdk::guest::StackLocal<framework::SoundString> local_;
};

// The count characters of text from start, written to the destination argument that follows the
// call (through a binding whose answer is not tested: a refused slot stores nothing).
void WriteSubstring(CursorPtr cursor, uint32_t text, uint32_t start, uint32_t count) {
  const LocalString part(count == 0 ? 0 : text + start, count);
  ResultSlot slot;
  slot.cursor = cursor;
  BindStringResult(slot);
  WriteStringResult(slot, part.text());
}

// The characters a substring built-in takes: from start, count of them.
struct TextPart {
  uint32_t start;
  uint32_t count;
};

// A substring built-in: the string in the first cell, the part that choose(length, cells) names
// (every comparison with the length unsigned, so negative counts clamp to it), written to the
// destination.
template <typename Choose>
void Substring(CursorPtr cursor, uint32_t arguments, Choose choose) {
  const ArgumentCells cells(cursor, arguments);
  const uint32_t text = cells.Text(0);
  const TextPart part = choose(TextLength16(text), cells);
  WriteSubstring(cursor, text, part.start, part.count);
}

}  // namespace

void SoundStringFromRange(SoundStringPtr string, uint32_t text, uint32_t count) {
  vdk::guest::Enter<"SoundStringFromRange">();
  string->text = framework::SoundEmptyBuffer();
  if (count == 0) return;
  const uint32_t size = count + 1;
  const uint32_t block = size == 0 ? 0 : framework::kSoundAlloc(size);
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundStringFromRange", size);
    return;
  }
  framework::kSoundMemCopy(block, text, count);
  vdk::guest::At<uint8_t>(block + count) = 0;
  string->text = block;
}

void ScriptBuiltinPrint(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinPrint">();
  const ArgumentCells cells(cursor, arguments);
  uint32_t text = cells.Text(0);
  if (text == 0) {
    vdk::guest::WriteString(kScriptPrintNullText, kScriptPrintNullTextValue,
                            sizeof(kScriptPrintNullTextValue));
    text = kScriptPrintNullText;
  }
  const uint32_t monitor = ScriptMonitorHolderGet(GetScriptMonitorHolder());
  kMonitorReportText(monitor, cursor.address(), text);
}

void ScriptBuiltinStringToInt(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinStringToInt">();
  const ArgumentCells cells(cursor, arguments);
  ResultSlot slot;
  slot.cursor = cursor;
  BindIntResult(slot);
  const uint32_t text = cells.Text(0);
  // Written without testing the binding: a refused slot stores nothing.
  WriteIntResult(slot, text == 0 ? 0 : vdk::crt::Strtol(text, 0, 10));
}

void ScriptBuiltinLeft(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinLeft">();
  Substring(cursor, arguments, [](uint32_t length, const ArgumentCells& cells) {
    return TextPart{0, AtMost(cells.Word(1), length)};
  });
}

void ScriptBuiltinRight(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinRight">();
  Substring(cursor, arguments, [](uint32_t length, const ArgumentCells& cells) {
    const uint32_t count = AtMost(cells.Word(1), length);
    return TextPart{length - count, count};
  });
}

void ScriptBuiltinMid(CursorPtr cursor, uint32_t arguments) {
  vdk::guest::Enter<"ScriptBuiltinMid">();
  Substring(cursor, arguments, [](uint32_t length, const ArgumentCells& cells) {
    const uint32_t start = AtMost(cells.Word(1), length);
    return TextPart{start, AtMost(cells.Word(2), length - start)};
  });
}

}  // namespace tavo::sound::script
