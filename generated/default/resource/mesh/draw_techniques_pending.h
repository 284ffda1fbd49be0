// Routines of the vertex-constant family that the draw techniques name, declared here until
// their owner's header declares them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::resource::mesh {

// The world member: the view-projection upload with the current object's world matrix first.
inline constexpr vdk::guest::Entry<0x8220F850, uint32_t()> kUploadWorldViewProjection;
// World x view x projection in c0 to c3, then the texture rows of stages 0 to 2 (0 to 3).
uint32_t UploadWorldViewProjectionThreeStages();
uint32_t UploadWorldViewProjectionFourStages();

}  // namespace tavo::resource::mesh
