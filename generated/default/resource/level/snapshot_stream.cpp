// The level snapshot's stream: a memory image of the level's state, replayed field by field into
// the engine's globals. Which fields are present depends on whether this load found a level file
// (P) and whether the previous level's file was present (Q). Several words are addresses into the
// snapshot block, the level file or the level's memory channels, used as they stand: the stream
// is walked once to check it (reads inside the file, counts inside their tables, its own addresses
// inside its block) and then once to apply it.
#include <cstddef>
#include <unordered_set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/saved_values_records.h"
#include "render/core/core_api.h"
#include "render/scene_driver/scene_driver_records.h"
#include "render/resources/resources_records.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"

namespace tavo::resource::level {

namespace {

using engine::scene::SceneNode;

inline constexpr uint64_t kUnbounded = UINT64_MAX;
inline constexpr uint32_t kTransformBytes = 84;
inline constexpr uint32_t kRecordTransform = 24;
// The engine state block's fields the snapshot restores.
inline constexpr uint32_t kLevelHeaderWord = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, view_parameter_records));
inline constexpr uint32_t kLevelObjectList =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, level_objects));
inline constexpr uint32_t kRecord210 =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, fixed_objects));
inline constexpr uint32_t kLevelInformation =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, player_records));
inline constexpr uint32_t kStateRecordBytes = 12;
inline constexpr uint32_t kWord60C =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, reference_node));
inline constexpr uint32_t kCurrentLevelIndex = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, current_level_index));
inline constexpr uint32_t kStateWords1B40[] = {
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, level_value_e)),
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, level_value_f)),
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, level_value_h))};
// A bound on the children of the root node a relinking walk visits, and on the nodes the link
// check after the replay visits.
inline constexpr uint32_t kMostRootChildren = 65536;
inline constexpr size_t kMostTreeNodes = 1u << 16;

void Store32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}

uint32_t Load32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// An allocation entry's record as the snapshot names it: every pass over the list reads it as a
// texture record, so a word naming no record whole in the game's memory names no record (0).
uint32_t ListedRecord(uint32_t word) {
  return Followable(word, sizeof(render::resources::TextureRecord)) ? word : 0;
}

// Steps 2 to 5: the level byte and the render allocation list from entry m on.
void ReplayAllocations(BlockStream& s, uint32_t level_channel) {
  const uint32_t byte_n = s.Word();
  const uint32_t m = s.Word();
  if (s.commit()) kLevelGlobals->byte_n = static_cast<uint8_t>(byte_n);
  if (m >= kRenderAllocationEntries) return;  // the list stays as it was
  for (uint32_t i = m; i < kRenderAllocationEntries; ++i) {
    const uint32_t word = s.Word();
    if (s.commit() && s.ok())
      kRenderAllocationResources[static_cast<int32_t>(i)] = ListedRecord(word);
  }
  for (uint32_t i = m; i < kRenderAllocationEntries; ++i) {
    const uint32_t word = s.Word();
    const uint32_t channel = word == 4 || word == 6 ? level_channel : word;
    if (s.commit() && s.ok()) kRenderAllocationChannels[static_cast<int32_t>(i)] = channel;
  }
}

// A motion link must at least hold its first word (the motion record's, which its readers test
// whole on their own).
inline constexpr uint32_t kMotionLinkBytes = 4;

// The object's motion link word naming no link in the game's memory is cut to 0: the object goes
// on without motion, which every reader of the word takes a 0 for. Leaving the whole object out
// for it would take a follower out of its view slot; without the camera object of slot 0 no
// object of the level is updated at all.
void CutMotionLinkOutsideMemory(uint32_t object) {
  using engine::objects::GameObject;
  if (!Followable(object, sizeof(GameObject))) return;
  vdk::be_u32& link = vdk::guest::At<GameObject>(object).motion_link;
  if (link != 0 && !Followable(link, kMotionLinkBytes)) link = 0;
}

