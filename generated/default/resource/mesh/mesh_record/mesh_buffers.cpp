// The mesh's GPU buffer slots and the buffer build from a record's vertex and index data.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/device/vertex_pool_records.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/mesh_record/mesh_record_api.h"

namespace tavo::resource::mesh {

namespace {

namespace graphics = vdk::graphics;
using vdk::GuestPtr;
using vdk::guest::At;

constexpr uint32_t kUsageWriteOnly = 8;

// This switch decides who manages the buffers: with pools on, creation goes through the renderer's
// own routines and release leaves the object alone; with pools off, the graphics library creates
// and releases directly.
bool PoolsEnabled() { return *render::core::kVertexPoolsEnabled != 0; }

// The buffer's whole data, locked by its kind; 0 when it gives none.
uint32_t LockWhole(uint32_t buffer) {
  // Tested before TypeOf, which needs a real buffer to look at. An empty slot thus gives 0, and
  // the fill or clear reports false.
  if (buffer == 0) return 0;
  return graphics::TypeOf(buffer) == graphics::ResourceType::kIndexBuffer
             ? graphics::LockIndexBuffer(buffer, 0, 0, 0)
             : graphics::LockVertexBuffer(buffer, 0, 0, 0);
}

void Unlock(uint32_t buffer) {
  if (buffer == 0) return;
  if (graphics::TypeOf(buffer) == graphics::ResourceType::kIndexBuffer) {
    graphics::UnlockIndexBuffer(buffer);
  } else {
    graphics::UnlockVertexBuffer(buffer);
  }
}

// Locks the slot's buffer, writes bytes through write(address) when they fit it, unlocks it.
template <typename Write>
bool WriteBuffer(uint32_t slot, uint32_t bytes, Write write) {
  // The size is read from the buffer's header only after the lock gave data, which also proves
  // that the buffer word is not 0. Comparing with the real size matters because a slot may still
  // hold an older buffer than the one the caller asked for. A count of 0 succeeds without calling
  // write.
  const uint32_t buffer = At<vdk::be_u32>(slot);
  const uint32_t data = LockWhole(buffer);
  // Both buffer kinds keep their size at the same offset.
  const bool fits = data != 0 && bytes <= At<graphics::VertexBufferHeader>(buffer).size;
  if (fits && bytes > 0) write(data);
  Unlock(buffer);
  return fits;
}

// Every index of count indices of size bytes at data names one of vertex_count vertices.
bool IndicesNameVertices(uint32_t data, uint64_t count, uint32_t size, uint32_t vertex_count) {
  // No indices means nothing can be out of range, so the index size is not looked at. Otherwise
  // sizes other than 2 and 4 are refused. The caller must already know that count times size bytes
  // are readable at data.
  if (count == 0) return true;
  if (size != 2 && size != 4) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t at = data + static_cast<uint32_t>(i * size);
    const uint32_t index = size == 2 ? uint32_t{At<vdk::be_u16>(at)} : uint32_t{At<vdk::be_u32>(at)};
    // Vertices are numbered from 0, so with 4 vertices index 3 passes and index 4 fails the whole
    // list.
    if (index >= vertex_count) return false;
  }
  return true;
}

// The slot's buffer released and, when that worked and the slot still holds it, the slot emptied.
bool EmptySlot(uint32_t slot) {
  vdk::be_u32& word = At<vdk::be_u32>(slot);
  const uint32_t buffer = word;
  // The word is read again after the release and cleared only if it still names the same buffer,
  // so a value put there meanwhile is not lost. A failed release leaves the slot filled and the
  // answer false.
  if (buffer != 0 && ReleaseGpuBufferObject(slot) && word == buffer) word = 0;
  return word == 0;
}

}  // namespace

// Writes the slot without looking at its old content, so the slot must be empty beforehand, as
// EnsureVertexBuffer checks. On the pool path the answer is true whatever happened to the slot; on
// the direct path a failed creation stores 0 and answers false.
bool CreateVertexBufferFor(uint32_t mesh, uint32_t device, uint32_t bytes, uint32_t slot) {
  vdk::guest::Enter<"CreateVertexBufferFor">();
  if (PoolsEnabled()) {
    render::core::kCreateVertexBuffer(device, bytes, slot, At<RenderMesh>(mesh).owner_phase);
    return true;
  }
  const uint32_t buffer = graphics::CreateVertexBuffer(bytes, kUsageWriteOnly, 0);
  At<vdk::be_u32>(slot) = buffer;
  return buffer != 0;
}

bool CreateIndexBufferFor(uint32_t mesh, uint32_t device, uint32_t bytes, uint32_t slot) {
  vdk::guest::Enter<"CreateIndexBufferFor">();
  if (PoolsEnabled()) {
    render::resources::CreateIndexBuffer(device, bytes, GuestPtr<vdk::be_u32>(slot),
                                         At<RenderMesh>(mesh).owner_phase);
    return true;
  }
  const uint32_t buffer =
      graphics::CreateIndexBuffer(bytes, kUsageWriteOnly, graphics::index_format::k16Bit, 0);
  At<vdk::be_u32>(slot) = buffer;
  return buffer != 0;
}

bool EnsureVertexBuffer(uint32_t mesh, uint32_t slot, uint32_t bytes) {
  vdk::guest::Enter<"EnsureVertexBuffer">();
  if (At<vdk::be_u32>(slot) == 0 && bytes != 0) {
    // The creation result is ignored on purpose of the check below: the pool path reports true in
    // any case, so the slot's own word decides.
    CreateVertexBufferFor(mesh, *render::core::kGameDevice, bytes, slot);
  }
  return At<vdk::be_u32>(slot) != 0;
}

