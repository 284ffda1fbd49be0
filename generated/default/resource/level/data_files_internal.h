// The data files' functions and entries that only the level loader's own files call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/logging.h>

namespace tavo::resource::level {

// The log category of the data files ("level").
vdk::LogCategoryId DataFilesLog();

// The engine's data-root path text (the movie player's data path buffer).
inline constexpr vdk::guest::Entry<0x82226B10, uint32_t()> kGetDataPathBuffer;

}  // namespace tavo::resource::level
