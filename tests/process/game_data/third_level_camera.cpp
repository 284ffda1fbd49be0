#include "game_data/third_level_camera.h"

#include <bit>
#include <cmath>
#include <vector>

#include "game_data/third_level_sectors.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

// The motion records (third_level_player.cpp has the moving object's): the link and the rig's
// pose after it, the full-size record (the rig's goals lie in its full part), the kind-0
// descriptor, the action naming it and the animation set that lets the object take it.
constexpr size_t kMotionLinkBytes = 12;
constexpr size_t kRigPoseBytes = 28;
constexpr size_t kMotionRecordBytes = 808;
constexpr size_t kMotionStateFlagsWord = 12;
constexpr uint32_t kMotionFullSize = 0x1 | 0x4;
constexpr size_t kRigDescriptorBytes = 16;
constexpr uint32_t kCameraRigKind = 0;
constexpr size_t kActionBytes = 132;
constexpr size_t kAnimationSetBytes = 0x4C;
constexpr size_t kAnimationSetActionsWord = 0x10;
constexpr size_t kAnimationSetChannelReferenceWord = 0x18;
constexpr size_t kAnimationSetDefaultChannelWord = 0x44;
constexpr size_t kAnimationFirstActionWord = 0x00;
constexpr size_t kAnimationSetWord = 0x14;
constexpr size_t kObjectMotionLinkWord = 8;
// The translation row of a transform record (its matrix after the kind word).
constexpr size_t kTransformKindWord = 0;
constexpr size_t kTransformTranslation = 52;
constexpr uint32_t kTransformKindTranslation = 2;

// The image's constants of the rig's angle windows: the angle period and its half, by which the
// angles wrap, and the tolerance a window is widened by; the rig tuning block's angle step.
struct RigConstant {
  uint32_t address;
  float value;
};
constexpr RigConstant kRigConstants[] = {
    {0x8200938C, 6.2831855f},     // the angle period (2 pi)
    {0x82005DC4, 3.1415927f},     // half the period (pi): a difference beyond it wraps
    {0x82009450, 1.0e-4f},        // the direction tolerance
    {0x82BD6D50, 6.2831855f},     // the angle step: a whole turn, so the yaw and the pitch reach
                                  // their window's angle within the frame
};

void Align16(Bytes& b) { b.Fill((16 - b.size() % 16) % 16, 0); }
uint32_t At(uint32_t base, size_t offset) { return base + static_cast<uint32_t>(offset); }
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Places a transform record at the eye's first place: the followed point before any sample is the
// origin, so the first eye is the offset itself.
void PlaceAtFirstEye(Bytes& b, size_t transform) {
  b.Patch(transform + kTransformKindWord, kTransformKindTranslation);
  for (size_t k = 0; k < 3; ++k)
    b.Patch(transform + kTransformTranslation + 4 * k, Bits(kCameraEyeOffset[k]));
}

void WriteRigBlock(Bytes& b, size_t block) {
  b.Patch(block + kBlockDistanceMin, Bits(kCameraEyeDistance));
  b.Patch(block + kBlockDistanceMax, Bits(kCameraEyeDistance));
  b.Patch(block + kBlockBaseYaw, Bits(0.0f));
  b.Patch(block + kBlockYawRange, Bits(0.0f));
  b.Patch(block + kBlockBasePitch, Bits(kCameraEyePitch));
  b.Patch(block + kBlockPitchRange, Bits(0.0f));
  b.Patch(block + kBlockHeightMin, Bits(-kCameraHeightReach));
  b.Patch(block + kBlockHeightMax, Bits(kCameraHeightReach));
  b.Patch(block + kBlockFlagsAHalf,
          uint32_t{kCameraFlagsA} << 16 | uint32_t{kCameraFlagsB});
}

}  // namespace

ScriptAsset BuildCameraScript(uint32_t base) {
  // The instance, its state and slot come from the quitting level's script; only the nodes are
  // the viewer's own.
  ScriptAsset script = BuildLevelScript(2, base);
  if (script.image.empty()) return {};
  // restart the rig
  ScriptNodes nodes;
  script.call =
      ScriptNodes::At(script.nodes, nodes.Add(kTypeCallProcedure, kScriptProcRestartRig, 1));
  nodes.Add(kTypeEnd, 0, 0);
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.text = 0;
  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  return script;
}

CameraRigRecords AppendCameraRig(Bytes& b, uint32_t base, const ObjectRecords& viewer) {
  CameraRigRecords r;
  Align16(b);
  r.script = BuildCameraScript(At(base, b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  b.Patch(viewer.game_object + kObjectScriptSlotWord, r.script.script_slot);

  Align16(b);
  r.motion_link = b.size();
  r.pose = r.motion_link + kMotionLinkBytes;
  r.motion_record = r.pose + kRigPoseBytes;
  r.descriptor = r.motion_record + kMotionRecordBytes;
  r.action = r.descriptor + kRigDescriptorBytes;
  const size_t set = r.action + kActionBytes;
  b.U32(At(base, r.motion_record)).U32(At(base, r.pose)).U32(0);
  b.Fill(kRigPoseBytes, 0);
  b.Fill(kMotionRecordBytes, 0);
  b.Patch(r.motion_record + kMotionStateFlagsWord, kMotionFullSize);
  b.Fill(kRigDescriptorBytes, 0);
  b.Patch(r.descriptor, kCameraRigKind);
  b.Fill(kActionBytes, 0);
  b.Patch(r.action + kActionMotionDescriptorWord, At(base, r.descriptor));
  b.Fill(kAnimationSetBytes, 0);
  b.Patch(set + kAnimationSetActionsWord, At(base, r.action));
  b.Patch(set + kAnimationSetChannelReferenceWord, 1);  // one action: one entry a channel list
  b.Patch(set + kAnimationSetDefaultChannelWord, 0xFFFFFFFF);
  b.Patch(viewer.game_object + kObjectMotionLinkWord, At(base, r.motion_link));
  b.Patch(viewer.animation + kAnimationFirstActionWord, At(base, r.action));
  b.Patch(viewer.animation + kAnimationSetWord, At(base, set));

  // A front object; its node's local (the animation component's placement) and global
  // transforms at the first eye.
  b.PatchByte(viewer.descriptor + kDescriptorFrontByte, 1);
  PlaceAtFirstEye(b, viewer.animation + kAnimationLocal);
  PlaceAtFirstEye(b, b.WordAt(viewer.node + kNodeGlobalTransformWord) - base);
  for (size_t i = 0; i < kObjectStateBlocks; ++i)
    WriteRigBlock(b, viewer.blocks + i * kObjectStateBlockBytes);
  return r;
}

size_t AppendLeadPlayerRecord(Bytes& b, uint32_t base, const ObjectRecords& viewer,
                              size_t player_node, size_t next_record) {
  for (size_t i = 0; i < kObjectStateBlocks; ++i)
    b.Patch(viewer.blocks + i * kObjectStateBlockBytes + kBlockPivotWord, At(base, player_node));
  Align16(b);
  const size_t record = b.size();
  b.U32(0).U32(At(base, player_node)).U32(At(base, next_record));
  b.Fill(kPlayerRecordBytes - 12, 0);
  return record;
}

std::vector<ImageBytes> CameraRigImageValues() {
  std::vector<ImageBytes> values;
  for (const RigConstant& c : kRigConstants) {
    Bytes value;
    value.F32(c.value);
    values.push_back({c.address, value.data()});
  }
  return values;
}

}  // namespace tavo::test::game_data
