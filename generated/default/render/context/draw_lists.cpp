// The three draw lists: queueing items with a snapshot of the renderer state, draw list 0's
// matrix and instance light-list pools, the block chains that grow them, the list passes and the
// resets.
#include <bit>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_drawing_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_api.h"
#include "render/context/draw_item_state_api.h"
#include "render/context/part_draws_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;
using engine::transform::Matrix4;
using engine::transform::Transform;
using vdk::GuestPtr;
using vdk::be_u32;

// The default shader pair of a mesh part: vertex shader 0 with pixel shader 55.
constexpr uint32_t kDefaultPixelShaderSlot = 55;
// The vertex shader that draws with the current scene transform's matrix.
constexpr uint32_t kSceneTransformShaderSlot = 1;
// A part's render state word when none was chosen.
// Colour-write masks: all four channels for draw list 1, red, green and blue otherwise.
constexpr uint32_t kAllChannels = 15;
constexpr uint32_t kColourChannels = 7;
// Scene transform kinds whose scale the facing matrix takes.
constexpr bool IsScaledKind(uint32_t kind) {
  return kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 8;
}

core::RenderContext& Context() { return *core::kRenderContextPointer->get(); }

uint32_t ListAddress(uint32_t index) { return Context().draw_lists[index]; }

uint32_t FieldAddress(uint32_t base, size_t offset) {
  return base + static_cast<uint32_t>(offset);
}

// The item's recorded renderer state put back before it is drawn.
void RestoreDrawItem(uint32_t item, uint32_t list) {
  SetUpDrawItem(GuestPtr<DrawListItem>(item), GuestPtr<DrawList>(list),
                core::kRenderContextPointer->get());
}

using passes::DrawFacingRecord;

// How a block chain takes a new block: inside the object's memory phase, phase 0, or as it is.
enum class Phase { kForObject, kZero, kCurrent };

// One block chain's control words and geometry.
struct Chain {
  GuestPtr<be_u32> block, cursor, extra, index, used;
  uint32_t records, record_bytes;
};

#define TAVO_CHAIN(list, block, cursor, extra, index, used, records, type)                    \
  Chain {                                                                                     \
    GuestPtr<be_u32>(FieldAddress(list, offsetof(DrawList, block))),                          \
        GuestPtr<be_u32>(FieldAddress(list, offsetof(DrawList, cursor))),                     \
        GuestPtr<be_u32>(FieldAddress(list, offsetof(DrawList, extra))),                      \
        GuestPtr<be_u32>(FieldAddress(list, offsetof(DrawList, index))),                      \
        GuestPtr<be_u32>(FieldAddress(list, offsetof(DrawList, used))), records,              \
        static_cast<uint32_t>(sizeof(type))                                                   \
  }

Chain ItemChain(uint32_t list) {
  return TAVO_CHAIN(list, item_block, item_cursor, item_extra_blocks, item_block_index,
                    items_in_block, kDrawItemsPerBlock, DrawListItem);
}
Chain MatrixChain(uint32_t list) {
  return TAVO_CHAIN(list, matrix_block, matrix_cursor, matrix_extra_blocks, matrix_block_index,
                    matrices_used, kDrawMatricesPerBlock, Matrix4);
}
Chain LightListChain(uint32_t list) {
  return TAVO_CHAIN(list, light_list_block, light_list, light_list_extra_blocks,
                    light_list_block_index, light_lists_used, kInstanceLightListsPerBlock,
                    InstanceLightList);
}
#undef TAVO_CHAIN

// Moves the chain to its next block, allocating one when the chain has no spare; the cursor then
// designates the block's first record. False when no block could be had.
bool NextBlock(const Chain& c, Phase phase, uint32_t object) {
  const GuestPtr<be_u32> link(*c.block + c.records * c.record_bytes);
  if (*c.index >= *c.extra || *link == 0) {
    const uint32_t bytes = c.records * c.record_bytes + 4;
    if (phase == Phase::kForObject) engine::game::kPushPhaseForResource(object);
    if (phase == Phase::kZero) engine::game::kPushMemoryPhase(0);
    const uint32_t block = engine::memory::kEngineAlloc(bytes, 1);
    if (phase != Phase::kCurrent) engine::game::kPopMemoryPhase();
    if (block == 0) return false;
    *link = block;
    *GuestPtr<be_u32>(block + c.records * c.record_bytes) = 0;
    *c.extra = *c.extra + 1;
  }
  *c.index = *c.index + 1;
  *c.block = uint32_t{*link};
  *c.used = 0;
  *c.cursor = uint32_t{*c.block};
  return true;
}

