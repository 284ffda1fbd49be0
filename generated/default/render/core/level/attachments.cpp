// Kind-keyed attachment lists of the GPU resources and the passes that visit every kind-1
// attachment of the models reachable from the scene or from a model list. Every walk is bounded
// and every link is followed only to a record whole in committed memory: the lists come from
// level data.
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>

#include "engine/scene/scene_records.h"
#include "render/core/core_api.h"
#include "render/core/level/level_records.h"

namespace tavo::render::core {

namespace {

using vdk::guest::At;

// The most items a sibling chain or a list walk visits: level data may link them in a loop.
constexpr uint32_t kMaxChainItems = 0x10000;

// The name prefix of the child the scene pass visits first.
constexpr char kFirstChildPrefix[] = "world_";
constexpr size_t kFirstChildPrefixLength = 6;
static_assert(sizeof(kFirstChildPrefix) == kFirstChildPrefixLength + 1);

// The materials subsystem's two acceptance tests of an attachment (a kind-13 attachment with its
// enable word; a test by the node's model) read console-image words nothing places (README, "Not
// built yet"): every kind-1 attachment of an enabled part is accepted.
bool AcceptsAttachment(uint32_t /*node*/, uint32_t /*resource*/, uint32_t /*entry*/) {
  return true;
}

// The binding's build (the attachment's data built with the node as draw context, the parameter
// blocks bound, the materials subsystem's completion) is described nowhere: nothing is bound.
uint8_t BuildAttachmentBinding(uint32_t /*slot*/, uint32_t /*node*/, uint32_t /*resource*/,
                               uint32_t /*entry*/) {
  return 0;
}

// The keep test of the level-data loader and the release of the materials subsystem are
// described nowhere either: bindings are kept (none is ever made, above).
bool KeepsAttachmentBinding(uint32_t /*resource*/) {
  return true;
}
void FreeAttachmentBinding(uint32_t /*slot*/, uint32_t /*node*/, uint32_t /*resource*/,
                           uint32_t /*entry*/) {}

using vdk::guest::Holds;
using vdk::guest::HoldsBytes;

// The word a cell holds; 0 for a cell that is no word of memory.
uint32_t CellWord(uint32_t cell) {
  return Holds<vdk::be_u32>(cell) ? static_cast<uint32_t>(At<vdk::be_u32>(cell)) : 0u;
}

// The resource of a part when the part is enabled (no skip flags, every link set), else 0.
uint32_t EnabledPartResource(const ModelPart& part) {
  if (part.skip != 0) return 0;
  const uint32_t mesh = CellWord(part.mesh_cell);
  if (!Holds<PartMesh>(mesh)) return 0;
  const PartMesh& m = At<PartMesh>(mesh);
  if (m.skip != 0) return 0;
  return CellWord(m.resource_cell);
}

// The render object of a scene node: the word its second word points to (0 when none).
uint32_t NodeRenderObject(uint32_t node) {
  if (!Holds<engine::scene::SceneNode>(node)) return 0;
  return CellWord(At<engine::scene::SceneNode>(node).owner);
}

bool NameHasFirstChildPrefix(uint32_t render_object) {
  if (!Holds<RenderObject>(render_object)) return false;
  const uint32_t name = At<RenderObject>(render_object).name;
  if (!HoldsBytes(name, kFirstChildPrefixLength)) return false;
  return vdk::guest::ReadString(name, kFirstChildPrefixLength) == kFirstChildPrefix;
}

uint32_t PartAttachments(uint32_t node, uint32_t render_object, AttachmentCallback callback) {
  return render_object == 0 ? 0 : ForEachPartAttachment(node, render_object, callback);
}

}  // namespace

uint32_t FindAttachmentOfKind(int16_t kind, uint32_t resource) {
  vdk::guest::Enter<"FindAttachmentOfKind">();
  const RenderResource& r = At<RenderResource>(resource);
  const int16_t count = r.attachment_count;
  for (int16_t i = 0; i < count; ++i) {
    if (At<vdk::be_s16>(r.kinds + 2u * static_cast<uint32_t>(i)) == kind)
      return At<vdk::be_u32>(r.entries + 4u * static_cast<uint32_t>(i));
  }
  return 0;
}

uint32_t GetAttachmentOfKind13(uint32_t resource) {
  vdk::guest::Enter<"GetAttachmentOfKind13">();
  return FindAttachmentOfKind(kAttachmentKindSwitch, resource);
}

uint32_t GetAttachmentOfKind1(uint32_t resource) {
  vdk::guest::Enter<"GetAttachmentOfKind1">();
  return FindAttachmentOfKind(kAttachmentKindMaterial, resource);
}

uint32_t FindEntryByKey16(int16_t key, uint32_t table) {
  vdk::guest::Enter<"FindEntryByKey16">();
  const Key16Table& t = At<Key16Table>(table);
  const int16_t count = t.count;
  for (int16_t i = 0; i < count; ++i) {
    const uint32_t entry = t.entries + sizeof(Key16Entry) * static_cast<uint32_t>(i);
    if (At<Key16Entry>(entry).key == key) return entry;
  }
  return 0;
}

uint32_t GetFirstPartResource(uint32_t handle) {
  vdk::guest::Enter<"GetFirstPartResource">();
  if (At<vdk::be_u32>(handle) != 2) return 0;
  const uint32_t object = At<vdk::be_u32>(handle + 4);
  const uint32_t render_object = At<vdk::be_u32>(object);
  const uint32_t model = At<RenderObject>(render_object).model;
  if (model == 0) return 0;
  const RenderModel& m = At<RenderModel>(model);
  if (m.parts == 0) return 0;
  const uint32_t count = m.part_count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t resource = EnabledPartResource(At<ModelPart>(m.parts + sizeof(ModelPart) * i));
    if (resource != 0) return resource;
  }
  return 0;
}

