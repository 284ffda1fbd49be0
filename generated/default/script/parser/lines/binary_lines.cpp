// The binary script form's line tokens, section blocks and included files.
#include "script/parser/lines/binary_lines.h"

#include <string>

#include <vdk/guest/guest.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/lines/line_records.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/file_analysis.h"
#include "script/parser/sections/walk.h"
#include "script/parser/stream/script_stream.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// Pending closes after a close-count byte t: 1 - t for t <= 0, none otherwise.
int32_t ClosesAfter(int8_t t) {
  return t <= 0 ? 1 - int32_t{t} : -1;
}

}  // namespace

BinaryLine ReadBinaryLineToken(GuestPtr<ScriptStream> stream, uint32_t word, uint32_t qualifier,
                               uint32_t arguments, uint32_t text_capacity) {
  vdk::guest::Enter<"ReadBinaryLineToken">();
  BinaryLine line{kLineNone, 0, kBinaryLineResult};
  if (stream->pending_closes == -1) {
    line.byte_count = stream->block_size;
    stream->pending_closes = 0;
  }
  if (stream->pending_closes > 0) {
    line.kind = kLineSectionClose;
    line.byte_count = stream->block_size;
    stream->block_size = 0;
    stream->pending_closes -= 1;
    return line;
  }
  // The end of the file is the end of the input: no token byte is made of the end mark.
  if (StreamAtEnd(stream)) {
    line.end = kEndOfInput;
    return line;
  }
  const int8_t token = ReadStreamInt8(stream);
  line.byte_count += 1;
  if (token > 0) {
    line.kind = kLineEntry;
    *vdk::guest::HostOf(word) = static_cast<uint8_t>(token);
  } else if (token == kTokenNone || token == kTokenNoneAlt) {
    line.kind = kLineNone;
  } else if (token == kTokenSectionOpen) {
    line.byte_count += ReadQualifiedName(stream, word, qualifier, text_capacity);
    line.kind = kLineSectionOpen;
  } else {
    line.kind = kLineDirective;
    *vdk::guest::HostOf(arguments) = static_cast<uint8_t>(token);
  }
  return line;
}

void ReadCloseCount(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadCloseCount">();
  stream->pending_closes = ClosesAfter(ReadStreamInt8(stream));
}

uint32_t SkipBinarySection(GuestPtr<ParseLevel> level) {
  vdk::guest::Enter<"SkipBinarySection">();
  const GuestPtr<ScriptStream> stream = StreamOfFile(level->file);
  uint32_t length = ReadStreamUInt16(stream);
  uint32_t prefix = 2;
  if (length == kEscapedBlockLength) {
    length = ReadStreamUInt32(stream);
    prefix = 6;
  }
  // A block holds at least its close-count byte, and its size must be a file position.
  if (length == 0 || length > 0x7FFFFFFFu - prefix) {
    RaiseParse(kBadBinaryLength, FileNameText(stream), "block length " + std::to_string(length));
  }
  SkipStreamBytes(stream, static_cast<int32_t>(length - 1));
  const int8_t closes = ReadStreamInt8(stream);
  if (closes <= 0) stream->pending_closes = ClosesAfter(closes);
  return length + prefix;
}

uint32_t AnalyseIncludedFile(uint32_t reference) {
  vdk::guest::Enter<"AnalyseIncludedFile">();
  const GuestPtr<ParseLevel> level = GetParseLevel(0);
  const GuestPtr<ScriptFile> file = level->file;
  const GuestPtr<ScriptStream> stream = StreamOfFile(file);
  const uint32_t position = level->byte_position;
  const uint32_t block_size = stream->block_size;
  const uint32_t consumed = stream->consumed;
  const uint32_t block_end = position + block_size;
  if (static_cast<int32_t>(uint32_t{file->high_water_position}) < static_cast<int32_t>(block_end)) {
    SkipStreamBytes(stream, static_cast<int32_t>(block_size - consumed - 1));
    ReadCloseCount(stream);
    file->high_water_position = block_end;
  }
  stream->block_size = 0;
  stream->consumed = 0;
  const uint32_t result = AnalyseScriptFile(reference, 0);
  level->byte_position = position;
  stream->consumed = consumed;
  stream->block_size = block_size;
  // A failed seek leaves the stream where the nested analysis left it.
  SeekStreamFile(stream, position + consumed);
  return result;
}

}  // namespace tavo::script::parser
