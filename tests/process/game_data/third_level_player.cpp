#include "game_data/third_level_player.h"

#include <bit>
#include <vector>

#include "game_data/pad_controls.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

constexpr uint32_t kStepBytes = 16;

// The motion records' sizes and the words the writer fills.
constexpr size_t kMotionLinkBytes = 12;
constexpr size_t kMotionStateFlagsWord = 12;
constexpr size_t kActionBytes = 132;
constexpr size_t kAnimationSetBytes = 0x4C;
constexpr size_t kAnimationSetActionsWord = 0x10;
constexpr size_t kAnimationSetChannelReferenceWord = 0x18;
constexpr size_t kAnimationSetDefaultChannelWord = 0x44;
constexpr size_t kAnimationFirstActionWord = 0x00;
constexpr size_t kAnimationSetWord = 0x14;
// The moving object's motion: a record of the basic size, a moving-object descriptor.
constexpr size_t kMotionBasicRecordBytes = 332;
constexpr uint32_t kMotionBasicSize = 0x1;
constexpr size_t kMotionDescriptorBytes = 60;
constexpr size_t kDescriptorOptionsWord = 4;
constexpr size_t kDescriptorGravityWord = 8;
constexpr size_t kDescriptorSlopeWord = 20;
constexpr uint32_t kMovingObjectKind = 1;
constexpr size_t kObjectSlotRecordWord = 20;
// The slot record: the kind-1 value list (+0x08), channel list (+0x18) and index chain (+0x2C), the created byte, the
// collision flags (+0x42: 0x02, 0x04 and 0x08 together skip every object, so the player collides
// with the level's geometry only).
constexpr size_t kSlotRecordBytes = 112;
constexpr size_t kSlotKind1ListWord = 0x08;
constexpr size_t kSlotKind1ChainWord = 0x2C;
constexpr size_t kSlotKind1ChannelWord = 0x18;
constexpr size_t kSlotCreatedByte = 0x40;
constexpr size_t kSlotFlagsByte = 0x42;
constexpr uint8_t kSlotSkipObjects = 0x02 | 0x04 | 0x08;
// The moving-object update runs every frame for an object with 0x10 (else only while it moves).
constexpr uint8_t kSlotAlwaysMoving = 0x10;
constexpr uint16_t kPartSpheres = 7;
constexpr uint32_t kNoMaterial = 0xFFFFFFFF;
// The component-kind table's functions of the two kinds the player adds.
constexpr uint32_t kLinkMotionLinkFromTemplate = 0x82124648;
constexpr uint32_t kCreateMotionLink = 0x821247F8;
constexpr uint32_t kDestroyMotionLink = 0x821244F0;
constexpr uint32_t kResetMotionLink = 0x82124208;
constexpr uint32_t kLinkTargetStateFromTemplate = 0x82121C30;
constexpr uint32_t kDestroyTargetStateComponent = 0x82122458;
constexpr uint32_t kResetTargetStateComponent = 0x82122500;
// The collision moves' contact buffer word and the contact list's capacity (the image's words),
// and the collision layer's contact storage the buffer is.
constexpr uint32_t kContactBufferWord = 0x82837EF8;
constexpr uint32_t kContactCapacityWord = 0x828748B4;
constexpr uint32_t kContactStorage = 0x82C8A860;
constexpr uint32_t kContactCapacity = 75;
// The image's constants of the collision moves and the mesh-pair test (e2e-data-set.md, "The
// third level's collision").
constexpr ImageFloat kMotionConstants[] = {
    {0x8200F4FC, -2.0f},    // the face probe: radius x normal times it spans the diameter
    {0x820093B0, 0.01f},    // the shortest probe depth and step height
    {0x8200FFD0, 0.001f},   // below this horizontal move, the move is vertical only
    {0x820092CC, 1.0e30f},  // an empty box's minimum corner; the blocker search's first limit
    {0x820093B8, -1.0e30f},  // an empty box's maximum corner
    {0x8201502C, 0.0f},     // the edge parameter's lower clamp
    {0x8209E298, 1.0f},     // the edge parameter's upper clamp
    {0x82837EEC, 1.0f},     // sub-steps a unit of a fast mover's move (simple move)
    {0x82837EF0, 1.0f},     // sub-steps a unit of a fast mover's move (collision move)
    {0x82009390, 4.0f},     // the quadratic solver's discriminant factor
    {0x8200F4E4, 0.5f},     // a triangle's dropped axis: the first normal component at least it
    {0x8200FFB0, 0.0f},     // a segment on a face's plane touches it when it approaches it
};
// The face normal's least up component for an edge contact to take the direction off the edge.
constexpr uint32_t kEdgeNormalMinUpWord = 0x8209E290;
constexpr double kEdgeNormalMinUp = 0.7;

