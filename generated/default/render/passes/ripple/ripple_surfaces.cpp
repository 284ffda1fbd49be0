// The surface record, its height buffers and the two surface lists: creating, finding, building
// again and destroying surfaces.
#include <algorithm>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_api.h"
#include "image_constants.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_internal.h"
#include "render/resources/resources_records.h"

namespace tavo::render::passes::ripple {

namespace {
using Head = vdk::GuestPtr<vdk::be_u32>;
using Node = vdk::GuestPtr<RippleListNode>;

// Frees the block a guest word holds through the engine allocator (which clears the word).
void FreeNode(uint32_t node) {
  // kEngineFree takes the address of a word that holds the block, so the node goes through a word
  // on the guest stack. The clearing hits this copy alone: the link or head that named the node
  // keeps its old value, and the caller must reset it.
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = node;
  engine::memory::kEngineFree(cell.ptr(), 1);
}

}  // namespace

// Declared ahead, and outside the unnamed namespace, because the list and creation code calls them
// before their definitions.
uint32_t ConstructRippleSurface(uint32_t record);
void DestructRippleSurface(uint32_t address);

namespace {
// The destructor reads the record to find its buffers, so it must run before the record's memory
// is given back.
void DeleteSurface(uint32_t surface) {
  DestructRippleSurface(surface);
  vdk::crt::OperatorDelete(surface);
}
}  // namespace

// ---- Lists

uint32_t ListLength(Head head) {
  // Reads the link inside the node, so it must not be called with 0; both loops below stop or
  // return before that can happen.
  const auto next = [](uint32_t node) -> uint32_t { return Node{node}->next; };
  const uint32_t first = *head;
  if (first == 0) return 0;
  // Brent's search for a loop: the hare follows the links, the tortoise waits at the node of the
  // last power of two. A list of at most kMostListNodes distinct nodes shows its loop within
  // three times that many links.
  uint32_t tortoise = first, hare = next(first), power = 1, loop = 1, length = 1;
  // While no loop has shown, `length` counts the nodes before the hare, so a hare of 0 means the
  // whole list was counted: for A, B, end it stops at 2. The second test bounds the walk even if
  // neither an end nor a loop turns up.
  while (hare != tortoise) {
    if (hare == 0) return std::min(length, kMostListNodes);
    if (length >= 4 * kMostListNodes) return kMostListNodes;
    if (power == loop) {
      tortoise = hare;
      power *= 2;
      loop = 0;
    }
    hare = next(hare);
    ++loop;
    ++length;
  }
  // A loop of `loop` nodes, entered after `lead` nodes.
  uint32_t a = first, b = first;
  // With `b` ahead by exactly one loop length, both pointers first meet at the node where the loop
  // begins, and `lead` counts the nodes before it. For A, B, C with C linked back to B, the search
  // gives loop = 2; `b` starts at C, one step brings both to B, lead = 1, and the result is 3.
  for (uint32_t k = 0; k < loop; ++k) b = next(b);
  uint32_t lead = 0;
  while (a != b) {
    a = next(a);
    b = next(b);
    ++lead;
  }
  return std::min(lead + loop, kMostListNodes);
}

// Returns the address of the first surface whose part matches, or 0. The visitor's result tells
// the walk whether to go on, so it turns false at the first match; nodes that hold no surface are
// passed over.
uint32_t FindSurface(Head head, uint32_t part) {
  uint32_t found = 0;
  ForEachNode(head, [&](uint32_t node) {
    const SurfacePtr surface{Node{node}->surface};
    if (surface && surface->part == part) found = surface.address();
    return found == 0;
  });
  return found;
}

uint32_t FindSurfaceByMesh(Head head, uint32_t mesh) {
  uint32_t found = 0;
  ForEachNode(head, [&](uint32_t node) {
    const SurfacePtr surface{Node{node}->surface};
    if (surface && surface->mesh == mesh) found = surface.address();
    return found == 0;
  });
  return found;
}

// The new node goes after the last node a walk visits (a link that closed a loop now ends the
// list at the new node); a failed allocation appends nothing.
void AppendSurface(Head head, uint32_t surface) {
  // The length counts distinct nodes, which is what lets the walk below stop on a list that loops.
  // For A, B, C with C linked back to B it is 3, so two steps reach C, and C's link is overwritten
  // with the new node.
  const uint32_t length = ListLength(head);
  const Node node{engine::memory::kEngineAlloc(sizeof(RippleListNode), 1)};
  if (!node) return;  // no block: nothing is written, nothing appended
  node->surface = surface;
  node->next = 0;
  if (length == 0) {
    *head = node.address();
    return;
  }
  Node last{*head};
  for (uint32_t n = 1; n < length; ++n) last = Node{last->next};
  last->next = node.address();
}

// Frees the nodes and leaves the surfaces they name alive. The visitor frees the node it is given,
// so the walk must have taken the link beforehand. The head is zeroed by hand because FreeNode
// does not touch it.
void ClearSurfaceList(Head head) {
  ForEachNode(head, [](uint32_t node) {
    FreeNode(node);
    return true;
  });
  *head = 0;
}

// This and the entries below take the guest address of the head word, not the address of the first
// node, and pass it to the typed helpers above.
uint32_t FindRippleSurfaceByPart(uint32_t head, uint32_t part) {
  vdk::guest::Enter(kFindRippleSurfaceByPart);
  return FindSurface(Head{head}, part);
}
VDK_GUEST_FUNCTION(kFindRippleSurfaceByPart, FindRippleSurfaceByPart);

uint32_t FindRippleSurfaceByMesh(uint32_t head, uint32_t mesh) {
  vdk::guest::Enter(kFindRippleSurfaceByMesh);
  return FindSurfaceByMesh(Head{head}, mesh);
}
VDK_GUEST_FUNCTION(kFindRippleSurfaceByMesh, FindRippleSurfaceByMesh);

void AppendRippleSurface(uint32_t head, uint32_t surface) {
  vdk::guest::Enter(kAppendRippleSurface);
  AppendSurface(Head{head}, surface);
}
VDK_GUEST_FUNCTION(kAppendRippleSurface, AppendRippleSurface);

void ClearRippleSurfaceList(uint32_t head) {
  vdk::guest::Enter(kClearRippleSurfaceList);
  ClearSurfaceList(Head{head});
}
VDK_GUEST_FUNCTION(kClearRippleSurfaceList, ClearRippleSurfaceList);

// Deletes the surfaces along with the nodes, so a surface may stand in such a list only once. The
// surface address has to be read before its node is freed.
void DestroyRippleSurfaceList(uint32_t head) {
  vdk::guest::Enter(kDestroyRippleSurfaceList);
  const Head list{head};
  ForEachNode(list, [](uint32_t node) {
    const uint32_t surface = Node{node}->surface;
    if (surface != 0) DeleteSurface(surface);
    FreeNode(node);
    return true;
  });
  *list = 0;
}
VDK_GUEST_FUNCTION(kDestroyRippleSurfaceList, DestroyRippleSurfaceList);

// Only writes the head: nodes already hanging from it are not freed, so this is for a fresh head
// word.
void InitRippleSurfaceList(uint32_t head) {
  vdk::guest::Enter(kInitRippleSurfaceList);
  *Head{head} = 0;
}
VDK_GUEST_FUNCTION(kInitRippleSurfaceList, InitRippleSurfaceList);

// Ownership is decided by the address of the head. The global surface list owns its surfaces and
// deletes them; with another head, such as the draw queue's, the surfaces are borrowed and only
// the nodes go.
void RippleSurfaceListDestructor(uint32_t head) {
  vdk::guest::Enter(kRippleSurfaceListDestructor);
  if (head == kRippleSurfaces.address())
    DestroyRippleSurfaceList(head);
  else
    ClearSurfaceList(Head{head});
}
VDK_GUEST_FUNCTION(kRippleSurfaceListDestructor, RippleSurfaceListDestructor);

void DestroyAllRippleSurfaces() {
  vdk::guest::Enter(kDestroyAllRippleSurfaces);
  // The draw queue names only surfaces of the surface list: its nodes go with them, so that no
  // later pass steps a deleted surface.
  ClearSurfaceList(kRippleDrawQueue);
  DestroyRippleSurfaceList(kRippleSurfaces.address());
}
VDK_GUEST_FUNCTION(kDestroyAllRippleSurfaces, DestroyAllRippleSurfaces);

// ---- Creation and destruction

void CreateRippleSurface(uint32_t mesh, uint32_t part, uint32_t source) {
  vdk::guest::Enter(kCreateRippleSurface);
  // One surface per part: a second call for the same part leaves the existing surface as it is,
  // even if the mesh or colour source differs.
  if (FindSurface(kRippleSurfaces, part) != 0) return;
  const uint32_t record = vdk::crt::OperatorNew(sizeof(RippleSurface));
  if (record == 0) return;
  const SurfacePtr surface{ConstructRippleSurface(record)};
  // These are filled in before Build, which is handed nothing but the surface.
  surface->part = part;
  surface->mesh = mesh;
  surface->colour_source = source;
  Build(surface);
  AppendSurface(kRippleSurfaces, surface.address());
}
VDK_GUEST_FUNCTION(kCreateRippleSurface, CreateRippleSurface);

// Looks up by mesh, not by part, and rebuilds only the first match in list order; a mesh without a
// surface is ignored.
void RebuildRippleSurfaceForMesh(uint32_t mesh) {
  vdk::guest::Enter(kRebuildRippleSurfaceForMesh);
  const SurfacePtr surface{FindSurfaceByMesh(kRippleSurfaces, mesh)};
  if (surface) Build(surface);
}
VDK_GUEST_FUNCTION(kRebuildRippleSurfaceForMesh, RebuildRippleSurfaceForMesh);

// Prepares raw memory and returns the same address. DestructRippleSurface frees whatever is not 0,
// so a record has to pass through here before it may be destructed.
uint32_t ConstructRippleSurface(uint32_t record) {
  vdk::guest::Enter(kConstructRippleSurface);
  const SurfacePtr surface{record};
  for (SizedBuffer& buffer : surface->heights) buffer = {};
  std::memset(&*surface, 0, sizeof(RippleSurface));
  // The constants are copied as their words.
  surface->drop_amplitude = *image::kImageFloat91D4;
  // Words 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix and get kOne; the rest get kZero.
  for (uint32_t k = 0; k < 16; ++k) surface->world[k] = k % 5 == 0 ? *image::kOne : *image::kZero;
  for (vdk::be_f32& o : surface->offset) o = *image::kZero;
  return record;
}
VDK_GUEST_FUNCTION(kConstructRippleSurface, ConstructRippleSurface);

// The allocator gets the address of the data word rather than its value. Both fields end at 0, so
// freeing an already freed or empty buffer does nothing.
void FreeHeightBuffer(SizedBuffer& buffer) {
  if (buffer.data != 0) {
    engine::memory::kEngineFree(
        vdk::GuestPtr<vdk::be_u32>{vdk::guest::AddressOf(&buffer.data)}, 1);
  }
  buffer.data = 0;
  buffer.size = 0;
}

// Either buffer may be absent. The words are zeroed so that a second call releases nothing, and
// the cursor goes back to the start along with the vertex buffer.
void ReleaseDeviceBuffers(SurfacePtr surface) {
  if (surface->vertex_buffer != 0) vdk::graphics::Release(surface->vertex_buffer);
  if (surface->index_buffer != 0) vdk::graphics::Release(surface->index_buffer);
  surface->vertex_buffer = 0;
  surface->index_buffer = 0;
  surface->vertex_cursor = 0;
}

// Gives up what the surface holds but not the record itself, which the caller deletes. It does not
// unlink the surface from a list either.
void DestructRippleSurface(uint32_t address) {
  vdk::guest::Enter(kDestructRippleSurface);
  const SurfacePtr surface{address};
  for (SizedBuffer& buffer : surface->heights) FreeHeightBuffer(buffer);
  ReleaseDeviceBuffers(surface);
}
VDK_GUEST_FUNCTION(kDestructRippleSurface, DestructRippleSurface);

uint32_t DeleteRippleSurface(uint32_t surface, uint32_t flags) {
  vdk::guest::Enter(kDeleteRippleSurface);
  DestructRippleSurface(surface);
  // Bit 0 of the flags asks for the record to be freed too; the returned address must then not be
  // followed.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(surface);
  return surface;
}
VDK_GUEST_FUNCTION(kDeleteRippleSurface, DeleteRippleSurface);

void RippleNoOp() { vdk::guest::Enter(kRippleNoOp); }
VDK_GUEST_FUNCTION(kRippleNoOp, RippleNoOp);

// ---- The ripple material test

uint32_t MaterialHasRippleTexture(uint32_t part) {
  vdk::guest::Enter(kMaterialHasRippleTexture);
  // The first word of the part is the address of its material.
  const vdk::GuestPtr<geometry::Material> material{vdk::guest::At<vdk::be_u32>(part)};
  if (!material) return 0;
  const std::string marker =
      vdk::guest::ReadString(kRippleTextureMarker, kRippleTextureMarkerLength);
  if (marker.empty()) return 0;  // an image without the marker text marks no texture
  for (const geometry::MaterialStage& stage : material->stages) {
    const vdk::GuestPtr<resources::TextureRecord> texture = stage.texture.get();
    if (!texture) continue;
    const std::string name = vdk::guest::ReadString(
        vdk::guest::AddressOf(&texture->name[0]), resources::kTextureNameBytes - 1);
    // The marker may stand anywhere in the name, and the first stage that has it settles the
    // answer.
    if (!name.empty() && name.find(marker) != std::string::npos) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kMaterialHasRippleTexture, MaterialHasRippleTexture);

// ---- Height buffers

void InitSizedBuffer(BufferPtr buffer) {
  vdk::guest::Enter(kInitSizedBuffer);
  buffer->data = 0;
  buffer->size = 0;
}
VDK_GUEST_FUNCTION(kInitSizedBuffer, InitSizedBuffer);

// Takes over a block without knowing its size, so size stays 0 beside a live pointer.
// FreeHeightBuffer looks at data alone and will therefore free an attached block as well.
void AttachSizedBuffer(BufferPtr buffer, uint32_t data) {
  vdk::guest::Enter(kAttachSizedBuffer);
  buffer->data = data;
  buffer->size = 0;
}
VDK_GUEST_FUNCTION(kAttachSizedBuffer, AttachSizedBuffer);

uint32_t SizedBufferElement(BufferPtr buffer, int32_t index) {
  vdk::guest::Enter(kSizedBufferElement);
  const int32_t i = CheckedIndex(*buffer, index);
  // The index counts four-byte elements: index 3 gives data + 12. A negative result of the check
  // is brought to element 0.
  return buffer->data + 4u * static_cast<uint32_t>(i < 0 ? 0 : i);
}
VDK_GUEST_FUNCTION(kSizedBufferElement, SizedBufferElement);

// The size is in bytes, unlike the element index above. The old data word is overwritten, so a
// block the buffer still holds must be freed first.
void AllocHeightBuffer(SizedBuffer& buffer, int32_t size) {
  if (size <= 0) {
    ReportIndexFault();
    buffer.data = 0;
    buffer.size = 0;
    return;
  }
  const uint32_t data = engine::memory::kEngineAlloc(static_cast<uint32_t>(size), 1);
  buffer.data = data;
  // A failed allocation leaves size 0, so the buffer never claims room it does not have.
  buffer.size = data != 0 ? size : 0;
}

void AllocSizedBuffer(BufferPtr buffer, int32_t size) {
  vdk::guest::Enter(kAllocSizedBuffer);
  AllocHeightBuffer(*buffer, size);
}
VDK_GUEST_FUNCTION(kAllocSizedBuffer, AllocSizedBuffer);

// One body serves both guest entries, freeing and destroying.
inline constexpr vdk::guest::EntrySet<kFreeSizedBuffer, kDestroySizedBuffer> kFreeSizedBuffers;

void FreeSizedBuffer(BufferPtr buffer) {
  vdk::guest::Enter(kFreeSizedBuffers);
  FreeHeightBuffer(*buffer);
}
VDK_GUEST_FUNCTION(kFreeSizedBuffers, FreeSizedBuffer);

}  // namespace tavo::render::passes::ripple
