// Directive records of the binary script form.
#include "script/parser/lines/binary_directives.h"

#include <string>
#include <string_view>
#include <type_traits>

#include <vdk/guest/guest.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/lines/analysis.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/walk.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

constexpr uint32_t kForceOnRepeatedLine = 430;
constexpr uint32_t kForceOffRepeatedLine = 444;
// The bytes after the length of a setting record: the index and the value.
constexpr int16_t kFloatSettingBytes = 10;
// Two bytes of index and two of value; a float record needs 2 + 8 = 10 because its value is a full
// double.
constexpr int16_t kIntSettingBytes = 4;
// Taken from the array itself, so the index check follows when SettingsBlock changes size.
constexpr auto kIntSettingCount =
    static_cast<int16_t>(std::extent_v<decltype(SettingsBlock::int_settings)>);
constexpr auto kFloatSettingCount =
    static_cast<int16_t>(std::extent_v<decltype(SettingsBlock::float_settings)>);
// What warning 28 names the force directives by.
constexpr std::string_view kForceOnName = "Force";
constexpr std::string_view kForceOffName = "EndForce";

std::string DirectiveContext(std::string_view name) {
  return "directive \"" + std::string(name) + "\"";
}

// A record's length: at least the bytes the record reads after it; what lies beyond those is
// passed over, so the bytes consumed after the code are always length + 2.
int16_t ReadRecordLength(GuestPtr<ScriptStream> stream, int16_t least) {
  const int16_t length = ReadStreamInt16(stream);
  // No caller passes a least below 0, so a negative length is refused here too and the callers'
  // skip counts cannot go negative.
  if (length < least) {
    RaiseParse(kBadBinaryLength, StandardLocationText(),
               "directive record length " + std::to_string(length));
  }
  return length;
}

// The index is signed as read, so the lower bound matters as much as the upper: -1 would otherwise
// write before the array.
void CheckSettingIndex(int16_t index, int16_t count) {
  if (index < 0 || index >= count) {
    RaiseParse(kBadSettingIndex, StandardLocationText(), "setting " + std::to_string(index));
  }
}

}  // namespace

int32_t ExecuteBinaryDirective(GuestPtr<ParseLevel> level) {
  vdk::guest::Enter<"ExecuteBinaryDirective">();
  // ReadBinaryLineToken stores the token as an unsigned byte; the cast restores its sign, so 0xF6
  // becomes -10. A code outside the range returns before anything is read from the stream.
  const auto code = static_cast<int8_t>(level->line.arguments[0]);
  if (code < kLowestDirective || code > kHighestDirective) return 0;
  const GuestPtr<ScriptFile> file = level->file;
  const GuestPtr<ScriptStream> stream = StreamOfFile(file);
  // Settings go to the innermost level and its file, while the stream and the force flag belong to
  // the file of the level passed in.
  const GuestPtr<ParseLevel> innermost = GetParseLevel(0);
  const GuestPtr<ScriptFile> innermost_file = innermost->file;
  int16_t length;
  switch (code) {
    case kDirectiveSetFloat: {
      length = ReadRecordLength(stream, kFloatSettingBytes);
      const int16_t index = ReadStreamInt16(stream);
      // Moved as the record holds it: the double keeps every bit.
      vdk::guest::StackLocal<vdk::be_f64> value;
      ReadStreamBytes(stream, sizeof(double), value.address());
      // The rest of the record is consumed before the index is checked, so a bad index raises with
      // the stream already at the record's end. A length of 14 skips 4 bytes here.
      SkipStreamBytes(stream, length - kFloatSettingBytes);
      CheckSettingIndex(index, kFloatSettingCount);
      innermost_file->settings.float_settings[index] = *value;
      innermost->settings.float_settings[index] = *value;
      break;
    }
    case kDirectiveSetInt: {
      length = ReadRecordLength(stream, kIntSettingBytes);
      const int16_t index = ReadStreamInt16(stream);
      // Widened with its sign: the stored bytes FF FF give -1, not 65535.
      const int32_t value = ReadStreamInt16(stream);
      SkipStreamBytes(stream, length - kIntSettingBytes);
      CheckSettingIndex(index, kIntSettingCount);
      innermost_file->settings.int_settings[index] = value;
      innermost->settings.int_settings[index] = value;
      break;
    }
    case kDirectiveForceOn:
    case kDirectiveForceOff: {
      length = ReadRecordLength(stream, 0);
      SkipStreamBytes(stream, length);
      const bool on = code == kDirectiveForceOn;
      const bool forced = (file->flags & kFileForce) != 0;
      // Repeating the current state only warns; the flag stays as it is and the record still
      // counts as consumed.
      if (forced == on) {
        WarnParse(kBlockDirectiveRepeated,
                  SourceLine(on ? kForceOnRepeatedLine : kForceOffRepeatedLine),
                  StandardLocationText(), DirectiveContext(on ? kForceOnName : kForceOffName));
      } else {
        file->flags =
            static_cast<uint16_t>(on ? file->flags | kFileForce : file->flags & ~kFileForce);
      }
      break;
    }
    default:
      length = ReadRecordLength(stream, 0);
      SkipStreamBytes(stream, length);
  }
  // The 2 is the length field itself. The code byte is left out, since ReadBinaryLineToken already
  // counted it: an integer record of length 4 returns 6.
  return int32_t{length} + 2;
}

}  // namespace tavo::script::parser