// The object a node owns and the component records its words name, each of them whole in the
// game's memory; a component whose record is not known here must at least hold its first word.
bool ObjectRecordsFollowable(uint32_t object) {
  using engine::objects::GameObject;
  namespace objects = engine::objects;
  if (!Followable(object, sizeof(GameObject))) return false;
  const vdk::GuestPtr<GameObject> o(object);
  const struct {
    uint32_t word;
    uint32_t bytes;
  } components[] = {
      {o->animation, sizeof(objects::AnimationComponent)},
      {o->descriptor, sizeof(objects::DescriptorComponent)},
      {o->motion_link, kMotionLinkBytes},
      {o->script_slot, sizeof(objects::ScriptSlot)},
      {o->object_state, sizeof(objects::ObjectStateRecord)},
      {o->slot_record, sizeof(objects::SlotRecord)},
      {o->list_cursor, sizeof(objects::ListCursor)},
      {o->light, sizeof(objects::LightComponent)},
      {o->volume, sizeof(objects::VolumeComponent)},
      {o->sound_emitter, sizeof(objects::SoundEmitterComponent)},
      {o->sound_source, 4},
  };
  for (const auto& c : components) {
    if (c.word != 0 && !Followable(c.word, c.bytes)) return false;
  }
  return true;
}

// The cells of a volume's list, from its head along the next links for its count (at most
// kMostListCells), each whole in the game's memory as bytes bytes; a chain that ends sooner ends
// the check there.
inline constexpr uint32_t kMostListCells = 1u << 16;
bool ListCellsFollowable(const render::scene_driver::NodeList& list, uint32_t bytes) {
  uint32_t cell = list.head.get().address();
  const uint32_t count = list.count;
  for (uint32_t k = 0; k < count && k < kMostListCells && cell != 0; ++k) {
    if (!Followable(cell, bytes)) return false;
    cell = Load32(cell + static_cast<uint32_t>(offsetof(render::scene_driver::ListCell, next)));
  }
  return true;
}

// The volume a volume node owns and the records it names, each whole in the game's memory: the
// 416-byte record, the cells of its lists (the object and light lists' cells, which the volume's
// filing links and unlinks, as 16-byte list nodes, the others as the two words their readers
// take) and its seam links.
bool VolumeRecordsFollowable(uint32_t volume) {
  namespace volumes = render::scene_driver;
  if (!Followable(volume, sizeof(volumes::Volume))) return false;
  const volumes::Volume& v = *vdk::GuestPtr<volumes::Volume>(volume);
  if (!ListCellsFollowable(v.members, sizeof(volumes::VolumeListNode)) ||
      !ListCellsFollowable(v.secondary_members, sizeof(volumes::VolumeListNode)) ||
      !ListCellsFollowable(v.own_lights, sizeof(volumes::ListCell)) ||
      !ListCellsFollowable(v.neighbours, sizeof(volumes::ListCell)) ||
      !ListCellsFollowable(v.group, sizeof(volumes::ListCell))) {
    return false;
  }
  uint32_t link = v.seam_links.get().address();
  for (uint32_t k = 0; k < kMostListCells && link != 0; ++k) {
    if (!Followable(link, sizeof(volumes::SeamLink))) return false;
    const uint32_t next = vdk::GuestPtr<volumes::SeamLink>(link)->link_next.get().address();
    if (next == link) break;  // a link naming itself ends the chain
    link = next;
  }
  return true;
}

// The nodes the level's data holds are walked by their links and transforms everywhere after the
// load: from a root, every node reached through its first child or next sibling gets each link
// (children, siblings, parent) and transform word that names no record whole in the game's memory
// cut to 0, so no walk reads through it. A node owning an object whose record or a component
// record is not whole in the game's memory (a snapshot cut inside them) becomes a plain grouping
// node: the level's resets and steps, which write through every component, go on without that
// object. So does a volume node whose volume or a record the volume names is not whole: the
// volume walks take a volume node without a volume for one that holds nothing, where the level
// start's reset and the activation would write its state and list links past the block. An
// object's motion link word naming nothing is cut alone, and the object kept. Each node is seen
// once; at most kMostTreeNodes.
void CutLinksOutsideMemory(uint32_t root) {
  if (!Followable(root, sizeof(SceneNode))) return;
  constexpr size_t kNodeLinks[] = {offsetof(SceneNode, first_child), offsetof(SceneNode, last_child),
                                   offsetof(SceneNode, next_sibling),
                                   offsetof(SceneNode, prev_sibling), offsetof(SceneNode, parent)};
  constexpr size_t kTransformLinks[] = {offsetof(SceneNode, local), offsetof(SceneNode, global)};
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> pending{root};
  while (!pending.empty() && seen.size() < kMostTreeNodes) {
    const uint32_t node = pending.back();
    pending.pop_back();
    if (!seen.insert(node).second) continue;
    const auto cut = [node](size_t offset, uint32_t bytes) {
      const uint32_t word = Load32(node + static_cast<uint32_t>(offset));
      if (word != 0 && !Followable(word, bytes)) Store32(node + static_cast<uint32_t>(offset), 0);
    };
    for (const size_t link : kNodeLinks) cut(link, sizeof(SceneNode));
    for (const size_t link : kTransformLinks) cut(link, kTransformBytes);
    const vdk::GuestPtr<SceneNode> record(node);
    if (record->owner_kind == engine::scene::kOwnerGameObject)
      CutMotionLinkOutsideMemory(record->owner);
    const bool object_cut = record->owner_kind == engine::scene::kOwnerGameObject &&
                            !ObjectRecordsFollowable(record->owner);
    const bool volume_cut = record->owner_kind == engine::scene::kOwnerSector &&
                            record->owner != 0 && !VolumeRecordsFollowable(record->owner);
    if (object_cut || volume_cut) {
      record->owner_kind = engine::scene::kOwnerNone;
      record->owner = 0;
    }
    for (const uint32_t next :
         {record->first_child.get().address(), record->next_sibling.get().address()}) {
      if (next != 0) pending.push_back(next);
    }
  }
}

