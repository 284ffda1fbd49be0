// The scene object hierarchy: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::scene {

// Allocates an 84-byte transform from the engine allocator (first channel) and makes it the
// identity; returns its address (the allocation's result is not tested).
inline constexpr vdk::guest::Entry<0x822F6748, uint32_t()> kNewTransform;

}  // namespace tavo::engine::scene
