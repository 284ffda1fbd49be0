// Search directories and the base directory: the prefixes a script file name is tried under
// before the file is looked up among the known ones or searched for on disk.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/file_tables_records.h"

namespace tavo::script::parser {

// Writes source without its leading and trailing white space, ending with a backslash, into the
// destination's kDirectoryTextSize bytes; a result that does not fit raises kPathTooLong and
// leaves the destination as it was.
void NormalizeDirectoryText(uint32_t source, uint32_t destination);
// The record whose text equals text (ignoring case), created at the end of the list when there
// is none (text stored as given; it must fit kDirectoryTextSize, else kPathTooLong).
vdk::GuestPtr<SearchDirectory> AddSearchDirectory(uint32_t text);
// The first listed record whose text equals text ignoring case, or 0.
vdk::GuestPtr<SearchDirectory> FindSearchDirectory(uint32_t text);
// Frees the record and releases its slot.
void RemoveSearchDirectory(vdk::GuestPtr<SearchDirectory> record);

// Public operation: the base directory becomes text normalized, or empty for 0.
void SetBaseDirectory(uint32_t text);
// Public operation: adds each piece of a semicolon-separated list, normalized, in list order.
void AddSearchDirectories(uint32_t list);
// Public operation: removes every directory whose text mode selects for pattern.
void RemoveSearchDirectories(uint32_t pattern, uint8_t mode);
// Public operation: FindSearchDirectory of text normalized; failure result 0.
vdk::GuestPtr<SearchDirectory> FindSearchDirectoryByText(uint32_t text);

}  // namespace tavo::script::parser