// The items the list's store holds since its reset: no chain of the list is longer, so a walk
// that takes more steps follows a link that loops.
uint64_t StoredItems(const DrawList& list) {
  return uint64_t{list.item_block_index} * kDrawItemsPerBlock + list.items_in_block;
}

// Links the item into the list's chain in ascending sort key order, after the items of its key.
// The walk is queueing's hot loop: guest memory's base is read once, each step reads the link and
// the next key from host locations, and the count of stored items bounds it (a looping link).
void InsertSorted(DrawList& list, uint32_t item_address) {
  uint8_t* const base = vdk::guest::Base();
  const auto host = [base](uint32_t address) {
    return reinterpret_cast<DrawListItem*>(vdk::mem::Host(base, address));
  };
  DrawListItem& item = *host(item_address);
  const int32_t key = item.sort_key;
  const uint32_t head = list.head;
  if (head == 0 || host(head)->sort_key > key) {
    item.next = head;
    list.head = item_address;
    return;
  }
  DrawListItem* p = host(head);
  for (uint64_t steps = StoredItems(list); steps != 0; --steps) {
    const uint32_t next = p->next;
    if (next == 0) break;
    DrawListItem* const n = host(next);
    if (n->sort_key > key) break;
    p = n;
  }
  item.next = uint32_t{p->next};
  p->next = item_address;
}

// Calls draw(item) for the items of the list's chain in drawing order, each item's link read
// before it is drawn, and never more items than the store holds (a looping link ends the walk).
template <typename Draw>
void ForEachItem(uint32_t list_address, const Draw& draw) {
  const DrawList& list = vdk::guest::At<DrawList>(list_address);
  uint32_t p = list.head;
  for (uint64_t steps = 0; p != 0 && steps < StoredItems(list); ++steps) {
    const uint32_t next = vdk::guest::At<DrawListItem>(p).next;
    draw(p);
    p = next;
  }
}

// The item the list's cursor designates, after moving to the next block when the current one is
// full; 0 when no block could be had.
uint32_t TakeItem(uint32_t list, Phase phase, uint32_t object) {
  const Chain c = ItemChain(list);
  if (*c.cursor == 0) return 0;  // a list never reset has no store yet
  if (*c.used >= kDrawItemsPerBlock && !NextBlock(c, phase, object)) return 0;
  return *c.cursor;
}

// The snapshot common to every list: node, draw context, mesh, kind, vertex colours, matrix and
// light list of draw list 0 (list0), object parameters, node material and sort key.
void FillCommon(DrawListItem& item, uint32_t list0, uint32_t object, uint32_t kind) {
  core::RenderContext& ctx = Context();
  item.object = object;
  item.node = uint32_t{*engine::scene::kDrawItemNodeTag};
  item.draw_context = resource::mesh::GetDrawContext();
  item.mesh = ctx.scene;
  item.kind = kind;
  item.vertex_colours = uint32_t{*kCurrentVertexColours};
  item.matrix = vdk::guest::At<DrawList>(list0).matrix_cursor;
  CommitInstanceLightList();
  item.lights = vdk::guest::At<DrawList>(list0).light_list;
  if (ctx.object_params != 0) {
    const GuestPtr<be_u32> params(ctx.object_params);
    for (uint32_t k = 0; k < 9; ++k) item.object_params[k] = uint32_t{params[k]};
  } else {
    item.object_params[kObjectParamsEnableWord] = std::bit_cast<uint32_t>(kObjectParamsOffValue);
  }
  item.node_material = uint32_t{*kSceneNodeMaterial};
  item.node_material_frame = int32_t{*kSceneNodeMaterialFrame};
  item.sort_key = kDrawListGlobals->draw_sort_key;
}

