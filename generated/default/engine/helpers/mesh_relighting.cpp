// Relighting a scene subtree: the lights of each light-group node become the renderer's active
// lights, and every mesh below gets its vertex light set (built on first use, one level per level
// of detail) refilled from the renderer's vertex lighting and then tone-limited. The walk keeps
// the scene transform stack in step with the tree, popping only what it pushed.
//
// The trees come from level data: each walk is a bounded recursive walk of the scene tree (a loop
// in the links ends it), and a level is relit in as many vertices as the work buffer holds.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_walks.h"
#include "render/context/context_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/resources_records.h"
#include "script/codecs/codecs_api.h"

namespace tavo::engine::helpers {

namespace {

inline constexpr vdk::guest::Entry<0x827CECE8, void(uint32_t node, uint32_t flag)> kRelightNode;
inline constexpr vdk::guest::Entry<0x827CEB10, void(uint32_t node, uint32_t flag)>
    kRefillMeshLights;
inline constexpr vdk::guest::Entry<0x827CE9D0, void(uint32_t node, uint32_t flag)>
    kToneLimitMeshLights;
inline constexpr vdk::guest::Entry<0x827CEEA0, void(uint32_t node)> kWalkMeshNodesNoEffect;
inline constexpr vdk::guest::Entry<0x827CEF20, void(uint32_t node)> kWalkMeshNodesNoEffectEntry;
inline constexpr vdk::guest::Entry<0x827CEE30, void(uint32_t node)> kVisitMeshNodeNoEffect;

inline constexpr uint32_t kLightGroupKind = 4;
// A mesh node is known by either of these bits, while a light group must match its kind value
// exactly.
inline constexpr uint32_t kMeshKindBits = 0x20 | 0x40;

using scene::NodePtr;
using WalkStep = scene::RecursiveWalkStep;
using MeshLevel = render::resources::MeshRecord;

bool IsMeshNode(NodePtr node) {
  return (node->owner_kind & kMeshKindBits) != 0;
}

// A mesh node's level table, or a null pointer when its mesh, table or level array is missing.
vdk::GuestPtr<render::context::KeyedTable> LevelTable(vdk::GuestPtr<MeshNodePayload> payload) {
  // The payload's mesh field leads to a word that holds the table's address, so there are two
  // links to follow and both are checked.
  if (!payload || payload->mesh == 0) return {};
  const vdk::GuestPtr<render::context::KeyedTable> table(
      vdk::guest::At<vdk::be_u32>(payload->mesh));
  if (!table || table->values == 0) return {};
  return table;
}

// The level is not checked here, so callers must keep it below the table's count.
uint32_t LevelMesh(vdk::GuestPtr<render::context::KeyedTable> table, int16_t level) {
  return vdk::GuestPtr<vdk::be_u32>(table->values)[level];
}

// The levels the walk may fill: those of both the table and the set.
int16_t LevelsOf(vdk::GuestPtr<render::context::KeyedTable> table, uint32_t set) {
  // A set built earlier may not match the table's present count. With 4 levels in the table and 3
  // in the set, only levels 0 to 2 are processed.
  const auto in_table = static_cast<int16_t>(table->count.get());
  const auto in_set = static_cast<int16_t>(vdk::GuestPtr<VertexLightSet>(set)->level_count.get());
  return in_table < in_set ? in_table : in_set;
}

// A level's vertex count as far as the work buffer holds it.
uint32_t WorkCount(uint32_t set, int16_t level) {
  // Both passes take their count from here, so neither reads or writes the work buffer past its
  // capacity.
  const uint32_t c = GetTableEntryShort(set, level);
  return c < kVertexWorkCapacity ? c : kVertexWorkCapacity;
}

uint32_t BuildLightSet(vdk::GuestPtr<render::context::KeyedTable> table) {
  const auto n = static_cast<int16_t>(table->count.get());
  const uint32_t set = CreateVertexLightSet(n);
  // The result can be zero, or a set without level storage. In the second case there is nowhere to
  // hang the arrays, so the set is returned as it is.
  if (set == 0 || vdk::GuestPtr<VertexLightSet>(set)->levels == 0) return set;
  for (int16_t d = 0; d < n; d = static_cast<int16_t>(d + 1)) {
    const uint32_t mesh = LevelMesh(table, d);
    // A level without a mesh is still given a count of zero, so level numbers in the set stay
    // equal to those in the table.
    const int16_t count = mesh != 0 ? vdk::GuestPtr<MeshLevel>(mesh)->vertex_count.get() : 0;
    AllocLevelColourArray(set, d, count);
    AllocLevelIntensityArray(set, d, count);
  }
  return set;
}

// count words from address, each the value.
void FillWords(uint32_t address, uint32_t count, uint32_t value) {
  // When the whole range lies in one host view, the value is swapped once to the guest's
  // big-endian order and copied directly. The size is computed in 64 bits so that a large count
  // cannot wrap.
  if (InOneView(address, 4 * uint64_t{count})) {
    const uint32_t swapped = __builtin_bswap32(value);
    uint8_t* to = vdk::guest::HostOf(address);
    for (uint32_t i = 0; i < count; ++i)
      std::memcpy(to + 4 * i, &swapped, 4);
    return;
  }
  // A range that is not in one view is written word by word, with each address translated on its
  // own.
  for (uint32_t i = 0; i < count; ++i)
    vdk::guest::At<vdk::be_u32>(address + 4 * i) = value;
}

void SaveOriginalLights(vdk::GuestPtr<MeshNodePayload> payload) {
  script::codecs::kSaveEntryTableCopy(payload.As<script::codecs::TableOwner>(), 0);
}

}  // namespace

// These are declared ahead because RelightSceneTree and RelightNode call each other, and
// RelightNode also starts the two mesh passes.
void RefillMeshLights(uint32_t node, uint32_t flag);
void ToneLimitMeshLights(uint32_t node, uint32_t flag);
void RelightNode(uint32_t node, uint32_t flag);

void RelightSceneTree(uint32_t node, uint32_t flag) {
  vdk::guest::Enter(kRelightSceneTree);
  WalkStep step("RelightSceneTree", node);
  // This test comes before the push, so leaving here needs no matching pop.
  if (!step.entered()) return;
  // The push can fail, and popping regardless would remove a transform that belongs to a caller.
  const bool pushed = scene::kPushTransformStack() != 0;
  // RelightNode sends the children of ordinary nodes back through this function, so the stamp and
  // the light slot bytes are renewed for each such child and not just once at the root.
  scene::kAdvanceTransformStamp();
  render::context::kFillLightSlotBytes(1);
  RelightNode(node, flag);
  if (pushed) scene::kPopTransformStack();
}
VDK_GUEST_FUNCTION(kRelightSceneTree, RelightSceneTree);

void RelightNode(uint32_t node_address, uint32_t flag) {
  vdk::guest::Enter(kRelightNode);
  const NodePtr node(node_address);
  if (!node) return;
  WalkStep step("RelightNode", node_address);
  if (!step.entered()) return;
  const bool pushed = scene::kPushNodeTransform(node) != 0;
  if (node->owner_kind == kLightGroupKind) {
    // Clearing first keeps the lights of a group visited earlier from reaching this group's
    // meshes. A group without a payload leaves the list empty, and its children are still
    // refilled.
    render::context::kClearActiveLights();
    const vdk::GuestPtr<LightGroupPayload> group(node->owner);
    if (group) {
      const int16_t count = group->light_count;
      vdk::GuestPtr<LightCell> cell(group->first_cell);
      // The walk ends at the stored count or at the first missing link, whichever comes first, so
      // a list shorter than its count does no harm.
      for (int16_t i = 0; i < count && cell; ++i, cell = vdk::GuestPtr<LightCell>(cell->next)) {
        const uint32_t light = cell->light;
        // Only lights whose lowest flag bit is set become active.
        if ((render::context::kGetLightFlagByte(light) & 1) != 0)
          render::context::kPushActiveLight(0, light);
      }
    }
    // The order matters: the refill builds the light set and writes the colours that tone limiting
    // then reads. The second pass is always given 1, whatever flag the walk was started with.
    WalkStep::ForEachChild(node, [flag](uint32_t child) {
      RefillMeshLights(child, flag);
      ToneLimitMeshLights(child, 1);
    });
  } else {
    // Outside a light group nothing is relit; the walk goes on looking for groups further down.
    WalkStep::ForEachChild(node, [flag](uint32_t child) { RelightSceneTree(child, flag); });
  }
  if (pushed) scene::kPopTransformStack();
}
VDK_GUEST_FUNCTION(kRelightNode, RelightNode);

// Works with the lights that RelightNode has made active. It does not look for light groups
// itself, so one nested below a group is walked like any other node and its own lights are not
// activated.
void RefillMeshLights(uint32_t node_address, uint32_t flag) {
  vdk::guest::Enter(kRefillMeshLights);
  const NodePtr node(node_address);
  if (!node) return;
  WalkStep step("RefillMeshLights", node_address);
  if (!step.entered()) return;
  const bool pushed = scene::kPushNodeTransform(node) != 0;
  if (IsMeshNode(node)) {
    const vdk::GuestPtr<MeshNodePayload> payload(node->owner);
    const auto table = LevelTable(payload);
    if (table) {
      // The set is built on first use and kept in the payload. If the build fails the field stays
      // zero, no level is filled, and the next relight tries again.
      if (payload->light_set == 0) payload->light_set = BuildLightSet(table);
      const uint32_t set = payload->light_set;
      const int16_t levels = set != 0 ? LevelsOf(table, set) : 0;
      // FillWords stores integers, so the float is taken here as its bit pattern.
      const uint32_t start = image::kHalf.As<vdk::be_u32>()->get();
      for (int16_t d = 0; d < levels; d = static_cast<int16_t>(d + 1)) {
        const uint32_t mesh = LevelMesh(table, d);
        // The work buffer is shared by all levels and meshes, so this level's result must be
        // packed before the next call overwrites it.
        render::passes::kComputeMeshLevelLighting(mesh, kVertexWorkBuffer, flag);
        const uint32_t c = WorkCount(set, d);
        const uint32_t intensities = GetTableEntryWord(set, d);
        const uint32_t colours = GetLevelColourArray(set, d);
        if (intensities != 0) FillWords(intensities, c, start);
        // A level may lack either array, so each one is filled only if it exists.
        if (colours != 0) PackVertexColours(colours, kVertexWorkBuffer, c);
        render::passes::kRefreshMeshLevelColours(mesh);
      }
      SaveOriginalLights(payload);
    }
  }
  // Children are visited whether or not this node holds a mesh, while its transform is still on
  // the stack.
  WalkStep::ForEachChild(node, [flag](uint32_t child) { RefillMeshLights(child, flag); });
  if (pushed) scene::kPopTransformStack();
}
VDK_GUEST_FUNCTION(kRefillMeshLights, RefillMeshLights);

// Unlike the refill, this pass pushes no transform, because it works only on colours already
// stored.
void ToneLimitMeshLights(uint32_t node_address, uint32_t flag) {
  vdk::guest::Enter(kToneLimitMeshLights);
  const NodePtr node(node_address);
  if (!node) return;
  WalkStep step("ToneLimitMeshLights", node_address);
  if (!step.entered()) return;
  if (IsMeshNode(node)) {
    const vdk::GuestPtr<MeshNodePayload> payload(node->owner);
    const auto table = LevelTable(payload);
    // The refill before it on the same subtree built the set; without one there is nothing.
    if (table && payload->light_set != 0) {
      const uint32_t set = payload->light_set;
      const int16_t levels = LevelsOf(table, set);
      for (int16_t d = 0; d < levels; d = static_cast<int16_t>(d + 1)) {
        const uint32_t mesh = LevelMesh(table, d);
        const uint32_t c = WorkCount(set, d);
        const uint32_t colours = GetLevelColourArray(set, d);
        const uint32_t intensities = GetTableEntryWord(set, d);
        if (colours == 0) continue;
        // Limiting needs the flag, a mesh with a nonzero limit, and an intensity array to work
        // with.
        if (flag != 0 && mesh != 0 && vdk::GuestPtr<MeshLevel>(mesh)->tone_limit != 0 &&
            intensities != 0) {
          // Stored colours are packed, so they are unpacked into the work buffer, limited there
          // together with the intensities, and packed back below.
          UnpackVertexColours(kVertexWorkBuffer, colours, c);
          ToneLimitVertexColours(kVertexWorkBuffer, intensities, static_cast<int16_t>(c));
        }
        PackVertexColours(colours, kVertexWorkBuffer, c);
      }
      SaveOriginalLights(payload);
    }
  }
  WalkStep::ForEachChild(node, [flag](uint32_t child) { ToneLimitMeshLights(child, flag); });
}
VDK_GUEST_FUNCTION(kToneLimitMeshLights, ToneLimitMeshLights);

// Visits the subtree in the same bounded way as the other passes but changes nothing at any node.
void VisitMeshNodeNoEffect(uint32_t node_address) {
  vdk::guest::Enter(kVisitMeshNodeNoEffect);
  const NodePtr node(node_address);
  if (!node) return;
  WalkStep step("VisitMeshNodeNoEffect", node_address);
  if (!step.entered()) return;
  WalkStep::ForEachChild(node, [](uint32_t child) { VisitMeshNodeNoEffect(child); });
}
VDK_GUEST_FUNCTION(kVisitMeshNodeNoEffect, VisitMeshNodeNoEffect);

void WalkMeshNodesNoEffectEntry(uint32_t node);

void WalkMeshNodesNoEffect(uint32_t node_address) {
  vdk::guest::Enter(kWalkMeshNodesNoEffect);
  const NodePtr node(node_address);
  if (!node) return;
  WalkStep step("WalkMeshNodesNoEffect", node_address);
  if (!step.entered()) return;
  // This mirrors the branching of RelightNode: below a light group the plain visitor takes over,
  // and elsewhere the search for groups goes on.
  if (node->owner_kind == kLightGroupKind) {
    WalkStep::ForEachChild(node, [](uint32_t child) { VisitMeshNodeNoEffect(child); });
  } else {
    WalkStep::ForEachChild(node, [](uint32_t child) { WalkMeshNodesNoEffectEntry(child); });
  }
}
VDK_GUEST_FUNCTION(kWalkMeshNodesNoEffect, WalkMeshNodesNoEffect);

// Adds nothing but its own guest entry. The recursion passes through it at every level outside a
// light group.
void WalkMeshNodesNoEffectEntry(uint32_t node) {
  vdk::guest::Enter(kWalkMeshNodesNoEffectEntry);
  WalkMeshNodesNoEffect(node);
}
VDK_GUEST_FUNCTION(kWalkMeshNodesNoEffectEntry, WalkMeshNodesNoEffectEntry);

}  // namespace tavo::engine::helpers