void Put32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  for (int b = 0; b < 4; ++b) image[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}


// The player's collision mesh (16-aligned): one vertex (the origin), one sphere part of one
// sphere of the player's radius centred on it, the surface element it names (no material).
size_t AppendPlayerCollisionMesh(Bytes& b, uint32_t base, PlayerRecords& r) {
  b.AlignTo(16);
  const size_t mesh = b.size();
  const size_t vertex = mesh + 44;
  const size_t kinds = vertex + 12;
  const size_t parts = kinds + 4;
  const size_t part = parts + 4;
  const size_t element = part + 8;
  const size_t surface = element + 12;
  r.sphere_part = part;
  b.U16(1);  // one vertex
  b.U16(1);  // one part
  b.U16(0);  // no sections
  b.U16(0);
  b.U32(At(base, vertex)).U32(At(base, kinds)).U32(At(base, parts)).U32(0).U32(0);
  b.Fill(16, 0);  // no bounding sphere yet
  b.F32(0.0f).F32(0.0f).F32(0.0f);
  b.U16(kPartSpheres);
  b.U16(0);
  b.U32(At(base, part));
  b.U32(At(base, element));
  b.U16(1);
  b.U16(0xFFFF);  // no section
  b.F32(kPlayerRadius).U32(At(base, surface));
  b.U16(0);
  b.U16(0);
  b.U32(0).U32(kNoMaterial);
  return mesh;
}

// The motion: the link and its camera-mode argument record, the motion record (basic size), the
// moving-object descriptor and the action that names it, the animation set that lets the object
// take a first action.
void AppendPlayerMotion(Bytes& b, uint32_t base, PlayerRecords& r) {
  const ObjectMotionRecords m =
      AppendObjectMotion(b, base, r.object,
                         {kMotionBasicRecordBytes, kMotionBasicSize, kMotionDescriptorBytes,
                          kMovingObjectKind});
  r.motion_link = m.motion_link;
  r.motion_record = m.motion_record;
  r.descriptor = m.descriptor;
  r.action = m.action;
  b.Patch(r.descriptor + kDescriptorOptionsWord, kPlayerMotionOptions);
  b.Patch(r.descriptor + kDescriptorGravityWord, std::bit_cast<uint32_t>(kPlayerGravity));
  b.Patch(r.descriptor + kDescriptorSlopeWord, std::bit_cast<uint32_t>(kPlayerSlopeTangent));
}

// The slot record with the kind-1 value list of one item (the collision mesh), its channel list
// of one entry (the set's one action) whose value is the index chain the action selects, of one
// element (index 0); no slot states.
void AppendPlayerSlotRecord(Bytes& b, uint32_t base, PlayerRecords& r) {
  b.AlignTo(16);
  r.slot_record = b.size();
  const size_t list = r.slot_record + kSlotRecordBytes;
  const size_t item = list + 12;
  r.collision_item = item;
  const size_t channel = item + 12;
  const size_t entry = channel + 12;
  const size_t chain = entry + 12;
  const size_t element = chain + 12;
  b.Fill(kSlotRecordBytes, 0);
  b.Patch(r.slot_record + kSlotKind1ListWord, At(base, list));
  b.Patch(r.slot_record + kSlotKind1ChainWord, At(base, chain));
  b.Patch(r.slot_record + kSlotKind1ChannelWord, At(base, channel));
  b.PatchByte(r.slot_record + kSlotCreatedByte, 1);
  b.PatchByte(r.slot_record + kSlotFlagsByte, kSlotSkipObjects | kSlotAlwaysMoving);
  b.U32(At(base, item)).U32(At(base, item)).U32(1);
  b.U32(0).U32(At(base, r.collision_mesh)).U32(0);
  b.U32(At(base, entry)).U32(At(base, entry)).U32(1);
  b.U32(0).U32(At(base, chain)).U32(0);
  b.U32(At(base, element)).U32(0).U32(1);
  b.U32(0).U32(0);
  b.Patch(r.object.game_object + kObjectSlotRecordWord, At(base, r.slot_record));
}

}  // namespace