void Finish(uint32_t list, uint32_t item_address) {
  const Chain c = ItemChain(list);
  *c.used = *c.used + 1;
  *c.cursor = item_address + static_cast<uint32_t>(sizeof(DrawListItem));
  InsertSorted(vdk::guest::At<DrawList>(list), item_address);
}

void CopyMatrix(uint32_t to, uint32_t from) {
  const GuestPtr<be_u32> t(to), f(from);
  for (uint32_t k = 0; k < 16; ++k) t[k] = uint32_t{f[k]};
}

uint32_t DrawTransformAddress() {
  return FieldAddress(kDrawListGlobals.address(), offsetof(DrawListGlobals, draw_transform));
}
uint32_t DrawTransformMatrix() {
  return FieldAddress(DrawTransformAddress(), offsetof(Transform, matrix));
}

void UseDrawTransform() {
  Context().object_transform = GuestPtr<Transform>(DrawTransformAddress());
}

// Draws one kind-1 item of draw list 0.
void DrawQueuedMeshPart(const DrawListItem& item, uint32_t item_address) {
  core::RenderContext& ctx = Context();
  const uint32_t part_address = item.object;
  // A part, shader pair or geometry cell to nowhere draws as nothing, plain, or without its
  // geometry's counter put back.
  if (!vdk::guest::Holds<resources::MeshPart>(part_address)) return;
  const resources::MeshPart& part = vdk::guest::At<resources::MeshPart>(part_address);
  ctx.draw_material = part.material;
  ctx.second_vertex_colours = 0;
  if (geometry::kIsMaterialFlag4Set(part.material) != 0) {
    geometry::DrawScatterSpritesForItem(part_address, item_address);
    return;
  }
  const uint32_t sub_object =
      vdk::guest::Holds<resources::PartGeometry>(part.geometry_cell) ? uint32_t{part.geometry_cell} : 0;
  const uint32_t pair = part.render_state;
  const parameters::RenderParameterBlocks& shaders = *parameters::kRenderParameterBlocks;
  const auto restore_value = [&] {
    vdk::guest::At<resources::PartGeometry>(sub_object).word_4 = item.sub_object_value;
  };
  bool default_pair = !vdk::guest::Holds<vdk::be_u32[2]>(pair);
  uint32_t vertex_shader = 0;
  if (!default_pair) {
    const GuestPtr<be_u32> words(pair);
    vertex_shader = words[0];
    default_pair = vertex_shader == shaders.vertex_shaders.slot[0] &&
                   words[1] == shaders.pixel_shaders.slot[kDefaultPixelShaderSlot];
  }
  if (default_pair) {
    if (sub_object == 0) return;
    restore_value();
    geometry::kApplyMaterialRenderStates();
    DrawMeshPartPlain(part_address);
    return;
  }
  DrawListGlobals& globals = *kDrawListGlobals;
  if (vertex_shader == shaders.vertex_shaders.slot[kSceneTransformShaderSlot]) {
    if ((globals.scene_matrix_stamp & 1u) == 0)
      globals.scene_matrix_stamp = globals.scene_matrix_stamp + 1;
    CopyMatrix(DrawTransformMatrix(), item.matrix);
    const uint32_t scene = GuestPtr<Transform>(*engine::scene::kCurrentSceneTransform).address();
    const uint32_t scene_matrix = FieldAddress(scene, offsetof(Transform, matrix));
    const uint32_t saved =
        FieldAddress(kDrawListGlobals.address(), offsetof(DrawListGlobals, saved_scene_matrix));
    if (scene != 0) {
      CopyMatrix(saved, scene_matrix);
      CopyMatrix(scene_matrix, item.matrix);
    }
    resource::mesh::kPushDrawContext(item.draw_context);
    DrawMeshPartShaded(part_address);
    resource::mesh::kPopDrawContext();
    if (scene != 0) CopyMatrix(scene_matrix, saved);
    return;
  }
  if (sub_object == 0) return;
  restore_value();
  CopyMatrix(DrawTransformMatrix(), item.matrix);
  if (item.draw_context != 0) {
    resource::mesh::kPushDrawContext(item.draw_context);
    DrawMeshPartShaded(part_address);
    resource::mesh::kPopDrawContext();
  } else {
    DrawMeshPartShaded(part_address);
  }
}

