// Reference check and file pre-scan.
#include "script/parser/references/check.h"

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/files/opening.h"
#include "script/parser/files/script_files.h"
#include "script/parser/lines/analysis.h"
#include "script/parser/lines/binary_lines.h"
#include "script/parser/lines/line_records.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/analysis_records.h"
#include "script/parser/sections/file_sections.h"
#include "script/parser/sections/section_records.h"
#include "script/parser/sections/walk.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/stream_records.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;

// Where the file's stream stands: its resume position when closed, else the
// handle's position less the bytes read ahead.
uint32_t ReadingPosition(GuestPtr<ScriptFile> file) {
  const GuestPtr<BufferedFile> buffered = file->stream.file.get();
  const int32_t handle = buffered->handle;
  if (handle == 0) return file->resume_position;
  // Seeking by 0 from the current place moves nothing and returns the handle's position. The
  // buffer was filled ahead of the reader, so the unread bytes are taken off: a handle at 4096
  // with 1000 bytes unread means that reading stands at 3096.
  return static_cast<uint32_t>(vdk::files::Lseek(handle, 0, vdk::files::kSeekCur)) -
         static_cast<uint32_t>(static_cast<int32_t>(buffered->avail));
}

// Answers for a file that has a ScriptFile, leaving its handle and position as
// they were.
uint8_t CheckKnownFile(GuestPtr<ScriptFile> file, uint32_t name, uint32_t reference) {
  // Sections registered so far are tried first; only a miss costs a scan of the rest of the file.
  if (FindSectionRecord(file, reference, 0, 0)) return 1;
  const GuestPtr<ScriptStream> stream = StreamOfFile(file);
  const GuestPtr<BufferedFile> buffered = stream->file.get();
  // The handle and the position are noted before the scan, which moves this same stream to the
  // high-water mark and reads on to the end.
  const int32_t held = buffered->handle;
  const uint32_t position = ReadingPosition(file);
  ScanScriptFile(name);
  const bool found = static_cast<bool>(FindSectionRecord(file, reference, 0, 0));
  if (!MoveStreamTo(stream, position))
    RaiseParse(kSeekFailed, SourceLine(1297), StandardLocationText(),
               FileNameText(StreamOfFile(file)));
  const int32_t now = buffered->handle;
  // When the file was closed before the check, held is 0 and a handle opened since then is closed
  // again. A file that was open under the same handle stays open for its reader.
  if (now != held && now != 0) CloseScriptFileHandle(stream, 1299);
  buffered->handle = held;
  return found ? 1 : 0;
}

}  // namespace

uint8_t CheckScriptReference(uint32_t reference) {
  vdk::guest::Enter<"CheckScriptReference">();
  return RunRecoverable(uint8_t{0}, [&]() -> uint8_t {
    const uint32_t caret = vdk::crt::Strchr(reference, kSectionSeparator);
    // The file name ends at the caret: for "a.txt^x" the length is 5. Without a caret the count
    // stops at kPathTextSize, so an overlong text reaches the limit and is refused below.
    const uint32_t name_length =
        caret != 0 ? caret - reference : vdk::crt::Strnlen(reference, kPathTextSize);
    if (name_length >= kPathTextSize)
      RaiseParse(kReferenceTooLong, {}, vdk::guest::ReadString(reference, 64) + "...");
    vdk::guest::StackLocal<PathText> name_text;
    const uint32_t name = name_text.address();
    // The name is copied because the file lookups need a zero-ended text and the caller's
    // reference must stay unwritten. The length test above leaves room for the terminator.
    vdk::crt::Memcpy(name, reference, name_length);
    At<vdk::be_u8>(name + name_length) = 0;

    const GuestPtr<ScriptFile> known = FindLoadedScriptFile(name, HashEntryName(name));
    // A file that already has a ScriptFile counts as found without a test opening; only a section
    // part needs more work.
    if (known) return caret == 0 ? 1 : CheckKnownFile(known, name, reference);

    // A file without a ScriptFile: a test opening on a record of the check's
    // own, whose stream is released also when an error unwinds the opening.
    bool opened = false;
    {
      vdk::guest::StackLocal<ScriptFile> temporary;
      temporary->resume_position = 0;
      InitScriptStream(StreamOfFile(temporary.ptr()), name, 0);
      try {
        opened = LocateAndOpenScriptFile(temporary.ptr());
      } catch (...) {
        ReleaseScriptStream(StreamOfFile(temporary.ptr()));
        throw;
      }
      ReleaseScriptStream(StreamOfFile(temporary.ptr()));
    }
    if (!opened) return 0;
    if (caret == 0) return 1;
    ScanScriptFile(name);
    const GuestPtr<ScriptFile> scanned = FindLoadedScriptFileByName(name);
    // The answer is kept as a plain bool because the next step deletes the file's records.
    // Deleting them leaves a file that was not loaded before the check without a ScriptFile after
    // it.
    const bool found = scanned && FindSectionRecord(scanned, reference, 0, 0);
    DeleteScriptFiles(name, kMatchEqual);
    return found ? 1 : 0;
  });
}

void ScanScriptFile(uint32_t name) {
  vdk::guest::Enter<"ScanScriptFile">();
  RunRecoverable([&] {
    // The scan reads on a level of its own, so the line and position of the level that asked for
    // it are untouched. A reused record keeps old contents, which is why the fields below are set
    // one by one.
    const GuestPtr<ParseLevel> level = PushParseLevel();
    level->file = OpenScriptFile(name);
    const GuestPtr<ScriptFile> file = level->file.get();
    const GuestPtr<ScriptStream> stream = StreamOfFile(file);
    const bool binary = stream->binary != 0;
    // The scan reads as a whole-file level with no current section.
    level->mode = binary ? kLevelWholeFileBinary : kLevelWholeFile;
    level->section = GuestPtr<SectionRecord>();
    // Reading resumes where the file was read furthest, with the line, byte position and depth of
    // that point, so sections before it are not read again. The depth matters when the mark lies
    // inside an open section.
    level->line_number = file->high_water_line;
    level->byte_position = file->high_water_position;
    level->section_depth = file->high_water_depth;
    if (!MoveStreamTo(stream, file->high_water_position))
      RaiseParse(kSeekFailed, SourceLine(385), StandardLocationText(),
                 FileNameText(StreamOfFile(file)));
    while (ReadNextLine(level) != kEndOfInput) {
      if (level->line_kind == kLineSectionOpen && binary) {
        // A binary section is passed over in one step, and the returned length keeps the level's
        // byte position in line with the stream. In a text file the lines inside a section are
        // read one by one.
        level->byte_position += SkipBinarySection(level);
        stream->block_size = 0;
      }
    }
    // Reached only when the scan succeeds; after an error the recovery context puts the level
    // count back.
    PopParseLevel();
  });
}

}  // namespace tavo::script::parser
