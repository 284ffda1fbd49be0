// Spatial structures and geometry helpers: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::spatial {

// Copies the three floats at the address into the dynamic mesh's vertex.
inline constexpr vdk::guest::Entry<0x8229E408, void(uint32_t mesh, uint32_t point, uint32_t vertex)>
    kSetMeshVertex;

}  // namespace tavo::render::spatial
