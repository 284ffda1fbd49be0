// The render mesh levels' destructor bodies: what each level owns goes back, its slot or block
// cleared, before the level below runs.
#include <vdk/guest/guest.h>

#include "render/resources/device_objects_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::GuestPtr;

// A buffer slot emptied (mesh_buffers.cpp).
void ReleaseBufferSlot(vdk::be_u32& slot) { ReleaseVertexBuffer(vdk::guest::AddressOf(&slot)); }

}  // namespace

// The last step of every chain from level 1 up. It stores the level 1 table before releasing the
// buffers, so the object carries the table of the level being torn down, and it ends with the base
// table whatever level the chain began at.
void DestroyRenderMesh1(uint32_t object) {
  vdk::guest::Enter<"DestroyRenderMesh1">();
  const GuestPtr<RenderMesh> mesh(object);
  mesh->table = kRenderMesh1Table;
  ReleaseMeshBuffers(object);
  mesh->table = kRenderMeshBaseTable;
}

void DestroyRenderMesh3(uint32_t object) {
  vdk::guest::Enter<"DestroyRenderMesh3">();
  const GuestPtr<VertexDataMesh> mesh(object);
  mesh->level1.table = kRenderMesh3Table;
  // Has to come before DestroyRenderMesh1, which turns the object into a base-level one.
  FreeSkinCpuBuffers(object);
  DestroyRenderMesh1(object);
}

void DestroyRenderMesh7(uint32_t object) {
  vdk::guest::Enter<"DestroyRenderMesh7">();
  const GuestPtr<SkinnedMesh> mesh(object);
  mesh->level3.level1.table = kSkinnedMeshTable;
  ReleaseShadowExtras(object);
  DestroyRenderMesh3(object);
}

void DestroyRenderMesh15(uint32_t object) {
  vdk::guest::Enter<"DestroyRenderMesh15">();
  // Level 15 uses the first of the placed tables; level 31's begins kRenderMeshTableSlots
  // four-byte words after it.
  vdk::guest::At<vdk::be_u32>(object) = kRenderMeshPlacedTables.address();
  DestroyRenderMesh7(object);
}

void DestroyRenderMesh31(uint32_t object) {
  vdk::guest::Enter<"DestroyRenderMesh31">();
  const GuestPtr<MorphMesh> mesh(object);
  vdk::guest::At<vdk::be_u32>(object) =
      kRenderMeshPlacedTables.address() + 4 * kRenderMeshTableSlots;
  // The slots are walked by reference, since the release takes the address of the slot itself and
  // not the buffer value in it.
  for (vdk::be_u32& slot : mesh->target_buffers) ReleaseBufferSlot(slot);
  DestroyRenderMesh15(object);
}

// Enters the chain at the given level, which then runs down through the lower ones. The level must
// be the object's own: passing k3 for a level 7 object would skip ReleaseShadowExtras. A value
// outside the listed cases does nothing.
void DestroyRenderMeshLevel(uint32_t object, RenderMeshLevel level) {
  switch (level) {
    case RenderMeshLevel::kBase: vdk::guest::At<vdk::be_u32>(object) = kRenderMeshBaseTable; break;
    case RenderMeshLevel::k1: DestroyRenderMesh1(object); break;
    case RenderMeshLevel::k3: DestroyRenderMesh3(object); break;
    case RenderMeshLevel::k7: DestroyRenderMesh7(object); break;
    case RenderMeshLevel::k15: DestroyRenderMesh15(object); break;
    case RenderMeshLevel::k31: DestroyRenderMesh31(object); break;
  }
}

// The answer is 1 for every resource; the argument is not read.
uint32_t GetResourcePhase(uint32_t resource) {
  vdk::guest::Enter<"GetResourcePhase">();
  (void)resource;
  return 1;
}

}  // namespace tavo::resource::mesh