uint32_t ForEachPartAttachment(uint32_t node, uint32_t render_object, AttachmentCallback callback) {
  vdk::guest::Enter<"ForEachPartAttachment">();
  uint32_t handled = 0;
  if (!Holds<RenderObject>(render_object)) return 0;
  const uint32_t model = At<RenderObject>(render_object).model;
  if (!Holds<RenderModel>(model)) return 0;
  const RenderModel& m = At<RenderModel>(model);
  const uint32_t parts = m.parts;
  const uint32_t part_count = m.part_count;
  if (part_count == 0 || !Holds<ModelPart>(parts, part_count)) return 0;
  for (uint32_t p = 0; p < part_count; ++p) {
    const uint32_t resource = EnabledPartResource(At<ModelPart>(parts + sizeof(ModelPart) * p));
    if (!Holds<RenderResource>(resource)) continue;
    const RenderResource& r = At<RenderResource>(resource);
    const int16_t count = r.attachment_count;
    if (count <= 0 || !Holds<vdk::be_s16>(r.kinds, static_cast<uint64_t>(count)) ||
        !Holds<vdk::be_u32>(r.entries, static_cast<uint64_t>(count)))
      continue;
    for (int16_t j = 0; j < count; ++j) {
      if (At<vdk::be_s16>(r.kinds + 2u * static_cast<uint32_t>(j)) != kAttachmentKindMaterial)
        continue;
      const uint32_t entry = At<vdk::be_u32>(r.entries + 4u * static_cast<uint32_t>(j));
      // The callbacks read and write the attachment's binding word.
      if (!Holds<MaterialAttachment>(entry)) continue;
      if (!AcceptsAttachment(node, resource, entry)) continue;
      if (callback(entry + offsetof(MaterialAttachment, binding), node, resource, entry) != 0)
        handled += 1;
    }
  }
  return handled;
}

