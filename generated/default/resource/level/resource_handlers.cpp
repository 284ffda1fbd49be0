// The resource handlers: the boot registers four, one for each kind of scene node that carries
// meshes (a mesh, a cell holding a mesh, a model, a cell holding a model); the level load runs the
// registered ones over the level's scene and lists every mesh they find, once each, as the
// renderer's level resource list. The scene is level data: the walk is bounded and reads a node,
// an owner, a model's level table and its meshes only where they lie whole in memory.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_drawing_records.h"
#include "engine/scene/scene_morph_records.h"
#include "engine/scene/scene_records.h"
#include "render/context/context_records.h"
#include "render/core/level/level_records.h"
#include "render/resources/resources_records.h"
#include "resource/level/level_api.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"

namespace tavo::resource::level {

namespace {

using engine::scene::SceneNode;

// Nodes visited at most: more than a level holds, so a looping tree ends.
constexpr uint32_t kMaxNodeWalk = 0x100000;
// Resources listed at most (the renderer walks no more than 0x7FFF).
constexpr uint32_t kMaxListedResources = 0x7FFF;

struct Registration {
  uint32_t owner_kinds;
  uint32_t handler;
};
constexpr Registration kRegistrations[kResourceHandlerSlots] = {
    {engine::scene::kOwnerMeshBits | engine::scene::kOwnerListedMesh, kResourceHandlerMesh},
    {engine::scene::kOwnerMeshList, kResourceHandlerMeshCell},
    {engine::scene::kOwnerModel | engine::scene::kOwnerListedModel, kResourceHandlerModel},
    {engine::scene::kOwnerMorphInstance | engine::scene::kOwnerAltMorphInstance,
     kResourceHandlerModelCell},
};

uint32_t Load32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The word at address, 0 when it does not lie in memory.
uint32_t WordAt(uint32_t address) {
  return address != 0 && Followable(address, 4) ? Load32(address) : 0;
}

class ResourceList {
 public:
  // Adds the mesh once; a mesh that is not whole in memory is not listed.
  void Add(uint32_t mesh) {
    if (mesh == 0 || !Followable(mesh, sizeof(render::resources::MeshRecord))) return;
    if (meshes_.size() >= kMaxListedResources || !listed_.insert(mesh).second) return;
    meshes_.push_back(mesh);
  }
  // The meshes of a model's level table (values taken directly; an indirect table's values name
  // the words that hold them).
  void AddModel(uint32_t model) {
    const uint32_t table = WordAt(model);
    if (table == 0 || !Followable(table, sizeof(render::context::KeyedTable))) return;
    const render::context::KeyedTable& t = vdk::guest::At<render::context::KeyedTable>(table);
    const uint32_t count = t.count;
    const uint32_t values = t.values;
    if (values == 0 || !Followable(values, 4 * count)) return;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t value = Load32(values + 4 * i);
      Add(t.indirect != 0 ? WordAt(value) : value);
    }
  }
  const std::vector<uint32_t>& meshes() const { return meshes_; }

 private:
  std::vector<uint32_t> meshes_;
  std::unordered_set<uint32_t> listed_;
};

void RunHandler(uint32_t handler, uint32_t owner, ResourceList& list) {
  switch (handler) {
    case kResourceHandlerMesh:
      list.Add(owner);
      break;
    case kResourceHandlerMeshCell:
      list.Add(WordAt(owner));
      break;
    case kResourceHandlerModel:
      list.AddModel(owner);
      break;
    case kResourceHandlerModelCell:
      list.AddModel(WordAt(owner));
      break;
    default:
      break;
  }
}

// Every node of the tree under root (root included), depth first, children in sibling order; a
// node met again (a link that loops) is not walked twice.
template <typename Visit>
void WalkScene(uint32_t root, Visit visit) {
  std::vector<uint32_t> pending{root};
  std::unordered_set<uint32_t> seen;
  while (!pending.empty() && seen.size() < kMaxNodeWalk) {
    const uint32_t node = pending.back();
    pending.pop_back();
    if (node == 0 || !seen.insert(node).second || !Followable(node, sizeof(SceneNode))) continue;
    const SceneNode& n = vdk::guest::At<SceneNode>(node);
    visit(n);
    if (const uint32_t sibling = n.next_sibling.get().address(); sibling != 0 && node != root)
      pending.push_back(sibling);
    if (const uint32_t child = n.first_child.get().address(); child != 0) pending.push_back(child);
  }
}

// Frees a list block the previous level's listing allocated (in memory phase 0, as allocated).
void FreeListBlock(uint32_t field) {
  if (Load32(field) == 0) return;
  engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(field), 1);
}

}  // namespace

void RegisterResourceHandlers() {
  vdk::guest::Enter(kRegisterResourceHandlers);
  ResourceHandlerTable& table = *kResourceHandlerTable;
  for (uint32_t i = 0; i < kResourceHandlerSlots; ++i) {
    table.entries[i].owner_kinds = kRegistrations[i].owner_kinds;
    table.entries[i].handler = kRegistrations[i].handler;
  }
  table.count = kResourceHandlerSlots;
}
VDK_GUEST_FUNCTION(kRegisterResourceHandlers, RegisterResourceHandlers);

void ListLevelResources(uint32_t root) {
  vdk::guest::Enter<"ListLevelResources">();
  const ResourceHandlerTable& table = *kResourceHandlerTable;
  const uint32_t handlers =
      table.count < kResourceHandlerSlots ? uint32_t{table.count} : kResourceHandlerSlots;
  ResourceList list;
  WalkScene(root, [&](const SceneNode& node) {
    const uint32_t kind = node.owner_kind;
    for (uint32_t i = 0; i < handlers; ++i) {
      if ((kind & table.entries[i].owner_kinds) != 0)
        RunHandler(table.entries[i].handler, node.owner, list);
    }
  });

  render::core::LevelResourceWords& level = *render::core::kLevelResources;
  const uint32_t list_field =
      render::core::kLevelResources.address() + offsetof(render::core::LevelResourceWords, keys);
  const uint32_t data_field = render::core::kLevelResources.address() +
                              offsetof(render::core::LevelResourceWords, words);
  const uint32_t count = static_cast<uint32_t>(list.meshes().size());
  engine::game::kPushPhaseForResource(0);
  FreeListBlock(list_field);
  FreeListBlock(data_field);
  level.count = 0;
  if (count != 0) {
    level.keys = engine::memory::kEngineAlloc(4 * count, 1);
    level.words = engine::memory::kEngineAlloc(4 * count, 1);
    if (level.keys != 0 && level.words != 0) {
      for (uint32_t i = 0; i < count; ++i) {
        vdk::guest::At<vdk::be_u32>(level.keys + 4 * i) = list.meshes()[i];
        vdk::guest::At<vdk::be_u32>(level.words + 4 * i) = 0;  // no vertex colour table
      }
      level.count = count;
    }
  }
  engine::game::kPopMemoryPhase();
  level.bytes = 0;  // none is built in memory phase 2
  VDK_LOG_INFO(LevelLog(), "level resources: {} meshes listed by {} handlers", uint32_t{level.count},
               handlers);
}

}  // namespace tavo::resource::level
