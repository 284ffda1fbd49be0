// The level's game objects as the level snapshot carries them: each object's node, its game
// object (the eleven component words) and the components the object walks and the world-tree
// reset read, laid out as those records are, for the place the snapshot block is loaded at; and
// the image's component-kind table entries the reset calls for the kinds these objects carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_data/asset_mesh.h"
#include "game_data/level_data_encoders.h"

namespace tavo::test::game_data {

// Record sizes and the offsets the writer fills (the objects layer's records).
inline constexpr size_t kSceneNodeBytes = 128;
inline constexpr size_t kTransformRecordBytes = 84;
inline constexpr size_t kGameObjectBytes = 44;
inline constexpr size_t kDescriptorBytes = 100;
inline constexpr size_t kAnimationComponentBytes = 0x1B4;
inline constexpr size_t kObjectStateRecordBytes = 600;
inline constexpr size_t kObjectStateBlockBytes = 124;
inline constexpr size_t kObjectStateBlocks = 4;  // default, current, initial, saved

// Game object words (kind k at +4k).
inline constexpr size_t kObjectAnimationWord = 0;
inline constexpr size_t kObjectDescriptorWord = 4;
inline constexpr size_t kObjectScriptSlotWord = 12;
inline constexpr size_t kObjectStateWord = 16;
// Descriptor: the set-up word, the node, the object kind, the state flags.
inline constexpr size_t kDescriptorSetupWord = 0x00;
inline constexpr size_t kDescriptorNodeWord = 0x0C;
inline constexpr size_t kDescriptorKindByte = 0x11;
inline constexpr size_t kDescriptorFlagsByte = 0x29;
// State flags: placed (the walks update an awake object) and kept when the level's tree is torn
// down (the records lie in the snapshot block, which the level's unload releases whole).
inline constexpr uint8_t kDescriptorAwake = 0x04;
inline constexpr uint8_t kDescriptorKeptOnTeardown = 0x10;
// Animation component: the local placement, the node's global transform pointer, the byte the
// node's opacity is set from.
inline constexpr size_t kAnimationLocal = 0x18;
inline constexpr size_t kAnimationGlobalWord = 0x6C;
inline constexpr size_t kAnimationOpacityByte = 0x15A;
// State block: the view slot it asks for (-1: none), the references' attachment channel (0xFF:
// none), the view-bound flag.
inline constexpr size_t kBlockViewSlotWord = 0x74;
inline constexpr size_t kBlockChannelByte = 0x78;
inline constexpr size_t kBlockViewBoundByte = 0x79;
// The view slot the viewer object binds.
inline constexpr int32_t kViewerSlot = 0;
inline constexpr size_t kObjectVolumeWord = 32;  // kind 8: the volume component
inline constexpr size_t kVolumeComponentBytes = 28;
inline constexpr size_t kVolumeListNodeBytes = 16;
// Appends (16-aligned) a volume component without a volume yet and its list node after it
// (unlinked, no owner), and names it in the object's volume word: the level start's reset files
// the object in the volume that holds its place, whose sector the sector pass wakes (an object of
// no volume stays parked and its script never runs). Answers the component's offset.
size_t AppendVolumeComponent(Bytes& b, uint32_t base, const ObjectRecords& object);

// The level's volume: a volume node (owner kind 4) under the level scene root, its volume record
// (a box holding every point, primary, priority 64) whose own-light list holds one light of the
// sector ambient kind; the view draw clears to that light's second colour.
inline constexpr size_t kVolumeBytes = 416;
inline constexpr size_t kLightBytes = 272;
inline constexpr uint32_t kOwnerVolume = 4;
inline constexpr uint32_t kOwnerGroup = 1;  // a plain grouping node: no owner
inline constexpr uint16_t kSectorAmbientLight = 6;
inline constexpr size_t kVolumeOwnLights = 12;
inline constexpr size_t kVolumeMinCorner = 96;
inline constexpr size_t kVolumeMaxCorner = 108;
inline constexpr size_t kVolumePriority = 127;
inline constexpr size_t kVolumeWord408 = 408;
inline constexpr size_t kLightEnabled = 0;
inline constexpr size_t kLightKind = 8;
inline constexpr size_t kLightTransform = 52;
inline constexpr size_t kLightSecondColour = 252;
inline constexpr float kVolumeReach = 1.0e6f;
struct VolumeRecords {
  size_t node = 0;
  size_t volume = 0;
  size_t cell = 0;   // the own-light list's one node
  size_t light = 0;
};
// Appends the volume (16-aligned) for the parent node at parent_address; colour is 0x00RRGGBB.
VolumeRecords AppendLevelVolume(Bytes& b, uint32_t base, uint32_t parent_address,
                                uint32_t colour);

// The level's mesh: a mesh node (owner kind 0x400) under the level's volume node, and its mesh
// record: the level asset's vertex positions, one entry, a part of every face of the asset (its
// corners' positions and texture coordinates the asset's indices, one texture-coordinate layer,
// the asset's texture coordinates, a material of one untextured stage of blend mode 0). The volume
// node gets a box holding every point (the view draw draws a volume's subtree only when its node
// has one).
inline constexpr uint32_t kOwnerMesh = 0x400;
inline constexpr size_t kMeshRecordBytes = 92;
inline constexpr size_t kMeshPartBytes = 80;
inline constexpr size_t kBoxBytes = 24;
inline constexpr size_t kMaterialBytes = 392;
inline constexpr size_t kMaterialStageCountWord = 100;
inline constexpr size_t kNodeFlagsWord = 48;
inline constexpr size_t kNodeVisualVolumeWord = 52;
inline constexpr uint32_t kNodeFlagBoxVolumes = 0x10;
struct MeshRecords {
  size_t node = 0;
  size_t mesh = 0;
  size_t part = 0;
  size_t material = 0;
  size_t box = 0;  // the volume node's box
};
// Appends (16-aligned) the mesh node's transforms, the node under the volume node at
// volume_offset, the mesh record, its part and their arrays, and the volume node's box; level is
// the asset's level number (1 or 2). The caller links the node under the volume node.
MeshRecords AppendLevelMesh(Bytes& b, uint32_t base, size_t volume_offset, uint32_t level);

// The one stage of a mesh's material: its texture record (0: none) and blend mode.
inline constexpr size_t kMaterialFirstStage = 104;
inline constexpr size_t kStageTextureWord = 0;
inline constexpr size_t kStageBlendModeByte = 4;
struct MeshMaterial {
  uint32_t texture = 0;
  uint8_t blend_mode = 0;
};
// The same records for any mesh asset, its material's stage as given; no box (box stays 0).
MeshRecords AppendMeshNode(Bytes& b, uint32_t base, size_t volume_offset, const MeshAsset& asset,
                           const MeshMaterial& material);
// Appends the box holding every point and gives it to the volume node at volume_offset (its
// volumes are boxes).
void AppendVolumeBox(Bytes& b, uint32_t base, size_t volume_offset);

// The component-kind table of the image: eleven 24-byte entries of function addresses (link,
// unused, create, destroy, reset, per-mode) at 0x82836CF8.
inline constexpr uint32_t kComponentKindTable = 0x82836CF8;
inline constexpr uint32_t kComponentKindEntryBytes = 24;
inline constexpr uint32_t kComponentKindCount = 11;
struct ComponentKindFunctions {
  uint32_t kind;
  uint32_t link, create, destroy, reset;
};
// The kinds the level objects carry: 0 animation, 1 descriptor, 3 script slot, 4 object state,
// 8 volume.
inline constexpr ComponentKindFunctions kComponentKinds[] = {
    {0, 0, 0x82126580, 0x82125A48, 0x82125BE8},  // Create/Destroy/ResetAnimationComponent
    {1, 0x82124BA8, 0x82124C08, 0, 0x82124D70},  // LinkDescriptorFromTemplate, Create/Reset..
    {3, 0, 0x82124158, 0, 0x82123FB8},           // AttachScriptSlot, RestartObjectScript
    {4, 0, 0x82122F88, 0, 0x82123D30},           // Create/ResetObjectStateRecord
    {8, 0, 0x8211F5E8, 0, 0x8211FC70},           // AttachVolumeComponent, ResetVolumeComponent
};
// The image values the level objects need: each kind's entry, then the engine state block's
// dormant root and global root words naming the levels' root nodes (level_data_set.h).
std::vector<ImageBytes> ObjectImageValues();

// Fills the snapshot's bytes up to the global root node's fixed place (kGlobalRootOffset, after
// its two identity transforms) and appends the node there (a grouping node, no parent), then the
// dormant root node the same way at its place (kDormantRootOffset), then aligns to 16; answers
// the global root node's offset. The caller links the level's objects under it.
size_t AppendGlobalRoot(Bytes& b, uint32_t base);

// A scene node (128 bytes): the owner kind and owner, no children or siblings, the parent, its
// local and global transforms, every walk may visit it, no flags or volumes, opacity 1.
void AppendSceneNode(Bytes& b, uint32_t owner_kind, uint32_t owner, uint32_t parent,
                     uint32_t local, uint32_t global);

struct ObjectOptions {
  uint32_t base = 0;         // the snapshot block's address
  uint32_t parent = 0;       // the parent node's address
  uint32_t script_slot = 0;  // the game object's word +12 (0: no script)
  bool viewer = false;       // with an object state record bound to view slot 0 and a volume
                             // component (the level start's reset files it in the level's volume)
};

// Appends (16-aligned) the node's global transform (identity), the node (owner kind 2, this
// object; no children or siblings; its local transform the animation component's placement), the
// game object, the descriptor (set up, awake, kept on teardown, the node), a zero animation
// component (identity placement, the node's global, opacity byte 1) and, for the viewer, the
// object state record and its four blocks, each asking for view slot 0, then its volume component
// (no volume yet) and the volume list node it links into its volume with.
ObjectRecords AppendLevelObject(Bytes& b, const ObjectOptions& o);

// Links the nodes under the parent node at parent_offset, in the order given: the parent's first
// and last child and count, each node's siblings.
void LinkChildren(Bytes& b, uint32_t base, size_t parent_offset, const std::vector<size_t>& nodes);

}  // namespace tavo::test::game_data