void SetColourWriteMask(uint32_t mask) {
  geometry::RenderStateCache& cache = *geometry::kRenderStateCache;
  if (cache.colour_write_mask == mask) return;
  g::SetRenderState(*core::kRenderDevice, g::rs::kColorWriteEnable0, mask);
  cache.colour_write_mask = mask;
}

}  // namespace

// ---- The pools ---------------------------------------------------------------------------------

uint32_t PushDrawMatrix(uint32_t matrix) {
  vdk::guest::Enter<"PushDrawMatrix">();
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return 0;
  const Chain c = MatrixChain(list0);
  if (*c.block == 0) return 0;  // never reset
  if (*c.used >= kDrawMatricesPerBlock) {
    // The phase is the one chosen for the matrix pool itself (its embedded block first).
    const uint32_t pool = FieldAddress(list0, offsetof(DrawList, matrices));
    if (!NextBlock(c, Phase::kForObject, pool)) return *c.cursor;
  } else {
    *c.cursor = *c.cursor + static_cast<uint32_t>(sizeof(Matrix4));
  }
  CopyMatrix(*c.cursor, matrix != 0 ? matrix : DefaultDrawMatrix());
  *c.used = *c.used + 1;
  return *c.cursor;
}

uint32_t DefaultDrawMatrix() {
  Matrix4& identity = kDrawListGlobals->default_draw_matrix;
  for (int k = 0; k < 16; ++k) identity.m[k] = k % 5 == 0 ? kUnitFloat : kZeroFloat;
  return FieldAddress(kDrawListGlobals.address(), offsetof(DrawListGlobals, default_draw_matrix));
}

void OpenInstanceLightList() {
  vdk::guest::Enter(kOpenInstanceLightList);
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return;
  DrawList& list = vdk::guest::At<DrawList>(list0);
  const Chain c = LightListChain(list0);
  if (*c.cursor == 0) return;  // never reset
  if ((list.light_list_flags & kLightListCommitted) != 0) {
    if (*c.used >= kInstanceLightListsPerBlock) {
      if (!NextBlock(c, Phase::kCurrent, 0)) return;
    } else {
      *c.cursor = *c.cursor + static_cast<uint32_t>(sizeof(InstanceLightList));
    }
  }
  InstanceLightList& record = vdk::guest::At<InstanceLightList>(*c.cursor);
  record.previous_count = uint32_t{record.count};
  record.previous_ambient = record.ambient;
  record.count = 0;
  record.ambient = 0;
  list.light_list_flags = 0;
  const core::RenderContext& ctx = Context();
  record.alpha = (ctx.render_mask & 0x8u) != 0 ? kUnitFloat : float{ctx.render_alpha};
  record.draw_flags = ctx.render_mask;
}
VDK_GUEST_FUNCTION(kOpenInstanceLightList, OpenInstanceLightList);

InstanceLightList* CurrentInstanceLightList() {
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return nullptr;
  const uint32_t current = vdk::guest::At<DrawList>(list0).light_list;
  if (current == 0) return nullptr;
  return &vdk::guest::At<InstanceLightList>(current);
}

uint32_t InstanceLightListHas(uint32_t light) {
  vdk::guest::Enter<"InstanceLightListHas">();
  const InstanceLightList* list = CurrentInstanceLightList();
  if (list == nullptr) return 0;
  const uint32_t n = list->count < kInstanceLightListMax ? list->count : kInstanceLightListMax;
  for (uint32_t k = 0; k < n; ++k) {
    if (list->lights[k] == light) return 1;
  }
  return 0;
}

void AddInstanceLight(uint32_t light) {
  vdk::guest::Enter<"AddInstanceLight">();
  if (InstanceLightList* list = CurrentInstanceLightList()) AppendInstanceLight(*list, light);
}

void SetInstanceAmbient(uint32_t ambient) {
  vdk::guest::Enter<"SetInstanceAmbient">();
  if (InstanceLightList* list = CurrentInstanceLightList()) list->ambient = ambient;
}

void SetInstanceLightListAlpha(float alpha) {
  vdk::guest::Enter<"SetInstanceLightListAlpha">();
  if (InstanceLightList* list = CurrentInstanceLightList()) list->alpha = alpha;
}

