// The script stream's records: the buffered low-level file under a script file, the stream that
// reads a file in its text or binary form, the binary form's string dictionary, the chunks of a
// text held in memory, and this group's globals and fixed texts.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::parser {

// ---- Sizes -------------------------------------------------------------------------------------

// A script file's read buffer (the ScriptFile's readBuffer).
inline constexpr uint32_t kReadBufferSize = 2048;
// A stream's name and found path: 259 characters and the terminator.
inline constexpr uint32_t kFileNameSize = 260;
// A text chunk's data block, and how much of it a chunk holds after loading.
inline constexpr uint32_t kChunkDataSize = 1024;
inline constexpr uint32_t kChunkLoadSize = 512;
// The scratch buffer a new packed string is decoded into (the longest packed string + 1).
inline constexpr uint32_t kPackedScratchSize = 4096;

// ---- Records -----------------------------------------------------------------------------------

// The low-level file of an open script file and its read-ahead state.
struct BufferedFile {
  vdk::be_s32 handle;  // C-runtime unbuffered file handle; 0 when the file is not open
  vdk::be_u32 buffer;  // start of the 2048-byte read buffer
  vdk::be_u32 cur;     // next unread byte of the buffer
  vdk::be_s32 avail;   // unread bytes from cur on
};
VDK_RECORD_SIZE(BufferedFile, 16);
VDK_RECORD_OFFSET(BufferedFile, buffer, 4);
VDK_RECORD_OFFSET(BufferedFile, cur, 8);
VDK_RECORD_OFFSET(BufferedFile, avail, 12);

// The dictionary texts of a binary script file (8 bytes, in block 0).
struct StreamDictionary {
  vdk::be_u32 strings;  // array of count text pointers (entries may be null), or 0
  vdk::be_s16 count;
  vdk::Pad<2> unused_6;
};
VDK_RECORD_SIZE(StreamDictionary, 8);
VDK_RECORD_OFFSET(StreamDictionary, count, 4);

// One piece of a text held in memory: a doubly linked list from the stream's head to its tail.
struct TextChunk {
  vdk::be_ptr<TextChunk> next;
  vdk::be_ptr<TextChunk> prev;
  vdk::be_u32 data;  // 1024-byte data block
  vdk::be_s32 used;  // bytes of data in use, 0 to 1024
};
VDK_RECORD_SIZE(TextChunk, 16);
VDK_RECORD_OFFSET(TextChunk, prev, 4);
VDK_RECORD_OFFSET(TextChunk, data, 8);
VDK_RECORD_OFFSET(TextChunk, used, 12);

// How a script file is read: characters for the text form, bytes and typed values for the binary
// form, through the BufferedFile or, with the text loaded, from the chunk list.
struct ScriptStream {
  vdk::be_ptr<BufferedFile> file;
  char name[kFileNameSize];        // the name the file was asked for
  char found_path[kFileNameSize];  // the candidate under which it was last looked for
  vdk::be_ptr<TextChunk> head;     // first chunk of the loaded text, or 0 when not loaded
  vdk::be_ptr<TextChunk> tail;
  vdk::be_ptr<TextChunk> cursor_chunk;
  vdk::be_u32 cursor_offset;
  vdk::be_u8 binary;  // non-zero for the binary form
  vdk::Pad<3> unused_541;
  vdk::be_ptr<StreamDictionary> dictionary;
  vdk::be_u32 consumed;        // bytes read or skipped since the last block start
  vdk::be_u32 block_size;      // the current block's size with its length prefix
  vdk::be_s32 pending_closes;  // section closes the binary line reader still reports; -1 none
};
VDK_RECORD_SIZE(ScriptStream, 560);
VDK_RECORD_OFFSET(ScriptStream, name, 4);
VDK_RECORD_OFFSET(ScriptStream, found_path, 264);
VDK_RECORD_OFFSET(ScriptStream, head, 524);
VDK_RECORD_OFFSET(ScriptStream, tail, 528);
VDK_RECORD_OFFSET(ScriptStream, cursor_chunk, 532);
VDK_RECORD_OFFSET(ScriptStream, cursor_offset, 536);
VDK_RECORD_OFFSET(ScriptStream, binary, 540);
VDK_RECORD_OFFSET(ScriptStream, dictionary, 544);
VDK_RECORD_OFFSET(ScriptStream, consumed, 548);
VDK_RECORD_OFFSET(ScriptStream, block_size, 552);
VDK_RECORD_OFFSET(ScriptStream, pending_closes, 556);

// Origins of SetCursorPosition (those of the C runtime's seek).
inline constexpr int32_t kFromStart = 0;
inline constexpr int32_t kFromEnd = 2;

// ---- The binary form ---------------------------------------------------------------------------

// The first six bytes of a script file in the binary form (compared as strncmp does, six bytes).
inline constexpr std::string_view kBinaryScriptSignature{"TVSCRB", 6};
// Bytes of the file head before the dictionary strings: the signature and the string count.
inline constexpr uint32_t kBinaryHeadSize = 8;
// What ReadStreamBytes stores at the first byte it could not read.
inline constexpr uint8_t kEndMark = 0xFF;
// A block length prefix of 0xFFFF is followed by a 32-bit length.
inline constexpr uint16_t kEscapedBlockLength = 0xFFFF;

// Packed string tokens (big-endian 16-bit): bit 15 a dictionary reference, else a literal run of
// (token & 0x3FFF) bytes; bit 14 marks the last token.
inline constexpr uint16_t kPackedDictionaryBit = 0x8000;
inline constexpr uint16_t kPackedLastBit = 0x4000;
inline constexpr uint16_t kPackedValueMask = 0x3FFF;

// Line token bytes of the binary form (signed).
inline constexpr int8_t kTokenNone = 0;
inline constexpr int8_t kTokenNoneAlt = -14;
inline constexpr int8_t kTokenSectionOpen = -11;

// Binary directive codes (signed) and the range whose records start with a 16-bit length.
inline constexpr int8_t kDirectiveSetFloat = -8;
inline constexpr int8_t kDirectiveSetInt = -7;
inline constexpr int8_t kDirectiveForceOn = -3;
inline constexpr int8_t kDirectiveForceOff = -4;
inline constexpr int8_t kLowestDirective = -10;
inline constexpr int8_t kHighestDirective = -1;

// ---- File search -------------------------------------------------------------------------------

// Put between a search root and a candidate that holds no backslash.
inline constexpr std::string_view kRootJoin = "\\";
// A file-name part that keeps the current file's extension in a short-form path ("**.dat").
inline constexpr std::string_view kKeepExtensionMarker = "**";

// ---- Globals (placed by this port in the parser's free data, 0x82CBC000..0x82CBDFFF) -----------

// 1 while the file analysis opens a file for a reference that names no section; the first
// opening of a binary file clears it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kWholeFileRequested{0x82CBC000};
// The scratch buffer ReadNewPackedString decodes into.
inline constexpr uint32_t kPackedScratch = 0x82CBC010;
inline constexpr uint32_t kStreamGlobalsEnd = kPackedScratch + kPackedScratchSize;
static_assert(kStreamGlobalsEnd <= 0x82CBE000, "the stream globals end inside their range");

}  // namespace tavo::script::parser
