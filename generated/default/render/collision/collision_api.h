// Collision and spatial queries: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::collision {

// ---- Entries the script built-ins call

// Also SetListItemFloat.
inline constexpr vdk::guest::Entry<0x82289E80,
                                   void(uint32_t item, uint32_t i, uint32_t j, float value)>
    kSetSphereElementRadius;
// The collision code's element access.
inline constexpr vdk::guest::Entry<0x8228A078, void(uint32_t mesh, uint32_t part, uint32_t element,
                                                    uint32_t a, uint32_t b)>
    kGetCollisionPartIndexPair;
inline constexpr vdk::guest::Entry<0x8228ACC8, void(uint32_t mesh, uint32_t out, uint32_t vertex)>
    kGetCollisionVertex;
inline constexpr vdk::guest::Entry<0x8228AC90, void(uint32_t mesh, uint32_t in, int16_t vertex)>
    kSetCollisionVertex;

}  // namespace tavo::render::collision