bool EnsureIndexBuffer(uint32_t mesh, uint32_t slot, uint32_t bytes) {
  vdk::guest::Enter<"EnsureIndexBuffer">();
  if (At<vdk::be_u32>(slot) == 0 && bytes != 0) {
    CreateIndexBufferFor(mesh, *render::core::kGameDevice, bytes, slot);
  }
  return At<vdk::be_u32>(slot) != 0;
}

bool ReleaseGpuBufferObject(uint32_t slot) {
  vdk::guest::Enter<"ReleaseGpuBufferObject">();
  // Pooled buffers are not released here. The true result still lets EmptySlot clear the mesh's
  // word, which drops the mesh's hold on the buffer.
  if (PoolsEnabled()) return true;
  return static_cast<int32_t>(graphics::Release(At<vdk::be_u32>(slot))) >= 0;
}

bool ReleaseVertexBuffer(uint32_t slot) {
  vdk::guest::Enter<"ReleaseVertexBuffer">();
  return EmptySlot(slot);
}

bool ReleaseIndexBuffer(uint32_t slot) {
  vdk::guest::Enter<"ReleaseIndexBuffer">();
  return EmptySlot(slot);
}

// Serves vertex and index slots alike, because the lock is chosen by the buffer's type.
bool FillGpuBuffer(uint32_t slot, uint32_t source, uint32_t bytes) {
  vdk::guest::Enter<"FillGpuBuffer">();
  return WriteBuffer(slot, bytes, [&](uint32_t data) { vdk::crt::Memcpy(data, source, bytes); });
}

bool ClearGpuBuffer(uint32_t slot, uint32_t bytes) {
  vdk::guest::Enter<"ClearGpuBuffer">();
  return WriteBuffer(slot, bytes, [&](uint32_t data) { vdk::crt::Memset(data, 0, bytes); });
}

void ReleaseMeshBuffers(uint32_t mesh) {
  vdk::guest::Enter<"ReleaseMeshBuffers">();
  ReleaseVertexBuffer(mesh + offsetof(RenderMesh, vertex_buffer));
  ReleaseIndexBuffer(mesh + offsetof(RenderMesh, index_buffer));
}

uint32_t BuildMeshGpuBuffers(uint32_t mesh, uint32_t request, uint32_t vertex_data,
                             uint32_t vertex_bytes, uint32_t index_data, uint32_t index_bytes,
                             uint32_t vertex_count, uint32_t face_count) {
  vdk::guest::Enter<"BuildMeshGpuBuffers">();
  (void)request;
  RenderMesh& m = At<RenderMesh>(mesh);
  const uint32_t vertex_slot = mesh + offsetof(RenderMesh, vertex_buffer);
  const uint32_t index_slot = mesh + offsetof(RenderMesh, index_buffer);
  // The old buffers go first, even when the build then stops, because the Ensure calls below keep
  // whatever a slot already holds.
  ReleaseMeshBuffers(mesh);
  // The stride and index size come from the group 1 parameters, so ApplyMeshParameters must have
  // succeeded before a build can work.
  if ((m.described_flags & kDescribedMesh) == 0) return 0;
  // The fill lengths, in 64 bits: within the data given and the buffers made of its sizes.
  const uint32_t index_size = m.index_size;
  // Widened before multiplying, since a 32-bit product could wrap and pass the size test: a stride
  // of 0x10000 with 0x10000 vertices would give 0. For indices, 2 faces of 2-byte indices make 6
  // indices and 12 bytes.
  const uint64_t vertex_fill = uint64_t{m.vertex_stride} * vertex_count;
  const uint64_t index_count = 3 * uint64_t{face_count};
  const uint64_t index_fill = index_count * index_size;
  // The order matters: the byte lengths are checked first, so the index scan reads only within
  // index_bytes.
  const bool sound = vertex_fill <= vertex_bytes && index_fill <= index_bytes &&
                     IndicesNameVertices(index_data, index_count, index_size, vertex_count);
  // The buffers are made with the full byte counts given, while the fills copy just the lengths
  // computed from the counts. A byte count of 0 fails here, because an empty slot is then left
  // empty. A failure at any step releases both slots, so a half-built pair is not kept on purpose.
  if (!sound || !EnsureVertexBuffer(mesh, vertex_slot, vertex_bytes) ||
      !EnsureIndexBuffer(mesh, index_slot, index_bytes) ||
      !FillGpuBuffer(vertex_slot, vertex_data, static_cast<uint32_t>(vertex_fill)) ||
      !FillGpuBuffer(index_slot, index_data, static_cast<uint32_t>(index_fill))) {
    ReleaseMeshBuffers(mesh);
    return 0;
  }
  // Sizes and counts are recorded only after both fills worked; WriteMeshRecord later uses them to
  // save the buffers.
  m.vertex_bytes = vertex_bytes;
  m.index_bytes = index_bytes;
  m.vertex_count = vertex_count;
  m.face_count = face_count;
  // Or-ed in, so the state bits of the higher levels stay as they are.
  m.state_flags = m.state_flags | kStateMeshBuffers;
  return 1;
}

uint32_t MeshBuffersBuilt(uint32_t mesh) {
  vdk::guest::Enter<"MeshBuffersBuilt">();
  return At<RenderMesh>(mesh).state_flags & kStateMeshBuffers;
}

uint32_t MeshVertexBuffer(uint32_t mesh) {
  vdk::guest::Enter<"MeshVertexBuffer">();
  return At<RenderMesh>(mesh).vertex_buffer;
}

// Calls through kSetStreamData reach this function by slot number, so its arguments must keep the
// order of that method's signature.
VDK_GUEST_SLOT(kRenderMesh1Slots, kSlotSetStreamData, BuildMeshGpuBuffers);

}  // namespace tavo::resource::mesh
