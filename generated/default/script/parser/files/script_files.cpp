// Script file records: creation and deletion, their streams, the lookup by path, the file name
// check and the closing of every file.
#include "script/parser/files/script_files.h"

#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/ctype.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/recovery/errors.h"
#include "script/parser/sections/section_records.h"
#include "script/parser/stream/text_chunks.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/listed_items.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// Source lines of the raising statements.
constexpr uint32_t kStreamCloseLine = 348;
constexpr uint32_t kDeleteCloseLine = 442;
constexpr uint32_t kFileNameCheckLine = 744;
constexpr uint32_t kCloseAllLine = 1044;

// The modulo lets callers pass any bucket number: with 50 buckets, 53 lands in bucket 3.
// CreateScriptFile reduces the number the same way before storing it, so a lookup and a later
// deletion reach the same list.
GuestPtr<SlotList> FileBucket(uint32_t bucket) {
  return kScriptFileBuckets.Field(&BucketArray::buckets).As<SlotList>() +
         static_cast<int32_t>(bucket % kBucketCount);
}

uint32_t NameOf(GuestPtr<ScriptStream> stream) {
  return stream.Field(&ScriptStream::name).address();
}

// Refuses a name that does not fit a stream's name field.
void CheckFileNameFits(uint32_t name) {
  // The length scan stops at kFileNameSize, so the longest name accepted has kFileNameSize - 1
  // characters plus its terminator. The unbounded copies in InitScriptStream rely on this check.
  if (vdk::crt::Strnlen(name, kFileNameSize) >= kFileNameSize) {
    RaiseParse(kPathTooLong, ScriptFileNameText(name));
  }
}

// Run for each record when ReleaseScriptFileContents releases the section list. It frees the three
// texts the record points to and zeroes each field so none is left dangling; the record itself is
// not freed here.
void FreeSectionRecordTexts(uint32_t item) {
  const GuestPtr<SectionRecord> record(item);
  for (vdk::be_u32 SectionRecord::*text :
       {&SectionRecord::full_name, &SectionRecord::type_text, &SectionRecord::qualifier}) {
    vdk::be_u32& field = (*record).*text;
    if (field != 0) {
      ParserFree(field);
      field = 0;
    }
  }
}

}  // namespace

std::string ScriptFileNameText(uint32_t name) {
  vdk::guest::Enter<"ScriptFileNameText">();
  return "file \"" + vdk::guest::ReadString(name, kFileNameSize - 1) + "\"";
}

// Does nothing for a stream without a buffered file or with handle 0, so release paths may call it
// repeatedly. The caller's source_line makes a close error name the operation that asked for it.
void CloseScriptFileHandle(GuestPtr<ScriptStream> stream, uint32_t source_line) {
  vdk::guest::Enter<"CloseScriptFileHandle">();
  const GuestPtr<BufferedFile> file = stream->file;
  if (!file || file->handle == 0) return;
  if (vdk::files::Close(file->handle) == -1) {
    RaiseParse(kCloseFailed, SourceLine(source_line), ScriptFileNameText(NameOf(stream)));
  }
  // Zeroed only after a successful close. Handle 0 is what EnsureScriptFileOpen takes as not open,
  // so a closed file is opened again on its next use.
  file->handle = 0;
}

void InitScriptFileTables() {
  vdk::guest::Enter<"InitScriptFileTables">();
  ClearSlotList(kScriptFileList);
  ClearBucketArray(kScriptFileBuckets);
  ClearSlotList(kSearchDirectoryList);
  // A terminator in the first byte makes the base directory empty, and CandidatePaths then adds no
  // candidate for it.
  vdk::guest::At<vdk::be_u8>(kBaseDirectory) = 0;
}

