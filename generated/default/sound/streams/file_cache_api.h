// The open-file cache: files shared by path (ASCII case folded) and mode, under one lock.
#pragma once

#include <cstdint>

#include "sound/streams/file_cache_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
