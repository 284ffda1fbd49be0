// The meshes of the geometry below a volume node, as the bounds fitting and the seams find them.
#include <vdk/guest/guest.h>

#include "render/context/context_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"

namespace tavo::render::scene_driver::detail {

spatial::MeshPtr LodMesh(uint32_t payload, bool deep) {
  if (payload == 0) return spatial::MeshPtr(0);
  const uint32_t record = deep ? vdk::guest::At<vdk::be_u32>(payload).get() : payload;
  if (record == 0) return spatial::MeshPtr(0);
  const uint32_t table = vdk::guest::At<vdk::be_u32>(record);
  if (table == 0) return spatial::MeshPtr(0);
  vdk::guest::StackLocal<vdk::be_f32> key;
  vdk::guest::StackLocal<vdk::be_u32> value;
  context::kGetKeyedTableEntry(table, 0, key.address(), value.address());
  return spatial::MeshPtr(*value);
}

int32_t VertexCountOf(const spatial::DynamicMesh& mesh) {
  if (mesh.positions.get().address() == 0) return 0;
  return mesh.vertexCount;
}

}  // namespace tavo::render::scene_driver::detail
