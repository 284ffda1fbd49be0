// Script file records: their creation and deletion, the set-up and release of a file's stream,
// the lookup of a known file by path, the check of a file name, closing every file, and the file
// group's initialisation.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/pointer.h>

#include "script/parser/file_tables_records.h"

namespace tavo::script::parser {

// The text naming a file (from the guest text name) in error and warning locations.
std::string ScriptFileNameText(uint32_t name);
// Closes the stream's file handle when it is open and sets it to 0; a failed close raises error
// 14 with source_line, the handle kept.
void CloseScriptFileHandle(vdk::GuestPtr<ScriptStream> stream, uint32_t source_line);

// The file group's registry initialisation: the script file list and buckets and the search
// directory list empty, the base directory empty.
void InitScriptFileTables();

// Sets up a stream for name (a guest text that must fit kFileNameSize, else kPathTooLong) over
// handle: a new BufferedFile and an empty StreamDictionary in block 0, no loaded text, text form.
void InitScriptStream(vdk::GuestPtr<ScriptStream> stream, uint32_t name, int32_t handle);
// Frees the stream's dictionary (texts, array, record) and closes and frees its BufferedFile
// (error 14 when the close fails). A released stream can be released again.
void ReleaseScriptStream(vdk::GuestPtr<ScriptStream> stream);

// A new, closed, never-opened file record for name, its node in bucket (the HashEntryName of the
// name, which the caller computes).
vdk::GuestPtr<ScriptFile> CreateScriptFile(uint32_t name, uint32_t bucket);
// Frees the file's section records, their buckets, its loaded text and its stream; the record,
// its slot and its node stay.
void ReleaseScriptFileContents(vdk::GuestPtr<ScriptFile> file);
// Closes the file, releases its stream, node, contents and the record itself.
void DeleteScriptFile(vdk::GuestPtr<ScriptFile> file);
// The first file of bucket whose found path equals path (ignoring case), or 0.
vdk::GuestPtr<ScriptFile> FindScriptFileByPath(uint32_t path, uint32_t bucket);
// Warns (code 30) at the first character of name outside letters, digits, bytes from 128 up and
// backslash, slash, colon, underscore, full stop, hyphen and space.
void ValidateFileName(uint32_t name);
// Closes every open file handle (error 14 when a close fails); records and streams stay.
void CloseAllScriptFiles();

// Public operation: deletes every file whose name (as asked for) mode selects for pattern.
void DeleteScriptFiles(uint32_t pattern, uint8_t mode);

}  // namespace tavo::script::parser
