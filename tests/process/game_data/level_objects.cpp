#include "game_data/level_objects.h"

#include <bit>

#include "game_data/asset_mesh.h"
#include "game_data/level_data_set.h"

namespace tavo::test::game_data {

namespace {

constexpr uint32_t kOwnerGameObject = 2;
static_assert(kGlobalRootOffset + kSceneNodeBytes + 2 * kTransformRecordBytes <= kDormantRootOffset &&
              kDormantRootOffset % 16 == 0);
constexpr uint32_t kEveryWalk = 0xFFFFFFFF;

uint32_t Here(const Bytes& b, uint32_t base) {
  return base + static_cast<uint32_t>(b.size());
}

// One state block asking for the viewer's view slot: every parameter 0, no references.
void AppendViewerBlock(Bytes& b) {
  const size_t at = b.size();
  b.Fill(kObjectStateBlockBytes, 0);
  b.Patch(at + kBlockViewSlotWord, static_cast<uint32_t>(kViewerSlot));
  b.PatchByte(at + kBlockChannelByte, 0xFF);
  b.PatchByte(at + kBlockViewBoundByte, 1);
}

}  // namespace

void AppendSceneNode(Bytes& b, uint32_t owner_kind, uint32_t owner, uint32_t parent,
                     uint32_t local, uint32_t global) {
  b.U32(owner_kind).U32(owner).U32(0).U32(0).U32(0).U32(0).U32(0).U32(parent);
  b.U32(local).U32(global).U32(0).U32(kEveryWalk).U32(0).U32(0).U32(0);
  b.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
  b.Fill(kSceneNodeBytes - 76, 0);
}

size_t AppendGlobalRoot(Bytes& b, uint32_t base) {
  b.Fill(kGlobalRootOffset - 2 * kTransformRecordBytes - b.size(), 0);
  const uint32_t local = Here(b, base);
  AppendIdentityTransform(b);
  const uint32_t global = Here(b, base);
  AppendIdentityTransform(b);
  const size_t root = b.size();
  AppendSceneNode(b, kOwnerGroup, 0, 0, local, global);
  // The dormant root the same way at its place after it.
  b.Fill(kDormantRootOffset - 2 * kTransformRecordBytes - b.size(), 0);
  const uint32_t dormant_local = Here(b, base);
  AppendIdentityTransform(b);
  const uint32_t dormant_global = Here(b, base);
  AppendIdentityTransform(b);
  AppendSceneNode(b, kOwnerGroup, 0, 0, dormant_local, dormant_global);
  b.AlignTo(16);
  return root;
}

std::vector<ImageBytes> ObjectImageValues() {
  std::vector<ImageBytes> values;
  for (const ComponentKindFunctions& k : kComponentKinds) {
    Bytes entry;
    entry.U32(k.link).U32(0).U32(k.create).U32(k.destroy).U32(k.reset).U32(0);
    values.push_back({kComponentKindTable + kComponentKindEntryBytes * k.kind, entry.data()});
  }
  Bytes dormant;
  dormant.U32(kDormantRootNode);
  values.push_back({kDormantRootWord, dormant.data()});
  Bytes root;
  root.U32(kGlobalRootNode);
  values.push_back({kGlobalRootWord, root.data()});
  return values;
}

ObjectRecords AppendLevelObject(Bytes& b, const ObjectOptions& o) {
  ObjectRecords r;
  b.AlignTo(16);
  const uint32_t global = Here(b, o.base);
  AppendIdentityTransform(b);
  b.AlignTo(16);

  r.node = b.size();
  r.game_object = r.node + kSceneNodeBytes;
  r.descriptor = r.game_object + kGameObjectBytes;
  r.animation = r.descriptor + kDescriptorBytes;
  r.state = o.viewer ? r.animation + kAnimationComponentBytes : 0;
  r.blocks = o.viewer ? r.state + kObjectStateRecordBytes : 0;
  r.volume = o.viewer ? r.blocks + kObjectStateBlocks * kObjectStateBlockBytes : 0;
  const auto at = [&o](size_t offset) { return o.base + static_cast<uint32_t>(offset); };
  const uint32_t local = at(r.animation + kAnimationLocal);

  // The node: an object's, under the parent, its local the placement, its global the one above, every walk may
  // visit it, opacity 1.
  AppendSceneNode(b, kOwnerGameObject, at(r.game_object), o.parent, local, global);

  // The game object.
  b.Fill(kGameObjectBytes, 0);
  b.Patch(r.game_object + kObjectAnimationWord, at(r.animation));
  b.Patch(r.game_object + kObjectDescriptorWord, at(r.descriptor));
  b.Patch(r.game_object + kObjectScriptSlotWord, o.script_slot);
  if (o.viewer) b.Patch(r.game_object + kObjectStateWord, at(r.state));
  if (o.viewer) b.Patch(r.game_object + kObjectVolumeWord, at(r.volume));

  // The descriptor: set up (word 0), the node, kind 0 (reset in every mode), awake, kept.
  b.Fill(kDescriptorBytes, 0);
  b.Patch(r.descriptor + kDescriptorSetupWord, 0);
  b.Patch(r.descriptor + kDescriptorNodeWord, at(r.node));
  b.PatchByte(r.descriptor + kDescriptorKindByte, 0);
  b.PatchByte(r.descriptor + kDescriptorFlagsByte,
            kDescriptorAwake | kDescriptorKeptOnTeardown);

  // The animation component: no animation state or set, the identity placement.
  b.Fill(kAnimationLocal, 0);
  AppendIdentityTransform(b);
  b.Fill(kAnimationComponentBytes - kAnimationLocal - 84, 0);
  b.Patch(r.animation + kAnimationGlobalWord, global);
  b.PatchByte(r.animation + kAnimationOpacityByte, 1);

  if (o.viewer) {
    b.Fill(kObjectStateRecordBytes, 0);
    for (size_t i = 0; i < kObjectStateBlocks; ++i)
      b.Patch(r.state + 4 * i, at(r.blocks + i * kObjectStateBlockBytes));
    for (size_t i = 0; i < kObjectStateBlocks; ++i) AppendViewerBlock(b);
    // The volume component: no volume, its list node after it (unlinked, no owner).
    b.U32(0).U32(at(r.volume + kVolumeComponentBytes));
    b.Fill(kVolumeComponentBytes - 8, 0);
    b.Fill(kVolumeListNodeBytes, 0);
  }
  return r;
}

size_t AppendVolumeComponent(Bytes& b, uint32_t base, const ObjectRecords& object) {
  b.AlignTo(16);
  const size_t at = b.size();
  b.U32(0).U32(base + static_cast<uint32_t>(at + kVolumeComponentBytes));
  b.Fill(kVolumeComponentBytes - 8, 0);
  b.Fill(kVolumeListNodeBytes, 0);
  b.Patch(object.game_object + kObjectVolumeWord, base + static_cast<uint32_t>(at));
  return at;
}

VolumeRecords AppendLevelVolume(Bytes& b, uint32_t base, uint32_t parent_address,
                                uint32_t colour) {
  VolumeRecords r;
  const auto at = [base](size_t offset) { return base + static_cast<uint32_t>(offset); };
  b.AlignTo(16);
  const uint32_t local = Here(b, base);
  AppendIdentityTransform(b);
  const uint32_t global = Here(b, base);
  AppendIdentityTransform(b);
  b.AlignTo(16);
  r.node = b.size();
  r.volume = r.node + kSceneNodeBytes;
  r.cell = r.volume + kVolumeBytes;
  r.light = r.cell + kVolumeListNodeBytes;
  // The node: a volume's, under the parent, its transforms the identity (the level set-up
  // recomputes every node's global from its local), every walk may visit it.
  AppendSceneNode(b, kOwnerVolume, at(r.volume), parent_address, local, global);
  // The volume: its own-light list the one cell; the box; primary (category 0), priority 64.
  b.Fill(kVolumeBytes, 0);
  b.Patch(r.volume + kVolumeOwnLights, at(r.cell));
  b.Patch(r.volume + kVolumeOwnLights + 4, at(r.cell));
  b.Patch(r.volume + kVolumeOwnLights + 8, 1);
  for (size_t k = 0; k < 3; ++k) {
    b.Patch(r.volume + kVolumeMinCorner + 4 * k, std::bit_cast<uint32_t>(-kVolumeReach));
    b.Patch(r.volume + kVolumeMaxCorner + 4 * k, std::bit_cast<uint32_t>(kVolumeReach));
  }
  b.PatchByte(r.volume + kVolumePriority, 64);
  b.Patch(r.volume + kVolumeWord408, 0xFFFFFFFF);
  // The cell: the light, no next or previous, owned by the volume node.
  b.U32(at(r.light)).U32(0).U32(0).U32(at(r.node));
  // The light: enabled, the sector ambient kind, placed at the origin, its second colour the
  // level's clear colour (components 0..1).
  b.Fill(kLightBytes, 0);
  b.PatchByte(r.light + kLightEnabled, 1);
  b.Patch(r.light + kLightKind, uint32_t{kSectorAmbientLight} << 16);
  Bytes identity;
  AppendIdentityTransform(identity);
  for (size_t k = 0; k < identity.size(); k += 4) {
    const auto& d = identity.data();
    b.Patch(r.light + kLightTransform + k, uint32_t{d[k]} << 24 | uint32_t{d[k + 1]} << 16 |
                                              uint32_t{d[k + 2]} << 8 | d[k + 3]);
  }
  const uint32_t channels[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
  for (size_t k = 0; k < 3; ++k) {
    b.Patch(r.light + kLightSecondColour + 4 * k,
            std::bit_cast<uint32_t>(static_cast<float>(channels[k]) / 255.0f));
  }
  b.Patch(r.light + kLightSecondColour + 12, std::bit_cast<uint32_t>(1.0f));
  return r;
}

MeshRecords AppendLevelMesh(Bytes& b, uint32_t base, size_t volume_offset, uint32_t level) {
  MeshRecords r = AppendMeshNode(b, base, volume_offset, BuildLevelMesh(level), {});
  AppendVolumeBox(b, base, volume_offset);
  r.box = b.size() - kBoxBytes;
  return r;
}

void AppendVolumeBox(Bytes& b, uint32_t base, size_t volume_offset) {
  const size_t box = b.size();
  for (int k = 0; k < 3; ++k) b.F32(-kVolumeReach);
  for (int k = 0; k < 3; ++k) b.F32(kVolumeReach);
  b.Patch(volume_offset + kNodeVisualVolumeWord, base + static_cast<uint32_t>(box));
  b.Patch(volume_offset + kNodeFlagsWord, kNodeFlagBoxVolumes);
}

MeshRecords AppendMeshNode(Bytes& b, uint32_t base, size_t volume_offset, const MeshAsset& asset,
                           const MeshMaterial& material) {
  MeshRecords r;
  const uint32_t vertices = asset.vertex_count;
  const uint32_t faces = asset.face_count;
  const auto at = [base](size_t offset) { return base + static_cast<uint32_t>(offset); };
  const auto copy = [&b](const std::vector<uint8_t>& from, size_t first, size_t count) {
    for (size_t i = 0; i < count; ++i) b.U8(from[first + i]);
  };
  const auto align4 = [&b] { b.Fill((4 - b.size() % 4) % 4, 0); };
  b.AlignTo(16);
  const uint32_t local = Here(b, base);
  AppendIdentityTransform(b);
  const uint32_t global = Here(b, base);
  AppendIdentityTransform(b);
  b.AlignTo(16);
  r.node = b.size();
  r.mesh = r.node + kSceneNodeBytes;
  r.part = r.mesh + kMeshRecordBytes;
  // The arrays after the part, each 4-aligned: positions, the entry's kind, the entry, the
  // corners' positions and texture coordinates, the triangle words, the texture coordinates, the
  // part's source vertices.
  const auto aligned = [](size_t n) { return (n + 3) & ~size_t{3}; };
  const size_t positions = r.part + kMeshPartBytes;
  const size_t kinds = positions + 12 * vertices;
  const size_t entries = kinds + 4;
  const size_t corner_positions = entries + 4;
  const size_t corner_tex_coords = corner_positions + aligned(asset.indices.size());
  const size_t triangle_words = corner_tex_coords + aligned(asset.indices.size());
  const size_t tex_coords = triangle_words + 12 * faces;
  const size_t source_vertices = tex_coords + 8 * vertices;
  r.material = source_vertices + aligned(2 * vertices);

  AppendSceneNode(b, kOwnerMesh, at(r.mesh), at(volume_offset), local, global);
  // The mesh record: positions, no normals or stage texture set, one entry of kind 1 (a part).
  b.U32(at(positions)).U32(0).U32(0).U32(0).U32(at(kinds)).U32(at(entries));
  b.Fill(12, 0);
  b.U32(vertices << 16 | 1);  // vertex count, entry count
  b.Fill(kMeshRecordBytes - 40, 0);
  // The part: its material, its triangles, one texture-coordinate layer, its arrays, every pass.
  b.U32(at(r.material)).U32(faces << 16 | vertices).U32(1u << 16);
  b.U32(at(corner_positions)).U32(at(corner_tex_coords)).U32(at(triangle_words));
  b.U32(at(tex_coords)).Fill(8, 0).U32(at(source_vertices)).U32(vertices << 16);
  b.Fill(kMeshPartBytes - 44 - 4, 0);
  b.U32(0xFFFFFFFF);
  for (uint32_t v = 0; v < vertices; ++v) copy(asset.vertices, 32 * v, 12);
  b.U32(1u << 16);
  b.U32(at(r.part));
  copy(asset.indices, 0, asset.indices.size());
  align4();
  copy(asset.indices, 0, asset.indices.size());
  align4();
  b.Fill(12 * faces, 0);
  for (uint32_t v = 0; v < vertices; ++v) copy(asset.vertices, 32 * v + 24, 8);
  for (uint32_t v = 0; v < vertices; ++v) {
    b.U8(static_cast<uint8_t>(v >> 8));
    b.U8(static_cast<uint8_t>(v));
  }
  align4();
  // The material: one stage, of the blend mode and texture given; no render-state feature bits.
  b.Fill(kMaterialStageCountWord, 0);
  b.U32(1);
  b.Fill(kMaterialBytes - kMaterialStageCountWord - 4, 0);
  b.Patch(r.material + kMaterialFirstStage + kStageTextureWord, material.texture);
  b.PatchByte(r.material + kMaterialFirstStage + kStageBlendModeByte, material.blend_mode);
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