void CommitInstanceLightList() {
  vdk::guest::Enter<"CommitInstanceLightList">();
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return;
  DrawList& list = vdk::guest::At<DrawList>(list0);
  if ((list.light_list_flags & kLightListCommitted) != 0) return;
  list.light_lists_used = list.light_lists_used + 1;
  list.light_list_flags = list.light_list_flags | kLightListCommitted;
}

void ResetInstanceLightLists() {
  vdk::guest::Enter<"ResetInstanceLightLists">();
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return;
  DrawList& list = vdk::guest::At<DrawList>(list0);
  const uint32_t first = FieldAddress(list0, offsetof(DrawList, light_lists));
  list.light_list_block = first;
  list.light_list = first;
  list.light_list_flags = kLightListsRewound;
  list.light_list_block_index = 0;
  list.light_lists_used = 0;
}

// ---- Queueing ------------------------------------------------------------------------------------

void QueueDrawItem(uint32_t object, uint32_t kind) {
  vdk::guest::Enter(kQueueDrawItem);
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return;
  const uint32_t address = TakeItem(list0, Phase::kForObject, object);
  if (address == 0) return;
  DrawListItem& item = vdk::guest::At<DrawListItem>(address);
  // Only a mesh part's sub-object is followed (the pass restores it for mesh parts alone): a hook
  // item's object or a facing part has no such word.
  item.sub_object_value = 0;
  if (kind == kDrawItemMeshPart && vdk::guest::Holds<resources::MeshPart>(object)) {
    const uint32_t sub_object = vdk::guest::At<resources::MeshPart>(object).geometry_cell;
    if (vdk::guest::Holds<resources::PartGeometry>(sub_object)) {
      item.sub_object_value = vdk::guest::At<resources::PartGeometry>(sub_object).word_4;
    }
  }
  FillCommon(item, list0, object, kind);
  item.pass = kDrawListGlobals->deferred_pass_select != 0 ? 1 : 0;
  Finish(list0, address);
}
VDK_GUEST_FUNCTION(kQueueDrawItem, QueueDrawItem);

void AddDrawItemToList(uint32_t object, uint32_t kind, uint32_t list) {
  vdk::guest::Enter<"AddDrawItemToList">();
  // The item's matrix and light list are draw list 0's: without it nothing is queued.
  const uint32_t list0 = ListAddress(0);
  if (list == 0 || list0 == 0) return;
  const uint32_t address = TakeItem(list, Phase::kZero, object);
  if (address == 0) return;
  DrawListItem& item = vdk::guest::At<DrawListItem>(address);
  FillCommon(item, list0, object, kind);
  const core::RenderContext& ctx = Context();
  const uint32_t transform = GuestPtr<Transform>(ctx.object_transform).address();
  if (transform != 0) {
    const GuestPtr<be_u32> from(transform);
    const GuestPtr<be_u32> to(FieldAddress(address, offsetof(DrawListItem, transform)));
    for (uint32_t k = 0; k < sizeof(Transform) / 4; ++k) to[k] = uint32_t{from[k]};
  }
  item.state_flags = ctx.render_flags;
  Finish(list, address);
}

void AddDrawItemToList1(uint32_t object, uint32_t kind) {
  vdk::guest::Enter<"AddDrawItemToList1">();
  AddDrawItemToList(object, kind, ListAddress(1));
}

void AddDrawItemToList2(uint32_t object, uint32_t kind) {
  vdk::guest::Enter<"AddDrawItemToList2">();
  AddDrawItemToList(object, kind, ListAddress(2));
}

void SetDeferredPassSelect(uint8_t value) {
  vdk::guest::Enter<"SetDeferredPassSelect">();
  kDrawListGlobals->deferred_pass_select = value;
}

uint8_t GetDeferredPassSelect() {
  vdk::guest::Enter<"GetDeferredPassSelect">();
  return kDrawListGlobals->deferred_pass_select;
}

// ---- The passes ----------------------------------------------------------------------------------