ObjectMotionRecords AppendObjectMotion(Bytes& b, uint32_t base, const ObjectRecords& object,
                                       const ObjectMotionShape& shape) {
  ObjectMotionRecords r;
  b.AlignTo(16);
  r.motion_link = b.size();
  r.argument = r.motion_link + kMotionLinkBytes;
  r.motion_record = r.argument + kMotionArgumentBytes;
  r.descriptor = r.motion_record + shape.record_bytes;
  r.action = r.descriptor + shape.descriptor_bytes;
  r.set = r.action + kActionBytes;
  b.U32(At(base, r.motion_record)).U32(At(base, r.argument)).U32(0);
  b.Fill(kMotionArgumentBytes, 0);
  b.Fill(shape.record_bytes, 0);
  b.Patch(r.motion_record + kMotionStateFlagsWord, shape.size_flags);
  b.Fill(shape.descriptor_bytes, 0);
  b.Patch(r.descriptor, shape.kind);
  b.Fill(kActionBytes, 0);
  b.Patch(r.action + kActionMotionDescriptorWord, At(base, r.descriptor));
  b.Fill(kAnimationSetBytes, 0);
  b.Patch(r.set + kAnimationSetActionsWord, At(base, r.action));
  b.Patch(r.set + kAnimationSetChannelReferenceWord, 1);  // one action: one entry a channel list
  b.Patch(r.set + kAnimationSetDefaultChannelWord, 0xFFFFFFFF);
  b.Patch(object.game_object + kObjectMotionLinkWord, At(base, r.motion_link));
  b.Patch(object.animation + kAnimationFirstActionWord, At(base, r.action));
  b.Patch(object.animation + kAnimationSetWord, At(base, r.set));
  return r;
}

ScriptAsset BuildPlayerScript(uint32_t base) {
  // The instance, its state and slot come from the quitting level's script; only the nodes and
  // the step after them are the player's own.
  ScriptAsset script = BuildLevelScript(2, base);
  if (script.image.empty()) return {};
  // [bind (pad slot 0, pair 2, the right control, no second control)]
  // if (player 0's control 2 down) { move (the step) }
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeInteger, kPlayerWalkControl, 2);
  nodes.Add(kTypeInteger, ControlRecordAddress(kPlayerWalkControlRecord), 2);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
  nodes.Add(kTypeCallCondition, kScriptCondPlayerControlDown, 2);
  nodes.Add(kTypeInteger, kScriptPlayer, 3);
  nodes.Add(kTypeInteger, kPlayerWalkControl, 3);
  nodes.Add(kTypeSkip, 0, 1);  // the node a taken block passes over
  script.call = ScriptNodes::At(script.nodes, nodes.Add(kTypeCallProcedure, kScriptProcMove, 2));
  const size_t step_node = nodes.Add(kTypeVectorConstant, 0, 3);
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t step_at = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  if (uint64_t{base} + step_at + kStepBytes > 0x100000000ull) return {};
  nodes[step_node].payload = base + step_at;
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.text = 0;

  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize(step_at + kStepBytes, 0);
  for (uint32_t i = 0; i < 3; ++i)
    Put32(image, step_at + 4 * i, std::bit_cast<uint32_t>(kPlayerStep[i]));
  return script;
}

size_t AppendPlayerPlace(Bytes& b) {
  b.AlignTo(16);
  const size_t place = b.size();
  AppendIdentityTransform(b);
  return place;
}

PlayerRecords AppendPlayer(Bytes& b, uint32_t base, uint32_t parent, size_t place) {
  PlayerRecords r;
  r.place = place;
  b.AlignTo(16);
  r.script = BuildPlayerScript(At(base, b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  r.object = AppendLevelObject(b, {base, parent, r.script.script_slot, false});
  b.Patch(r.object.node + kNodeGlobalTransformWord, At(base, place));
  b.Patch(r.object.animation + kAnimationGlobalWord, At(base, place));
  r.volume_component = AppendVolumeComponent(b, base, r.object);
  AppendPlayerMotion(b, base, r);
  r.collision_mesh = AppendPlayerCollisionMesh(b, base, r);
  AppendPlayerSlotRecord(b, base, r);
  return r;
}

std::vector<ImageBytes> PlayerMotionImageValues() {
  std::vector<ImageBytes> values;
  const auto entry = [&](uint32_t kind, uint32_t link, uint32_t create, uint32_t destroy,
                         uint32_t reset) {
    Bytes e;
    e.U32(link).U32(0).U32(create).U32(destroy).U32(reset).U32(0);
    values.push_back({kComponentKindTable + kComponentKindEntryBytes * kind, e.data()});
  };
  entry(2, kLinkMotionLinkFromTemplate, kCreateMotionLink, kDestroyMotionLink, kResetMotionLink);
  entry(5, kLinkTargetStateFromTemplate, 0, kDestroyTargetStateComponent, kResetTargetStateComponent);
  Bytes buffer;
  buffer.U32(kContactStorage);
  values.push_back({kContactBufferWord, buffer.data()});
  Bytes capacity;
  capacity.U32(kContactCapacity);
  values.push_back({kContactCapacityWord, capacity.data()});
  AppendImageFloats(values, kMotionConstants);
  Bytes up;
  const uint64_t bits = std::bit_cast<uint64_t>(kEdgeNormalMinUp);
  up.U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
  values.push_back({kEdgeNormalMinUpWord, up.data()});
  return values;
}

}  // namespace tavo::test::game_data