uint32_t ForEachChildAttachment(uint32_t node, AttachmentCallback callback) {
  vdk::guest::Enter<"ForEachChildAttachment">();
  using engine::scene::SceneNode;
  uint32_t total = 0;
  if (!Holds<SceneNode>(node)) return 0;
  const uint32_t first = At<SceneNode>(node).first_child.get().address();
  uint32_t steps = 0;
  for (uint32_t child = first; Holds<SceneNode>(child) && steps < kMaxChainItems;
       child = At<SceneNode>(child).next_sibling.get().address(), ++steps) {
    if (child == node) continue;
    const uint32_t render_object = NodeRenderObject(child);
    if (NameHasFirstChildPrefix(render_object)) {
      total = PartAttachments(child, render_object, callback);
      break;
    }
  }
  steps = 0;
  for (uint32_t child = first; Holds<SceneNode>(child) && steps < kMaxChainItems;
       child = At<SceneNode>(child).next_sibling.get().address(), ++steps) {
    total += PartAttachments(child, NodeRenderObject(child), callback);
  }
  return total;
}

uint32_t ForEachListedModelAttachment(uint32_t first_item, AttachmentCallback callback) {
  vdk::guest::Enter<"ForEachListedModelAttachment">();
  uint32_t total = 0;
  uint32_t steps = 0;
  for (uint32_t item = first_item; Holds<ModelListItem>(item) && steps < kMaxChainItems;
       item = At<ModelListItem>(item).next, ++steps) {
    const ModelListItem& it = At<ModelListItem>(item);
    if (it.id == -1) continue;
    total += PartAttachments(0, CellWord(it.object_cell), callback);
  }
  return total;
}

uint32_t ForEachListedNodeAttachment(uint32_t first_item, AttachmentCallback callback) {
  vdk::guest::Enter<"ForEachListedNodeAttachment">();
  uint32_t total = 0;
  uint32_t steps = 0;
  for (uint32_t item = first_item; Holds<NodeListItem>(item) && steps < kMaxChainItems;
       item = At<NodeListItem>(item).next, ++steps) {
    const uint32_t node = At<NodeListItem>(item).node;
    if (node == 0) continue;
    total += PartAttachments(node, NodeRenderObject(node), callback);
  }
  return total;
}

uint8_t CreateAttachmentBinding(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry) {
  vdk::guest::Enter<"CreateAttachmentBinding">();
  const uint32_t binding = At<vdk::be_u32>(slot);
  if (binding != 0) {
    // A binding word naming no binding in memory refreshes nothing.
    if (Holds<RenderBinding>(binding)) At<RenderBinding>(binding).resource = resource;
    return 0;
  }
  return BuildAttachmentBinding(slot, node, resource, entry) == 1 ? 1 : 0;
}

uint8_t ReleaseAttachmentBinding(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry) {
  vdk::guest::Enter<"ReleaseAttachmentBinding">();
  if (KeepsAttachmentBinding(resource)) return 0;
  if (At<vdk::be_u32>(slot) == 0) return 0;
  FreeAttachmentBinding(slot, node, resource, entry);
  return 1;
}

void BindSceneAttachments(uint32_t root_node) {
  vdk::guest::Enter<"BindSceneAttachments">();
  if (root_node != 0) ForEachChildAttachment(root_node, CreateAttachmentBinding);
}

void UnbindSceneAttachments(uint32_t root_node) {
  vdk::guest::Enter<"UnbindSceneAttachments">();
  if (root_node != 0) ForEachChildAttachment(root_node, ReleaseAttachmentBinding);
}

void BindListedAttachments(uint32_t first_item) {
  vdk::guest::Enter<"BindListedAttachments">();
  ForEachListedModelAttachment(first_item, CreateAttachmentBinding);
}

void UnbindListedAttachments(uint32_t first_item) {
  vdk::guest::Enter<"UnbindListedAttachments">();
  ForEachListedModelAttachment(first_item, ReleaseAttachmentBinding);
}

void BindNodeListAttachments(uint32_t first_item) {
  vdk::guest::Enter<"BindNodeListAttachments">();
  ForEachListedNodeAttachment(first_item, CreateAttachmentBinding);
}

}  // namespace tavo::render::core
