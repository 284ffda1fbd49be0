// A script file's text in memory: a doubly linked list of 1024-byte chunks with a text cursor.
#include "script/parser/stream/text_chunks.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/lines/analysis.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

constexpr uint32_t kLoadSeekLine = 423;

uint8_t& DataByte(GuestPtr<TextChunk> chunk, uint32_t offset) {
  return *vdk::guest::HostOf(chunk->data + offset);
}

int32_t Used(GuestPtr<TextChunk> chunk) {
  return chunk->used;
}

void PutCursor(GuestPtr<ScriptStream> stream, GuestPtr<TextChunk> chunk, uint32_t offset) {
  stream->cursor_chunk = chunk;
  stream->cursor_offset = offset;
}

// Appends one byte to the tail chunk (which loading keeps at most half full).
void AppendToTail(GuestPtr<ScriptStream> stream, uint8_t byte) {
  const GuestPtr<TextChunk> tail = stream->tail;
  DataByte(tail, static_cast<uint32_t>(Used(tail))) = byte;
  tail->used += 1;
}

// The last byte of the text, or -1 for an empty text.
int32_t LastByte(GuestPtr<ScriptStream> stream) {
  for (GuestPtr<TextChunk> chunk = stream->tail; chunk; chunk = chunk->prev) {
    if (Used(chunk) > 0) return DataByte(chunk, static_cast<uint32_t>(Used(chunk) - 1));
  }
  return -1;
}

}  // namespace

GuestPtr<TextChunk> AllocTextChunk() {
  vdk::guest::Enter<"AllocTextChunk">();
  SelectMemoryBlock(0);
  const GuestPtr<TextChunk> chunk(ParserAlloc(sizeof(TextChunk)));
  chunk->next = GuestPtr<TextChunk>();
  chunk->prev = GuestPtr<TextChunk>();
  chunk->data = 0;
  chunk->used = 0;
  try {
    chunk->data = ParserAlloc(kChunkDataSize);
  } catch (...) {  // an error unwinding: the record goes too
    FreeTextChunk(chunk);
    throw;
  }
  return chunk;
}

void FreeTextChunk(GuestPtr<TextChunk> chunk) {
  vdk::guest::Enter<"FreeTextChunk">();
  SelectMemoryBlock(0);
  if (chunk->data != 0) ParserFree(chunk->data);
  ParserFree(chunk.address());
}

void FreeAllTextChunks(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"FreeAllTextChunks">();
  GuestPtr<TextChunk> chunk = stream->head;
  while (chunk) {
    const GuestPtr<TextChunk> next = chunk->next;
    FreeTextChunk(chunk);
    chunk = next;
  }
}

void InsertTextChunkAfter(GuestPtr<ScriptStream> stream, GuestPtr<TextChunk> chunk,
                          GuestPtr<TextChunk> reference) {
  vdk::guest::Enter<"InsertTextChunkAfter">();
  chunk->prev = reference;
  chunk->next = reference->next;
  const GuestPtr<TextChunk> after = reference->next;
  if (after) {
    after->prev = chunk;
  } else {
    stream->tail = chunk;
  }
  reference->next = chunk;
}

void UnlinkTextChunk(GuestPtr<ScriptStream> stream, GuestPtr<TextChunk> chunk) {
  vdk::guest::Enter<"UnlinkTextChunk">();
  const GuestPtr<TextChunk> next = chunk->next;
  const GuestPtr<TextChunk> prev = chunk->prev;
  const GuestPtr<TextChunk> neighbour = next ? next : prev;
  if (GuestPtr<TextChunk>(stream->head) == chunk) stream->head = neighbour;
  if (GuestPtr<TextChunk>(stream->tail) == chunk) stream->tail = neighbour;
  if (next) next->prev = prev;
  if (prev) prev->next = next;
}

void SplitTextChunk(GuestPtr<ScriptStream> stream, GuestPtr<TextChunk> chunk) {
  vdk::guest::Enter<"SplitTextChunk">();
  const GuestPtr<TextChunk> upper = AllocTextChunk();
  vdk::crt::Memcpy(upper->data, chunk->data + kChunkLoadSize, kChunkDataSize - kChunkLoadSize);
  upper->used = static_cast<int32_t>(kChunkDataSize - kChunkLoadSize);
  chunk->used -= static_cast<int32_t>(kChunkDataSize - kChunkLoadSize);
  if (GuestPtr<TextChunk>(stream->cursor_chunk) == chunk &&
      stream->cursor_offset >= kChunkLoadSize) {
    PutCursor(stream, upper, stream->cursor_offset - kChunkLoadSize);
  }
  InsertTextChunkAfter(stream, upper, chunk);
}

void AdvanceCursor(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"AdvanceCursor">();
  const GuestPtr<TextChunk> chunk = stream->cursor_chunk;
  const int64_t next_offset = int64_t{stream->cursor_offset} + 1;
  if (next_offset >= Used(chunk)) {
    const GuestPtr<TextChunk> next = chunk->next;
    if (next) PutCursor(stream, next, 0);
    return;
  }
  stream->cursor_offset = static_cast<uint32_t>(next_offset);
}

void MoveCursorBack(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"MoveCursorBack">();
  const GuestPtr<TextChunk> chunk = stream->cursor_chunk;
  if (stream->cursor_offset == 0) {
    const GuestPtr<TextChunk> prev = chunk->prev;
    if (prev && Used(prev) > 0) PutCursor(stream, prev, static_cast<uint32_t>(Used(prev) - 1));
    return;
  }
  stream->cursor_offset -= 1;
}

