// SoundSubStream: a window of another stream (the stream view). Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