// The level-name search: the current level's index in the list of level names, when there.
void FindCurrentLevelIndex() {
  const uint32_t count = *kLevelNameCount;
  for (uint32_t i = 0; i < count && i < kLevelNameSlots; ++i) {
    if (vdk::crt::Strnicmp(engine::game::kCurrentLevelName, kLevelNameList + kLevelNameBytes * i,
                           kLevelNameBytes) == 0) {
      vdk::guest::At<vdk::be_u8>(kCurrentLevelIndex) = static_cast<uint8_t>(i);
      return;
    }
  }
}

// The object an entry names, and the record its word +4 leads to, when both are the game's.
bool EntryRecords(uint32_t object, uint32_t& record, uint32_t& transform) {
  if (!Followable(object, 76) || !Followable(Load32(object + 4), 16)) return false;
  record = Load32(object + 4);
  transform = Load32(record) + kRecordTransform;
  return Followable(transform, kTransformBytes);
}

void ApplyEntry(const SavedTransformEntry& entry) {
  uint32_t record = 0;
  uint32_t transform = 0;
  if (!EntryRecords(entry.object, record, transform)) return;
  vdk::crt::Memmove(transform, vdk::guest::AddressOf(&entry.transform[0]), kTransformBytes);
  const uint32_t object = entry.object;
  Store32(object + 48, entry.word_48);
  vdk::guest::At<vdk::be_f32>(object + 72) = static_cast<float>(uint32_t{entry.float_72});
  if (Load32(object) == 2 && Followable(Load32(record) + 346, 1)) {
    vdk::guest::At<vdk::be_u8>(Load32(record) + 346) = entry.float_72;
  }
}

// True when a link the move writes through is 0 or a node in the game's memory.
bool LinkFollowable(vdk::GuestPtr<SceneNode> link) {
  return link.address() == 0 || Followable(link.address(), sizeof(SceneNode));
}

// True when moving node under parent writes only into nodes of the game's memory: the node's
// siblings and parent, and the parent's last child.
bool MoveFollowable(vdk::GuestPtr<SceneNode> parent, vdk::GuestPtr<SceneNode> node) {
  return LinkFollowable(node->next_sibling) && LinkFollowable(node->prev_sibling) &&
         LinkFollowable(node->parent) && LinkFollowable(parent->last_child);
}

// Moves the object handles among the root node's children under the incoming root; a handle
// whose links lead outside the game's memory stays where it is.
void RelinkRootChildren() {
  kRelinkedNodes->count = 0;
  const uint32_t root = vdk::GuestPtr<SceneNode>(*engine::game::kLevelSceneRoot).address();
  const uint32_t incoming = kLevelGlobals->incoming_root_node;
  if (!Followable(root, sizeof(SceneNode)) || !Followable(incoming, sizeof(SceneNode))) return;
  vdk::GuestPtr<SceneNode> child = vdk::GuestPtr<SceneNode>(root)->first_child;
  for (uint32_t visited = 0; child.address() != 0 && visited < kMostRootChildren; ++visited) {
    if (!Followable(child.address(), sizeof(SceneNode))) return;
    const vdk::GuestPtr<SceneNode> next = engine::scene::kGetNextSiblingNode(child);
    if (child->owner_kind == 2 && MoveFollowable(vdk::GuestPtr<SceneNode>(incoming), child)) {
      const uint32_t n = kRelinkedNodes->count;
      if (n < kRelinkedNodeSlots) {
        kRelinkedNodes->nodes[n] = child.address();
        kRelinkedNodes->count = n + 1;
      }
      AppendChildNode(vdk::GuestPtr<SceneNode>(incoming), child);
    }
    child = next;
  }
}