void InsertCharAtCursor(GuestPtr<ScriptStream> stream, int32_t ch) {
  vdk::guest::Enter<"InsertCharAtCursor">();
  GuestPtr<TextChunk> chunk = stream->cursor_chunk;
  if (Used(chunk) >= static_cast<int32_t>(kChunkDataSize)) {
    SplitTextChunk(stream, chunk);
    chunk = stream->cursor_chunk;
  }
  const uint32_t offset = stream->cursor_offset;
  const uint32_t used = static_cast<uint32_t>(Used(chunk));
  vdk::crt::Memmove(chunk->data + offset + 1, chunk->data + offset, used - offset);
  DataByte(chunk, offset) = static_cast<uint8_t>(ch);
  chunk->used += 1;
  AdvanceCursor(stream);
}

void DeleteCharAtCursor(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"DeleteCharAtCursor">();
  const GuestPtr<TextChunk> chunk = stream->cursor_chunk;
  const uint32_t offset = stream->cursor_offset;
  if (DataByte(chunk, offset) == 0) return;  // the terminator stays
  const uint32_t used = static_cast<uint32_t>(Used(chunk));
  const GuestPtr<TextChunk> next = chunk->next;
  // The terminator is the last byte of the tail, so a chunk that ends here has a next one.
  if (offset + 1 == used && !next) return;
  if (used == 1) {
    PutCursor(stream, next, 0);
    UnlinkTextChunk(stream, chunk);
    FreeTextChunk(chunk);
  } else if (offset + 1 == used) {
    PutCursor(stream, next, 0);
    chunk->used -= 1;
  } else {
    vdk::crt::Memmove(chunk->data + offset, chunk->data + offset + 1, used - offset - 1);
    chunk->used -= 1;
  }
}

void SetCursorPosition(GuestPtr<ScriptStream> stream, int32_t position, int32_t origin) {
  vdk::guest::Enter<"SetCursorPosition">();
  const int64_t p = position;
  if (origin == kFromEnd) {
    GuestPtr<TextChunk> chunk = stream->tail;
    int64_t total = Used(chunk);
    if (p < 0) {  // after the end: the terminator
      PutCursor(stream, chunk, static_cast<uint32_t>(total - 1));
      return;
    }
    while (p >= total) {
      const GuestPtr<TextChunk> prev = chunk->prev;
      if (!prev) {  // before the start: the first byte
        PutCursor(stream, chunk, 0);
        return;
      }
      chunk = prev;
      total += Used(chunk);
    }
    PutCursor(stream, chunk, static_cast<uint32_t>(total - p - 1));
    return;
  }
  GuestPtr<TextChunk> chunk = stream->head;
  if (p < 0) {
    PutCursor(stream, chunk, 0);
    return;
  }
  int64_t total = Used(chunk);
  while (p >= total && chunk->next) {
    chunk = chunk->next;
    total += Used(chunk);
  }
  const int64_t offset = Used(chunk) + p - total;
  PutCursor(stream, chunk,
            static_cast<uint32_t>(offset < Used(chunk) ? offset : int64_t{Used(chunk)} - 1));
}

namespace {

// The file's bytes into the chunk list from its single empty chunk on, then the newline and the
// terminator.
void ReadWholeFile(GuestPtr<ScriptStream> stream) {
  const GuestPtr<BufferedFile> file = stream->file;
  if (!SeekStreamFile(stream, 0)) {
    RaiseParse(kSeekFailed, SourceLine(kLoadSeekLine), StandardLocationText(),
               FileNameText(stream));
  }
  const int32_t handle = file->handle;
  // A short read ends the loading too, so a read error cannot loop or overwrite a chunk.
  while (vdk::files::Eof(handle) == 0) {
    const GuestPtr<TextChunk> tail = stream->tail;
    const int32_t got = vdk::files::Read(handle, tail->data, kChunkLoadSize);
    if (got <= 0) break;
    tail->used = got;
    if (got < static_cast<int32_t>(kChunkLoadSize)) break;
    if (vdk::files::Eof(handle) == 0) InsertTextChunkAfter(stream, AllocTextChunk(), tail);
  }
  if (LastByte(stream) != '\n') AppendToTail(stream, '\n');
  AppendToTail(stream, 0);
}

}  // namespace

void LoadFileIntoChunks(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"LoadFileIntoChunks">();
  const GuestPtr<TextChunk> first = AllocTextChunk();
  stream->head = first;
  stream->tail = first;
  PutCursor(stream, first, 0);
  // A text cut short by an error would have no terminator to stop a reader: it is dropped and
  // the stream reads through its buffer again.
  try {
    ReadWholeFile(stream);
  } catch (...) {
    FreeAllTextChunks(stream);
    stream->head = GuestPtr<TextChunk>();
    stream->tail = GuestPtr<TextChunk>();
    PutCursor(stream, GuestPtr<TextChunk>(), 0);
    throw;
  }
}

void WriteChunksToFile(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"WriteChunksToFile">();
  // The tail is written without its terminator, which stays in the text: a text whose terminator
  // was dropped would leave the cursor on its last byte, read again and again.
  const int32_t handle = GuestPtr<BufferedFile>(stream->file)->handle;
  for (GuestPtr<TextChunk> chunk = stream->head; chunk; chunk = chunk->next) {
    int32_t used = Used(chunk);
    if (chunk == GuestPtr<TextChunk>(stream->tail) && used > 0) used -= 1;
    if (used > 0) vdk::files::Write(handle, chunk->data, static_cast<uint32_t>(used));
  }
}

}  // namespace tavo::script::parser
