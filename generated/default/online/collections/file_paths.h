// Path texts and files of the framework, and its line log file (collections_file_records.h).
//
// The framework's files live under one root, kFrameworkFileRoot on the utility drive. A path
// without the root's text is completed with it; every path that reaches the platform must then
// start with the root and pass the platform layer's path mapper (vdkruntime/files/path_mapper.h),
// which checks each component (no "..", no empty component, no character the console refuses, no
// way out of the drive through links), and its host path, links followed, must lie inside the
// root's folder: any other path is refused before a file call is made, so no path of the
// framework names a file outside its root.
//
// Results are FrameworkStrings written into the caller's word at `result` (not read first);
// sources are addresses of FrameworkStrings.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::collections {

// The framework's file root, which is also the marker of a path that needs no completing.
inline constexpr std::string_view kFrameworkFileRoot = "z:\\online\\";
// The tail that PathToDottedName cuts off when it ends the text.
inline constexpr std::string_view kPathTailMarker = ".gz";

// The root followed by the source when the source has two or more characters and does not
// contain the root's text; otherwise a copy of the source (null gives null). Returns the result.
uint32_t PathWithDefaultPrefix(uint32_t result, uint32_t source);
inline constexpr auto QualifyFilePath = &PathWithDefaultPrefix;
// A copy of the source with every backslash made a slash (null gives null). Returns the result.
uint32_t PathToForwardSlashes(uint32_t result, uint32_t source);
// A copy of the source cut at the first occurrence of kPathTailMarker from which exactly three
// characters remain, with every backslash and slash made a dot (null gives null). Returns the
// result.
uint32_t PathToDottedName(uint32_t result, uint32_t source);

// A new platform file object (foundation/classes/platform_file.h, category 3) for the existing
// file at PathWithDefaultPrefix(source), opened for reading and writing and shared with readers
// only; 0 when the path is refused or the platform cannot open it.
uint32_t FileOpenExisting(uint32_t source);
inline constexpr auto OpenExistingFileObject = &FileOpenExisting;
// The same for a file that must not exist yet, created (the root's folder made when missing).
uint32_t FileCreateNew(uint32_t source);
// FileCreateNew in its method form; `self` is not read.
uint32_t CreateNewFileObject(uint32_t self, uint32_t name);
// The method forms' entries, for the tables of the classes that hold them (the file maker's and
// the line log's), at addresses of the web run of the collections' block.
inline constexpr vdk::own::Block kCollectionsWebMethods = MethodRun(45, MethodGroup::kHttp);
inline constexpr vdk::guest::Entry<kCollectionsWebMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kCreateNewFileObjectEntry;
// 1 when the platform deleted the file at PathWithDefaultPrefix(source), else 0 (a refused path
// too).
uint32_t FileDelete(uint32_t source);

// Appends the FrameworkString at `text` and one line feed (10) to the log's file at its write
// position through the file's positioned write, under the log's lock; the position then moves on
// by length + 1 whatever the write did. A null text is written as an empty line; a log without a
// file only moves its position.
void FileLogWriteLine(uint32_t log, uint32_t text);
inline constexpr vdk::guest::Entry<kCollectionsWebMethods.Address(1), void(uint32_t, uint32_t)>
    kFileLogWriteLineEntry;

}  // namespace tavo::online::collections