// A name too long for the stream's fields is refused before anything is allocated.
void InitScriptStream(GuestPtr<ScriptStream> stream, uint32_t name, int32_t handle) {
  vdk::guest::Enter<"InitScriptStream">();
  CheckFileNameFits(name);
  SelectMemoryBlock(0);
  // Nulled before the allocation, so if that raises, the cleanup through DeleteScriptFile finds no
  // buffered file to close or free. The dictionary pointer below is handled the same way.
  stream->file = GuestPtr<BufferedFile>();
  const GuestPtr<BufferedFile> file(ParserAlloc(sizeof(BufferedFile)));
  stream->file = file;
  file->handle = handle;
  file->buffer = 0;
  file->cur = 0;
  file->avail = 0;
  vdk::crt::Strcpy(NameOf(stream), name);
  // Until the file is located, its found path is the name itself, so FindScriptFileByPath can
  // already match it. LocateAndOpenScriptFile overwrites it with each candidate it tries.
  vdk::crt::Strcpy(stream.Field(&ScriptStream::found_path).address(), name);
  stream->cursor_offset = 0;
  stream->tail = GuestPtr<TextChunk>();
  stream->head = GuestPtr<TextChunk>();
  stream->cursor_chunk = GuestPtr<TextChunk>();
  stream->dictionary = GuestPtr<StreamDictionary>();
  stream->consumed = 0;
  stream->block_size = 0;
  stream->pending_closes = -1;
  const GuestPtr<StreamDictionary> dictionary(ParserAlloc(sizeof(StreamDictionary)));
  stream->dictionary = dictionary;
  dictionary->strings = 0;
  dictionary->count = 0;
  stream->binary = 0;
}

// The dictionary is freed in block 0, where the file's opening makes its texts and their array.
void ReleaseScriptStream(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReleaseScriptStream">();
  const GuestPtr<StreamDictionary> dictionary = stream->dictionary;
  if (dictionary) {
    SelectMemoryBlock(0);
    const GuestPtr<vdk::be_u32> strings(dictionary->strings);
    if (strings) {
      const int32_t count = dictionary->count;
      for (int32_t k = 0; k < count; ++k) {
        // Entries can be 0: ReadDictionary zero-fills the array and sets the count before reading
        // the texts, so a read that fails partway leaves empty entries at the end.
        if (strings[k] != 0) {
          ParserFree(strings[k]);
          strings[k] = 0;
        }
      }
      ParserFree(strings.address());
      dictionary->strings = 0;
    }
    dictionary->count = 0;
    ParserFree(dictionary.address());
    stream->dictionary = GuestPtr<StreamDictionary>();
  }
  if (stream->file) {
    CloseScriptFileHandle(stream, kStreamCloseLine);
    // Selected again because the selection above is skipped when the stream has no dictionary,
    // while the BufferedFile was allocated in block 0.
    SelectMemoryBlock(0);
    ParserFree(stream->file.get().address());
    stream->file = GuestPtr<BufferedFile>();
  }
}

// The record is cleared whole at creation. A record whose node or stream cannot be made is deleted
// again, so that a failed allocation leaves the tables consistent.
GuestPtr<ScriptFile> CreateScriptFile(uint32_t name, uint32_t bucket) {
  vdk::guest::Enter<"CreateScriptFile">();
  CheckFileNameFits(name);
  const GuestPtr<SlotList> list = kScriptFileList;
  const GuestPtr<ScriptFile> file(AddListedItem(list, sizeof(ScriptFile)));
  // AddListedItem has already filled in the slot index and block, which the clearing below would
  // wipe, so both are saved and put back.
  const uint32_t index = file->item.slot_index;
  const MemoryBlockId block = file->item.block;
  vdk::crt::Memset(file.address(), 0, sizeof(ScriptFile));
  file->item.slot_index = index;
  file->item.block = block;
  const uint32_t node_index =
      AddNodeOrTakeBack(kScriptFileBuckets, bucket % kBucketCount, list, index, file.address());
  // The node's place must be recorded before the stream is set up, because DeleteScriptFile uses
  // these two fields to find the node if InitScriptStream raises.
  file->bucket = bucket % kBucketCount;
  file->node_index = node_index;
  ClearBucketArray(file.Field(&ScriptFile::section_buckets));
  ClearSlotList(file.Field(&ScriptFile::sections));
  try {
    // Handle 0 creates the file unopened; OpenScriptFile opens it afterwards.
    InitScriptStream(file.Field(&ScriptFile::stream), name, 0);
  } catch (...) {
    DeleteScriptFile(file);
    throw;
  }
  return file;
}

// The loaded text's fields are cleared after its chunks are freed, so the stream reads through its
// buffer again.
void ReleaseScriptFileContents(GuestPtr<ScriptFile> file) {
  vdk::guest::Enter<"ReleaseScriptFileContents">();
  ReleaseSlotList(file.Field(&ScriptFile::sections), FreeSectionRecordTexts);
  ReleaseBucketArray(file.Field(&ScriptFile::section_buckets));
  const GuestPtr<ScriptStream> stream = file.Field(&ScriptFile::stream);
  FreeAllTextChunks(stream);
  stream->head = GuestPtr<TextChunk>();
  stream->tail = GuestPtr<TextChunk>();
  stream->cursor_chunk = GuestPtr<TextChunk>();
  stream->cursor_offset = 0;
  ReleaseScriptStream(stream);
}