void ApplySavedTransforms(bool p, bool q) {
  const uint32_t count = *kSavedTransformCount;
  if (p && !q) {
    RelinkRootChildren();
    *engine::game::kLevelSceneRoot = vdk::GuestPtr<SceneNode>(kLevelGlobals->incoming_root_node);
  }
  for (uint32_t i = 0; i < count && i < kSavedTransformSlots; ++i) {
    const SavedTransformEntry& entry = kSavedTransformTable[static_cast<int32_t>(i)];
    if (!(p && q)) {
      ApplyEntry(entry);
      continue;
    }
    // The previous level stays: only a transform its object does not hold yet is put back.
    uint32_t record = 0;
    uint32_t transform = 0;
    if (!EntryRecords(entry.object, record, transform)) continue;
    const uint32_t holder = Load32(record + 12);
    if (holder != 0 && Followable(holder + 9, 1) && vdk::guest::At<vdk::be_u8>(holder + 9) == 0) {
      vdk::crt::Memmove(transform, vdk::guest::AddressOf(&entry.transform[0]), kTransformBytes);
    }
    // Whether put back or not, the transform the object holds now goes to the saved values.
    engine::objects::kSaveAnimationPlacement(engine::objects::kinds::AnimationRef(Load32(record)));
  }
}

// The tables of the level's sectors (1 to 4) from address: their elements, then a word for each
// element in use (word +8 not 0), all inside the block.
bool SectorTablesFit(const BlockStream& s, uint32_t address) {
  constexpr uint32_t kLevelSectors = 4;
  constexpr uint64_t kElementsBytes = uint64_t{kLevelSectors} * kSectorEntrySize;
  if (!s.Holds(address, kElementsBytes)) return false;
  uint64_t words = 0;
  for (uint32_t j = 0; j < kLevelSectors * kSectorElements; ++j) {
    if (Load32(address + kSectorElementSize * j + 8) != 0) ++words;
  }
  return s.Holds(address, kElementsBytes + 4 * words);
}

