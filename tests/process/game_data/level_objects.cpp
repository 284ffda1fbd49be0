#include "game_data/level_objects.h"

#include "game_data/level_data_set.h"

namespace tavo::test::game_data {

namespace {

constexpr uint32_t kOwnerGameObject = 2;
constexpr uint32_t kEveryWalk = 0xFFFFFFFF;

uint32_t Here(const Bytes& b, uint32_t base) {
  return base + static_cast<uint32_t>(b.size());
}

void Align16(Bytes& b) {
  b.Fill((16 - b.size() % 16) % 16, 0);
}

void PatchByte(Bytes& b, size_t offset, uint8_t value) {
  // Bytes patches words only: the byte's word read back, changed and written.
  const size_t word = offset & ~size_t{3};
  const auto& d = b.data();
  uint32_t v = (uint32_t{d[word]} << 24) | (uint32_t{d[word + 1]} << 16) |
               (uint32_t{d[word + 2]} << 8) | uint32_t{d[word + 3]};
  const unsigned shift = static_cast<unsigned>(24 - 8 * (offset - word));
  v = (v & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  b.Patch(word, v);
}

// One state block asking for the viewer's view slot: every parameter 0, no references.
void AppendViewerBlock(Bytes& b) {
  const size_t at = b.size();
  b.Fill(kObjectStateBlockBytes, 0);
  b.Patch(at + kBlockViewSlotWord, static_cast<uint32_t>(kViewerSlot));
  PatchByte(b, at + kBlockChannelByte, 0xFF);
  PatchByte(b, at + kBlockViewBoundByte, 1);
}

}  // namespace

std::vector<ImageBytes> ObjectImageValues() {
  std::vector<ImageBytes> values;
  for (const ComponentKindFunctions& k : kComponentKinds) {
    Bytes entry;
    entry.U32(k.link).U32(0).U32(k.create).U32(k.destroy).U32(k.reset).U32(0);
    values.push_back({kComponentKindTable + kComponentKindEntryBytes * k.kind, entry.data()});
  }
  Bytes root;
  root.U32(kGlobalRootNode);
  values.push_back({kGlobalRootWord, root.data()});
  return values;
}

ObjectRecords AppendLevelObject(Bytes& b, const ObjectOptions& o) {
  ObjectRecords r;
  Align16(b);
  const uint32_t global = Here(b, o.base);
  AppendIdentityTransform(b);
  Align16(b);

  r.node = b.size();
  r.game_object = r.node + kSceneNodeBytes;
  r.descriptor = r.game_object + kGameObjectBytes;
  r.animation = r.descriptor + kDescriptorBytes;
  r.state = o.viewer ? r.animation + kAnimationComponentBytes : 0;
  r.blocks = o.viewer ? r.state + kObjectStateRecordBytes : 0;
  const auto at = [&o](size_t offset) { return o.base + static_cast<uint32_t>(offset); };
  const uint32_t local = at(r.animation + kAnimationLocal);

  // The node: an object's, under the parent, its local the placement, its global the one above, every walk may
  // visit it, opacity 1.
  b.U32(kOwnerGameObject).U32(at(r.game_object)).U32(0).U32(0).U32(0).U32(0).U32(0).U32(o.parent);
  b.U32(local).U32(global).U32(0).U32(kEveryWalk).U32(0).U32(0).U32(0);
  b.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
  b.Fill(kSceneNodeBytes - 76, 0);

  // The game object.
  b.Fill(kGameObjectBytes, 0);
  b.Patch(r.game_object + kObjectAnimationWord, at(r.animation));
  b.Patch(r.game_object + kObjectDescriptorWord, at(r.descriptor));
  b.Patch(r.game_object + kObjectScriptSlotWord, o.script_slot);
  if (o.viewer) b.Patch(r.game_object + kObjectStateWord, at(r.state));

  // The descriptor: set up (word 0), the node, kind 0 (reset in every mode), awake, kept.
  b.Fill(kDescriptorBytes, 0);
  b.Patch(r.descriptor + kDescriptorSetupWord, 0);
  b.Patch(r.descriptor + kDescriptorNodeWord, at(r.node));
  PatchByte(b, r.descriptor + kDescriptorKindByte, 0);
  PatchByte(b, r.descriptor + kDescriptorFlagsByte,
            kDescriptorAwake | kDescriptorKeptOnTeardown);

  // The animation component: no animation state or set, the identity placement.
  b.Fill(kAnimationLocal, 0);
  AppendIdentityTransform(b);
  b.Fill(kAnimationComponentBytes - kAnimationLocal - 84, 0);
  b.Patch(r.animation + kAnimationGlobalWord, global);
  PatchByte(b, r.animation + kAnimationOpacityByte, 1);

  if (o.viewer) {
    b.Fill(kObjectStateRecordBytes, 0);
    for (size_t i = 0; i < kObjectStateBlocks; ++i)
      b.Patch(r.state + 4 * i, at(r.blocks + i * kObjectStateBlockBytes));
    for (size_t i = 0; i < kObjectStateBlocks; ++i) AppendViewerBlock(b);
  }
  return r;
}

void LinkChildren(Bytes& b, uint32_t base, size_t parent_offset, const std::vector<size_t>& nodes) {
  if (nodes.empty()) return;
  const auto at = [base](size_t offset) { return base + static_cast<uint32_t>(offset); };
  b.Patch(parent_offset + 8, at(nodes.front()));
  b.Patch(parent_offset + 12, at(nodes.back()));
  b.Patch(parent_offset + 16, static_cast<uint32_t>(nodes.size()));
  for (size_t i = 0; i < nodes.size(); ++i) {
    b.Patch(nodes[i] + 20, i + 1 < nodes.size() ? at(nodes[i + 1]) : 0);
    b.Patch(nodes[i] + 24, i > 0 ? at(nodes[i - 1]) : 0);
  }
}

}  // namespace tavo::test::game_data