void DrawList0Pass(uint8_t pass) {
  vdk::guest::Enter<"DrawList0Pass">();
  UseDrawTransform();
  const uint32_t list0 = ListAddress(0);
  if (list0 == 0) return;
  Context().render_flags = 0xFFFFFFFFu;
  geometry::kApplyContextStateFlag();
  ForEachItem(list0, [&](uint32_t p) {
    const DrawListItem& item = vdk::guest::At<DrawListItem>(p);
    if (item.pass == pass) {
      UseDrawTransform();
      RestoreDrawItem(p, list0);
      vdk::guest::At<DrawList>(list0).light_list = item.lights;
      switch (item.kind) {
        case kDrawItemMeshPart:
          DrawQueuedMeshPart(item, p);
          break;
        case kDrawItemFacingPart:
          CopyMatrix(
              FieldAddress(GuestPtr<core::RenderContext>(*core::kRenderContextPointer).address(),
                           offsetof(core::RenderContext, world_matrix)),
              item.matrix);
          DrawDeferredBillboards(item.object);
          break;
        case kDrawItemHook:
          kDrawListHook(item.object);
          break;
        default:
          break;
      }
    }
  });
}

void BuildFacingMatrix(GuestPtr<Matrix4> out) {
  vdk::guest::Enter<"BuildFacingMatrix">();
  const core::RenderContext& ctx = Context();
  float c[16] = {};
  if (ctx.current_view != 0) {
    const uint32_t cell = vdk::guest::At<be_u32>(
        FieldAddress(ctx.current_view, offsetof(RenderView, camera_cell)));
    const uint32_t camera = cell != 0 ? uint32_t{vdk::guest::At<be_u32>(cell)} : 0;
    if (camera != 0) {
      const auto& m = vdk::guest::At<Camera>(camera).transform.matrix.m;
      for (int k = 0; k < 16; ++k) c[k] = m[k];
    }
  }
  const GuestPtr<Transform> scene = *engine::scene::kCurrentSceneTransform;
  auto& f = out->m;
  for (int k = 0; k < 12; ++k) f[k] = kZeroFloat;
  f[15] = kUnitFloat;
  if (scene.address() != 0 && IsScaledKind(scene->kind)) {
    // The scale factor: the stored one of the scale kinds, the length of the matrix's first
    // column for the rotating and general kinds.
    const float s = engine::transform::GetTransformScaleX(scene);
    f[0] = c[0] * s, f[1] = c[4] * s, f[2] = c[8] * s;
    f[8] = c[1] * s, f[9] = c[5] * s, f[10] = c[9] * s;
    return;
  }
  f[0] = c[0], f[1] = c[4], f[2] = c[8];
  f[4] = c[2], f[5] = c[6], f[6] = c[10];
  f[8] = c[1], f[9] = c[5], f[10] = c[9];
}

void DrawDeferredBillboards(uint32_t part_address) {
  vdk::guest::Enter<"DrawDeferredBillboards">();
  core::RenderContext& ctx = Context();
  if (!vdk::guest::Holds<FacingPart>(part_address)) return;
  const FacingPart& part = vdk::guest::At<FacingPart>(part_address);
  const uint32_t saved = ctx.render_mask;
  ctx.scene = part.mesh;
  ctx.render_mask = saved & ~0x400u;
  // A count below 1, or no record array, draws nothing (the count is signed).
  const int32_t count = part.records != 0 ? int32_t{part.record_count} : 0;
  vdk::guest::StackLocal<Matrix4> facing;
  bool first = true;
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t record = part.records + static_cast<uint32_t>(k) * kFacingRecordBytes;
    // The record array ends where guest memory does.
    if (!vdk::guest::Holds<FacingRecord>(record)) break;
    ctx.draw_material = FacingRecordMaterial(record);
    OpenInstanceLightList();
    geometry::SetUpPartDrawState();
    if ((ctx.draw_flags & core::kDrawDeferred) == 0) continue;
    geometry::kApplyMaterialRenderStates();
    if (first) {
      BuildFacingMatrix(facing.ptr());
      first = false;
    }
    DrawFacingRecord(ctx.current_view, ctx.scene, record, facing.address());
  }
  ctx.render_mask = saved;
}

