// A script file's text held in memory as a list of chunks with a cursor: loading, reading,
// inserting and deleting at the cursor, moving the cursor, and writing the text back.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {

// A new chunk (links and used 0) with a fresh 1024-byte data block, both in memory block 0.
vdk::GuestPtr<TextChunk> AllocTextChunk();
void FreeTextChunk(vdk::GuestPtr<TextChunk> chunk);
// Frees every chunk from head on; the stream's chunk fields are left as they are.
void FreeAllTextChunks(vdk::GuestPtr<ScriptStream> stream);

void InsertTextChunkAfter(vdk::GuestPtr<ScriptStream> stream, vdk::GuestPtr<TextChunk> chunk,
                          vdk::GuestPtr<TextChunk> reference);
void UnlinkTextChunk(vdk::GuestPtr<ScriptStream> stream, vdk::GuestPtr<TextChunk> chunk);
// Moves the upper 512 bytes of a full chunk into a new chunk after it.
void SplitTextChunk(vdk::GuestPtr<ScriptStream> stream, vdk::GuestPtr<TextChunk> chunk);

void AdvanceCursor(vdk::GuestPtr<ScriptStream> stream);
void MoveCursorBack(vdk::GuestPtr<ScriptStream> stream);
// Inserts ch before the byte under the cursor; the cursor stays on that byte.
void InsertCharAtCursor(vdk::GuestPtr<ScriptStream> stream, int32_t ch);
// Deletes the byte under the cursor unless it is the terminator.
void DeleteCharAtCursor(vdk::GuestPtr<ScriptStream> stream);
// Puts the cursor on byte position of the text, counted from the start (kFromStart) or from the
// end (kFromEnd: 0 is the terminator). A position beyond either end puts it on the terminator or
// the first byte.
void SetCursorPosition(vdk::GuestPtr<ScriptStream> stream, int32_t position, int32_t origin);

// Reads the whole file into a new chunk list (ending with a newline and a terminator).
void LoadFileIntoChunks(vdk::GuestPtr<ScriptStream> stream);
// Writes the text without its terminator to the handle at its position; the text stays whole.
void WriteChunksToFile(vdk::GuestPtr<ScriptStream> stream);

}  // namespace tavo::script::parser
