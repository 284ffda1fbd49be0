// The framework's diagnostic output: trace lines (a message formatted into 256 bytes and printed
// on standard output), log levels, log sinks that write message lines to a C runtime stream, a
// file or the debugger output, and the logger that owns three objects and drives its line
// formatter. Standard output and the debugger output are the runtime's log, category "online".
// Callers never pass secrets (keys, login texts) to these functions.
//
// A message handed to a sink is the address of a word holding the address of its text (a
// FrameworkString). Records: diagnostics_records.h. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/varargs.h>

namespace tavo::online::foundation {

// --- Trace output ----------------------------------------------------------------------------

// The message formatted (the console's printf syntax) into 256 bytes, a longer one cut to 255
// characters, printed on standard output.
void FrameworkTrace(uint32_t format, vdk::guest::VarArgs args);
// The text printed on standard output (at most kMaxTraceText characters of it).
void FrameworkTraceText(uint32_t text);
inline constexpr uint32_t kTraceBufferSize = 256;
inline constexpr uint32_t kMaxTraceText = 4096;

// --- Levels -------------------------------------------------------------------------------

// The name text of levels 1 to 5; 0 for level 6; the fallback name for every other level.
uint32_t LogLevelName(int32_t level);
// Appends the level's name in the level format ("[name] ") to the text in `buffer` (capacity
// bytes), cut so that the text stays terminated within the capacity; nothing for a level without
// a name or a full buffer. The object is not used.
void AppendLogLevelName(uint32_t object, uint32_t buffer, uint32_t capacity, int32_t level);
// 1 for 0 to 5, else 0.
uint32_t IsValidLogLevel(int32_t level);

// --- Sinks --------------------------------------------------------------------------------

// The base's class identity (the constructor, and the last step of every sink's destructor).
void LogSinkBaseInit(uint32_t sink);
// A stream sink on `stream`; 0 means standard output. Returns the sink.
uint32_t StreamLogSinkInit(uint32_t sink, uint32_t stream);
// The message's text on the sink's stream ("%s"), then the stream flushed.
void StreamLogSinkWrite(uint32_t sink, uint32_t message);
// The debugger sink (no fields). Returns the sink.
uint32_t DebugLogSinkInit(uint32_t sink);
// The message's text, then the line end, on the debugger output: one log line.
void DebugLogSinkWrite(uint32_t sink, uint32_t message);
// A file sink with no file open. Returns the sink.
uint32_t FileLogSinkInit(uint32_t sink);
// Closes the open file, if any, and sets the base's identity back.
void FileLogSinkDestroy(uint32_t sink);
// Closes the open file first, then opens `path` for appending: 1 when opened, else 0 (the sink
// then has no file and its writes do nothing).
uint32_t FileLogSinkOpen(uint32_t sink, uint32_t path);
// As StreamLogSinkWrite while a file is open; else nothing.
void FileLogSinkWrite(uint32_t sink, uint32_t message);
// Flushes the open file: the C runtime's result; 0 without a file.
int32_t FileLogSinkFlush(uint32_t sink);

// The class tables (slot 0 the deleting destructor, slot 1 the write; the base's slot 1 empty).
uint32_t LogSinkBaseTable();
uint32_t StreamLogSinkTable();
uint32_t FileLogSinkTable();
uint32_t DebugLogSinkTable();

// --- Logger -------------------------------------------------------------------------------

// The logger's identity set back, then members B, A and C destroyed in that order (slot 0, flags
// 1) when not 0.
void TripleOwnerDestroy(uint32_t logger);
// Member A = object; the previous one destroyed when there was one and delete_old is non-zero.
void LoggerSetMemberA(uint32_t logger, uint32_t object, uint8_t delete_old);
// The previous member B (C) destroyed when there is one, then member B (C) = object.
void LoggerSetFormatter(uint32_t logger, uint32_t object);
void LoggerSetMemberC(uint32_t logger, uint32_t object);
// With b' = b - 2: formatter slot 1 (a, b', c), slot 2 (a, b'), the logger's slot 3 (a, b', c),
// formatter slots 3, 4 and 5 (a, b').
void LoggerWrite(uint32_t logger, uint32_t a, uint32_t b, uint32_t c);
// The logger base's table: slot 0 its deleting destructor; slots 1 to 3 are its users' classes'.
uint32_t LoggerTable();

}  // namespace tavo::online::foundation