void DrawList1Pass() {
  vdk::guest::Enter<"DrawList1Pass">();
  UseDrawTransform();
  const uint32_t list1 = ListAddress(1);
  // A missing list draws nothing.
  if (list1 == 0 || vdk::guest::At<DrawList>(list1).head == 0) return;
  vdk::guest::At<DrawList>(list1).light_list = 1;
  SetColourWriteMask(kAllChannels);
  DrawListGlobals& globals = *kDrawListGlobals;
  core::RenderContext& ctx = Context();
  ForEachItem(list1, [&](uint32_t p) {
    const DrawListItem& item = vdk::guest::At<DrawListItem>(p);
    UseDrawTransform();
    ctx.render_flags = item.state_flags;
    globals.list1_pass_active = 1;
    ctx.draw_material = item.object != 0 ? uint32_t{vdk::guest::At<be_u32>(item.object)} : 0;
    RestoreDrawItem(p, list1);
    CopyMatrix(DrawTransformMatrix(), item.matrix);
    resource::mesh::kPushDrawContext(item.draw_context);
    DrawMeshPartShaded(item.object);
    resource::mesh::kPopDrawContext();
    globals.list1_pass_active = 0;
  });
  SetColourWriteMask(kColourChannels);
}

void DrawList2Pass() {
  vdk::guest::Enter<"DrawList2Pass">();
  UseDrawTransform();
  DrawListGlobals& globals = *kDrawListGlobals;
  globals.list2_pass_active = 1;
  const uint32_t list2 = ListAddress(2);
  core::RenderContext& ctx = Context();
  // A missing list draws nothing.
  if (list2 != 0 && vdk::guest::At<DrawList>(list2).head != 0) {
    vdk::guest::At<DrawList>(list2).light_list = 1;
    ForEachItem(list2, [&](uint32_t p) {
      const DrawListItem& item = vdk::guest::At<DrawListItem>(p);
      UseDrawTransform();
      ctx.render_flags = item.state_flags;
      geometry::kApplyContextStateFlag();
      RestoreDrawItem(p, list2);
      ctx.draw_material = item.object != 0 ? uint32_t{vdk::guest::At<be_u32>(item.object)} : 0;
      CopyMatrix(DrawTransformMatrix(), item.matrix);
      resource::mesh::kPushDrawContext(item.draw_context);
      DrawMeshPartShaded(item.object);
      resource::mesh::kPopDrawContext();
    });
  }
  globals.list2_pass_active = 0;
}

void DrawDeferredLists(uint32_t /*view*/) {
  vdk::guest::Enter(kDrawDeferredLists);
  DrawList1Pass();
  DrawList2Pass();
  core::DrawParamSlotsPass1();  // the core's ResetRenderParameterHooks
}
VDK_GUEST_FUNCTION(kDrawDeferredLists, DrawDeferredLists);

// ---- Resets and the flush ------------------------------------------------------------------------

void ResetDrawLists() {
  vdk::guest::Enter(kResetDrawLists);
  for (uint32_t i = 0; i < core::kContextDrawLists; ++i) {
    const uint32_t address = ListAddress(i);
    if (address == 0) return;
    DrawList& list = vdk::guest::At<DrawList>(address);
    const uint32_t items = FieldAddress(address, offsetof(DrawList, items));
    list.item_block = items;
    list.item_cursor = items;
    list.item_block_index = 0;
    list.items_in_block = 0;
    const uint32_t matrices = FieldAddress(address, offsetof(DrawList, matrices));
    list.matrix_block = matrices;
    list.matrix_cursor = matrices - static_cast<uint32_t>(sizeof(Matrix4));
    list.matrix_block_index = 0;
    list.matrices_used = 0;
    list.head = 0;
  }
  ResetInstanceLightLists();
  kResetImmediateBatchCount();
}
VDK_GUEST_FUNCTION(kResetDrawLists, ResetDrawLists);

void FlushDrawLists() {
  vdk::guest::Enter(kFlushDrawLists);
  geometry::InvalidateRenderStateCache();
  DrawList0Pass(0);
  DrawList0Pass(1);
  ResetDrawLists();
}
VDK_GUEST_FUNCTION(kFlushDrawLists, FlushDrawLists);

void FlushDrawListsForView(uint32_t /*view*/) {
  vdk::guest::Enter(kFlushDrawListsForView);
  FlushDrawLists();
}
VDK_GUEST_FUNCTION(kFlushDrawListsForView, FlushDrawListsForView);

}  // namespace tavo::render::context