// Steps 6 to 30 after the allocation list.
bool ReplayStream(BlockStream& s, const SnapshotLoad& load, Verdict& v) {
  const bool p = load.level_file_present;
  const bool q = load.previous_level_file_present;
  const bool commit = s.commit();
  LevelGlobals& g = *kLevelGlobals;
  if (!p) {
    const uint32_t render_word = s.Word();
    const uint32_t context_word = s.Word();
    if (commit && s.ok()) {
      g.render_level_word = render_word;
      StoreRenderContextLevelWord(context_word);
    }
  }
  if (commit) render::core::kRendererStubB(g.render_level_word);
  uint32_t w[5];
  for (uint32_t& word : w) word = s.Word();
  const uint32_t word_e = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends before its level words");
  if (commit) {
    if (!q) {
      if (!p) {
        g.root_word_b = w[0];
        *engine::game::kLevelSceneRoot = vdk::GuestPtr<SceneNode>(w[1]);
        g.root_word_c = w[3];
      }
      g.active_word_d = w[4];
    } else {
      g.pending_word_d = w[4];
    }
    g.word_e = word_e;
  }
  s.Elements(192, 1, kLevelRecord192, kLevelRecord192Bytes);
  s.Elements(195, 1, engine::objects::kLevelListBlock.address(), kUnbounded);
  const uint32_t f = s.Word(), gw = s.Word(), h = s.Word(), i = s.Word();
  if (commit && s.ok()) {
    g.word_f = f;
    g.word_g = gw;
    g.word_h = h;
    g.word_i = i;
  }
  if (!p) {
    const uint32_t header = s.Word();
    if (commit && s.ok()) Store32(kLevelHeaderWord, header);
  }
  s.Elements(208, 1, 0, 0);
  s.Elements(80, 1, kLevelObjectList, kStateRecordBytes);
  s.Elements(210, 1, kRecord210, kStateRecordBytes);
  if (!p) s.Elements(212, 1, kLevelInformation, kStateRecordBytes);
  const uint32_t word_60c = s.Word();
  uint32_t state[4];
  for (uint32_t& word : state) word = s.Word();
  const uint8_t level_index = s.Byte();
  const uint8_t byte_j = s.Byte();
  s.Skip(2);
  uint32_t words[8];
  for (uint32_t& word : words) word = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends inside its level records");
  if (commit) {
    if (!q) Store32(kWord60C, word_60c);
    for (size_t k = 0; k < std::size(kStateWords1B40); ++k) Store32(kStateWords1B40[k], state[k]);
    Store32(kPendingStateWord, state[3]);
    vdk::guest::At<vdk::be_u8>(kCurrentLevelIndex) = level_index;
    FindCurrentLevelIndex();
    g.byte_j = byte_j;
    g.word_k = words[0];
    g.word_l = words[1];
    g.word_h = words[2];
    g.word_i = words[3];
    g.sound_id = words[4];
    g.sound_count_a = words[5];
    g.sound_count_b = words[6];
    g.sound_offsets = words[7];
  }
  s.Elements(218, 1, engine::transform::kSavedValueRegistry.address(),
             sizeof(engine::transform::SavedValueRegistry));
  if (!p) {
    uint32_t t[4];
    for (uint32_t& word : t) word = s.Word();
    if (commit && s.ok()) {
      kLevelTableBlock->word_04 = t[0];
      kLevelTableBlock->word_00 = t[1];
      kLevelTableBlock->word_08 = t[2];
      kLevelTableBlock->word_18 = t[3];
    }
  }
  const uint32_t n = s.Word();
  const uint32_t object_array = s.Word();
  const uint32_t word_m = s.Word();
  const uint32_t m = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends before its saved transforms");
  // Checked once the last address has said where the file was made for.
  const bool objects_outside = n != 0 && !s.Holds(object_array, uint64_t{4} * n);
  if (m > kSavedTransformSlots) return Refuse(s, v, "more saved transforms than the table holds");
  if (StreamTypeSize(226) != kTransformBytes) return Refuse(s, v, "a transform record is not 84 bytes");
  if (!s.Holds(s.cursor(), uint64_t{sizeof(SavedTransformEntry)} * m + 4)) {
    return Refuse(s, v, "the saved transforms pass the file's end");
  }
  if (commit) {
    kLevelTableBlock->object_count = n;
    kLevelTableBlock->objects = object_array;
    g.word_m = word_m;
    *kSavedTransformCount = m;
  }
  for (uint32_t k = 0; k < m; ++k) {
    const uint32_t entry = (kSavedTransformTable + static_cast<int32_t>(k)).address();
    const uint32_t object = s.Word();
    if (commit) Store32(entry, object);
    s.Elements(226, 1, commit ? entry + 4 : 0, kTransformBytes);
    const uint32_t word_48 = s.Word();
    const uint8_t byte_92 = s.Byte();
    s.Skip(3);
    if (commit) {
      Store32(entry + 88, word_48);
      vdk::guest::At<vdk::be_u8>(entry + 92) = byte_92;
    }
  }
  if (commit) ApplySavedTransforms(p, q);
  const uint32_t sectors = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends before its sector tables");
  // Made for its place, the address points just past itself.
  v.implied_base = s.begin() + (sectors - s.cursor());
  v.last_address = sectors;
  if (!s.Holds(sectors, 0)) return Refuse(s, v, "the sector tables' address lies outside the block");
  if (!SectorTablesFit(s, sectors)) return Refuse(s, v, "the sector tables pass the file's end");
  if (objects_outside) return Refuse(s, v, "the level's object array lies outside the block");
  return true;
}

bool Replay(BlockStream& s, const SnapshotLoad& load, Verdict& v) {
  s.Elements(111, 260, 0, 0);
  ReplayAllocations(s, load.alt_channel_mode == 1 ? 6 : 4);
  if (!s.ok()) return Refuse(s, v, "the file ends inside its allocation list");
  return ReplayStream(s, load, v);
}

}  // namespace

bool SnapshotFits(const SnapshotLoad& load) {
  const uint32_t start = load.block + kSnapshotStreamStart;
  Verdict v;
  BlockStream check(load.block, load.end, start, false);
  if (load.end >= start && Replay(check, load, v)) return true;
  ReportRefusal("level snapshot", 1, load.block, check, v);
  return false;
}

uint32_t ReplaySnapshot(const SnapshotLoad& load) {
  if (!SnapshotFits(load)) return 0;
  Verdict v;
  BlockStream apply(load.block, load.end, load.block + kSnapshotStreamStart, true);
  Replay(apply, load, v);
  CutLinksOutsideMemory(vdk::GuestPtr<SceneNode>(*engine::game::kLevelSceneRoot).address());
  CutLinksOutsideMemory(kLevelGlobals->incoming_root_node);
  CutLinksOutsideMemory(engine::game::kGlobalRootNode->get().address());
  return v.last_address;
}

}  // namespace tavo::resource::level
