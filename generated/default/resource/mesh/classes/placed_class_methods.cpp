// The methods of the mesh with its own declaration (level 15) and of the morph mesh (level 31)
// that their placed class tables hold at our own addresses: write, read, parameters and build.
// Level 15 stores and builds as the skinned mesh does and reads its own parameter group.
#include <vdk/guest/guest.h>

#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using Stream = uint32_t(uint32_t object, uint32_t stream);
using Parameters = uint32_t(uint32_t object, uint32_t pairs, uint32_t count);
using Build = uint32_t(uint32_t object, uint32_t request, uint32_t vertex_data,
                       uint32_t vertex_bytes, uint32_t index_data, uint32_t index_bytes,
                       uint32_t vertex_count, uint32_t face_count);

template <uint32_t kIndex, typename F>
using Method = vdk::guest::Entry<kPlacedMeshClassMethods.Address(kIndex), F>;
inline constexpr Method<0, Stream> kDeclaredMeshWrite;
inline constexpr Method<1, Stream> kDeclaredMeshRead;
inline constexpr Method<2, Parameters> kDeclaredMeshParameters;
inline constexpr Method<3, Build> kDeclaredMeshBuild;
inline constexpr Method<4, Stream> kMorphMeshWrite;
inline constexpr Method<5, Stream> kMorphMeshRead;
inline constexpr Method<6, Parameters> kMorphMeshParameters;
inline constexpr Method<7, Build> kMorphMeshBuild;

uint32_t DeclaredMeshParameters(uint32_t mesh, uint32_t pairs, uint32_t count) {
  vdk::guest::Enter<"DeclaredMeshParameters">();
  return ApplyShaderOverrideParameters(mesh, pairs, count) ? 1 : 0;
}
uint32_t DeclaredMeshBuild(uint32_t mesh, uint32_t request, uint32_t vertex_data,
                           uint32_t vertex_bytes, uint32_t index_data, uint32_t index_bytes,
                           uint32_t vertex_count, uint32_t face_count) {
  vdk::guest::Enter<"DeclaredMeshBuild">();
  return InitSkinnedMesh(mesh, request, vertex_data, vertex_bytes, index_data, index_bytes,
                         vertex_count, face_count)
             ? 1
             : 0;
}

}  // namespace

VDK_GUEST_FUNCTION(kDeclaredMeshWrite, SkinnedMeshWriteStream);
VDK_GUEST_FUNCTION(kDeclaredMeshRead, SkinnedMeshReadStream);
VDK_GUEST_FUNCTION(kDeclaredMeshParameters, DeclaredMeshParameters);
VDK_GUEST_FUNCTION(kDeclaredMeshBuild, DeclaredMeshBuild);
VDK_GUEST_FUNCTION(kMorphMeshWrite, WriteMorphMesh);
VDK_GUEST_FUNCTION(kMorphMeshRead, ReadMorphMesh);
VDK_GUEST_FUNCTION(kMorphMeshParameters, ReadMorphParameters);
VDK_GUEST_FUNCTION(kMorphMeshBuild, LoadMorphTargets);

}  // namespace tavo::resource::mesh
