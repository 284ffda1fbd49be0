// Helpers the file-copy worker's files share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vdkruntime/logging.h>

namespace tavo::engine::game {

vdk::LogCategoryId FileCopyLog();

// The guest text at address when it fits a 256-byte path buffer, else nothing.
std::optional<std::string> ReadCopyPath(uint32_t address);
// Lowers ASCII A to Z in place up to the terminator, at most capacity bytes.
void LowerGuestText(uint32_t address, uint32_t capacity);
// Closes the source and destination handles and both records' events that are recorded, and
// clears their words.
void CloseCopyHandles();
// Deletes the file named in the partial-file path when the partial-file flag is set, and clears
// the flag.
void DeletePartialFile();
// Host text into a path buffer on the guest stack (the caller's buffer of 256 bytes).
void WriteCopyPath(uint32_t buffer, std::string_view text);

// The per-file routines the folder walk calls directly.
uint32_t EnsureDirectory(uint32_t path);
uint32_t FileNeedsCopy(uint32_t source, uint32_t destination);
uint32_t CopyFileChunked(uint32_t source, uint32_t destination);

}  // namespace tavo::engine::game