void DeleteScriptFile(GuestPtr<ScriptFile> file) {
  vdk::guest::Enter<"DeleteScriptFile">();
  const GuestPtr<ScriptStream> stream = file.Field(&ScriptFile::stream);
  // Closing here first reports a failure under this function's own line; the releases that follow
  // then find handle 0 and skip the close.
  CloseScriptFileHandle(stream, kDeleteCloseLine);
  ReleaseScriptStream(stream);
  const GuestPtr<SlotList> bucket = FileBucket(file->bucket);
  const uint32_t node_index = file->node_index;
  if (node_index < bucket->count) {
    FreeListedItem(bucket, node_index, SlotAt(bucket, node_index)->item);
  }
  const GuestPtr<SlotList> list = kScriptFileList;
  const uint32_t index = file->item.slot_index;
  // The slot is touched only if it still holds this very record, so a slot index that no longer
  // fits cannot release another file's entry.
  const bool listed = index < list->count && SlotAt(list, index)->item == file.address();
  if (listed) SlotAt(list, index)->state = kSlotReleased;
  ReleaseScriptFileContents(file);
  if (listed) FreeListedItem(list, index, file.address());
}

// Nodes are hashed by the name first asked for, but compared by found path. A file asked for as
// "a.txt" and found as "base\a.txt" stays in the bucket of "a.txt", so the caller must pass the
// asked name's bucket with the full candidate path.
GuestPtr<ScriptFile> FindScriptFileByPath(uint32_t path, uint32_t bucket) {
  vdk::guest::Enter<"FindScriptFileByPath">();
  GuestPtr<ScriptFile> found;
  WalkLiveSlots(FileBucket(bucket), [&](uint32_t, uint32_t node) {
    const GuestPtr<ScriptFile> file(GuestPtr<BucketNode>(node)->entry);
    const GuestPtr<ScriptStream> stream = file.Field(&ScriptFile::stream);
    if (!NamesEqualIgnoringCase(stream.Field(&ScriptStream::found_path).address(), path)) {
      return false;
    }
    found = file;
    // True ends the walk at the first match; false goes on to the next node.
    return true;
  });
  return found;
}

void ValidateFileName(uint32_t name) {
  vdk::guest::Enter<"ValidateFileName">();
  for (uint32_t at = name;; ++at) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(at);
    if (c == 0) return;
    // Bytes from 128 up are accepted before the character test, so IsAlnum sees only ASCII values.
    if (c >= 128 || vdk::crt::IsAlnum(c)) continue;
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '_':
      case '.':
      case '-':
      case ' ':
        continue;
      default:
        // Only the first unlisted character is reported, and the quoted text starts at it:
        // "ab#c.txt" gives "#c.txt".
        WarnParse(kBadFileNameCharacter, SourceLine(kFileNameCheckLine), ScriptFileNameText(at));
        return;
    }
  }
}

// The records stay in the list with their handles at 0, so the files can be reopened later.
// ResetScriptFileTables calls this before it frees them.
void CloseAllScriptFiles() {
  vdk::guest::Enter<"CloseAllScriptFiles">();
  WalkLiveSlots(kScriptFileList, [](uint32_t, uint32_t item) {
    CloseScriptFileHandle(GuestPtr<ScriptFile>(item).Field(&ScriptFile::stream), kCloseAllLine);
    return false;
  });
}

void DeleteScriptFiles(uint32_t pattern, uint8_t mode) {
  vdk::guest::Enter<"DeleteScriptFiles">();
  RunRecoverable([&] {
    WalkLiveSlots(kScriptFileList, [&](uint32_t, uint32_t item) {
      const GuestPtr<ScriptFile> file(item);
      // The pattern is matched against the name the file was asked for, not the path it was found
      // under.
      if (NameMatchSelects(NameOf(file.Field(&ScriptFile::stream)), pattern, mode)) {
        DeleteScriptFile(file);
      }
      return false;
    });
  });
}

}  // namespace tavo::script::parser
