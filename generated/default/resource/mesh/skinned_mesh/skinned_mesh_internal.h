// What the skinned mesh's two files share.
#pragma once

#include <cstdint>

#include "resource/mesh/mesh_class_records.h"

namespace tavo::resource::mesh {

// Keeps the vertex copy and the positions block and binds the four streams over them (72-byte
// vertices: positions at +0, weights at +32, bone indices at +48; 12-byte positions); sets state
// bit 1.
void BindSkinStreams(VertexDataMesh& mesh, uint32_t vertex_copy, uint32_t positions);

}  // namespace tavo::resource::mesh
