// What the texture pack loaders, the pack writer and the texture dump share: the pack files'
// streams and names, the writer's walk of the allocation list, and the fatal data-error screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <vdkruntime/logging.h>

namespace tavo::render::geometry {

vdk::LogCategoryId TexturePackLog();

// The longest pack file name, terminator included.
inline constexpr uint32_t kPackPathBytes = 260;

// A C runtime stream of the guest path opened with the mode; 0 when it did not open (or the
// path does not fit kPackPathBytes).
uint32_t OpenPackStream(const std::string& path, const char* mode);

// Where a pack or dump file named on drive D or Z is written: the same path on Z, the writable
// drive, when it maps inside that drive's root; nothing for another drive or a path the mapper
// refuses.
std::optional<std::string> WritablePackPath(const std::string& name);

// Writes a pack of the allocation list's textures (all those in use, or only the channel's) to
// the two named files: nothing at all unless both open. Each written texture takes its source
// size as its size and is marked loaded.
void WritePackFiles(const std::string& data_path, const std::string& descriptor_path,
                    std::optional<uint32_t> channel);

// The fatal data-error screen of an unreadable pack (on the console it does not return).
void ShowPackDataError();

}  // namespace tavo::render::geometry
