// The mesh-part and facing-record draws the draw lists and the submission share. Their bodies
// need fields of the mesh part and its GPU buffers that are not laid out yet, so they draw
// nothing; the shaded draw keeps the part as the context's current mesh part.
#pragma once

#include <cstdint>

#include "render/core/core_api.h"
#include "render/core/core_records.h"

namespace tavo::render::context::part_draws {

inline void DrawMeshPartPlain(uint32_t /*part*/) {}
inline void DrawMeshPartShaded(uint32_t part) {
  core::kRenderContextPointer->get()->current_mesh_part = part;
}
inline void DrawFacingRecord(uint32_t /*view*/, uint32_t /*mesh*/, uint32_t /*record*/,
                             uint32_t /*matrix*/) {}

}  // namespace tavo::render::context::part_draws
