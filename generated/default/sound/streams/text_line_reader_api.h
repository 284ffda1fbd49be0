// The buffered text-file line reader on the system library's file calls.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/entry.h>

#include "sound/streams/text_line_reader_records.h"

namespace tavo::sound::streams {

// Makes the name string the name, then opens the file (shared reading, attributes 0x20) unless
// the name is empty; the handle is -1 when nothing is open. Returns the reader.
inline constexpr vdk::guest::Entry<0x82153CE8, uint32_t(uint32_t reader, uint32_t name,
                                                        uint32_t access, uint32_t disposition)>
    kSoundTextFileReaderOpenHandle;
// Opens an existing file for reading and fills the first buffer (and the second when the first
// came full). A file that cannot be opened leaves a reader whose every read gives no line.
inline constexpr vdk::guest::Entry<0x82153D98, uint32_t(uint32_t reader, uint32_t name)>
    kSoundTextFileReaderConstruct;
// Reads up to 1,024 bytes into the buffer; 1 when all 1,024 arrived, else 0 (0 with no file).
// Bytes the read did not deliver are cleared.
inline constexpr vdk::guest::Entry<0x82153940, uint32_t(uint32_t reader, uint32_t buffer)>
    kSoundTextFileReaderFill;
inline constexpr vdk::guest::Entry<0x82153A50, uint32_t(uint32_t reader)>
    kSoundTextFileReaderFillFirst;
inline constexpr vdk::guest::Entry<0x82153A58, uint32_t(uint32_t reader)>
    kSoundTextFileReaderFillSecond;
// The file size in bytes (low 32 bits), or -1 with no open file.
inline constexpr vdk::guest::Entry<0x82153920, uint32_t(uint32_t reader)>
    kSoundTextFileReaderGetSize;
// The nearer line end (byte 10 or 13) after the cursor, or 0: when the cursor is on one, when a
// byte 0, the end of the buffer area or the end of the file's data comes first.
inline constexpr vdk::guest::Entry<0x82153990, uint32_t(uint32_t reader)>
    kSoundTextFileReaderFindLineEnd;
// 1 with the next non-empty line in the output string (a console C++ library string), 0 at the
// end of the file or with no open file (the string is then left untouched).
inline constexpr vdk::guest::Entry<0x82153E18, uint32_t(uint32_t reader, uint32_t out)>
    kSoundTextFileReaderReadLine;
inline constexpr vdk::guest::Entry<0x8215393C, void()> kSoundTextFileReaderNoOp;

// Lines longer than this are cut to it; the rest of such a line is skipped (as is the rest of a
// line the output string cannot grow for).
inline constexpr uint32_t kSoundTextLineLimit = 65536;

// The owner's teardown of a reader: closes the file when one is open, releases the name string.
void SoundTextFileReaderDestroy(uint32_t reader);

// ---- Strings of the console's C++ library (their heap buffers come from operator new).

// An empty string in the inline buffer.
void GuestStdStringInit(uint32_t string);
// Appends the guest bytes; false (the string unchanged) when the buffer cannot grow.
bool GuestStdStringAppend(uint32_t string, uint32_t source, uint32_t length);
// Makes the string empty, keeping its buffer.
void GuestStdStringClear(uint32_t string);
// Frees a heap buffer and leaves an empty inline string.
void GuestStdStringRelease(uint32_t string);
// The text of the string (at most its length, and never beyond its buffer's capacity).
std::string ReadGuestStdString(uint32_t string);

}  // namespace tavo::sound::streams
