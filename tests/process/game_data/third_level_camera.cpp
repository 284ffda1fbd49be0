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

// The rig's motion records: the full-size motion record (the rig's goals lie in its full part)
// and the kind-0 descriptor.
constexpr size_t kMotionRecordBytes = 808;
constexpr uint32_t kMotionFullSize = 0x1 | 0x4;
constexpr size_t kRigDescriptorBytes = 16;
constexpr uint32_t kCameraRigKind = 0;
// The translation row of a transform record (its matrix after the kind word).
constexpr size_t kTransformKindWord = 0;
constexpr size_t kTransformTranslation = 52;
constexpr uint32_t kTransformKindTranslation = 2;

// The image's constants of the rig's angle windows: the angle period and its half, by which the
// angles wrap, and the tolerance a window is widened by; the rig tuning block's angle step.
constexpr ImageFloat kRigConstants[] = {
    {0x8200938C, 6.2831855f},     // the angle period (2 pi)
    {0x82005DC4, 3.1415927f},     // half the period (pi): a difference beyond it wraps
    {0x82009450, 1.0e-4f},        // the direction tolerance
    {0x82BD6D50, 6.2831855f},     // the angle step: a whole turn, so the yaw and the pitch reach
                                  // their window's angle within the frame
};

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
  b.AlignTo(16);
  r.script = BuildCameraScript(At(base, b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  b.Patch(viewer.game_object + kObjectScriptSlotWord, r.script.script_slot);

  const ObjectMotionRecords motion = AppendObjectMotion(
      b, base, viewer, {kMotionRecordBytes, kMotionFullSize, kRigDescriptorBytes, kCameraRigKind});
  r.motion_link = motion.motion_link;
  r.pose = motion.argument;
  r.motion_record = motion.motion_record;
  r.descriptor = motion.descriptor;
  r.action = motion.action;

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
  b.AlignTo(16);
  const size_t record = b.size();
  b.U32(0).U32(At(base, player_node)).U32(At(base, next_record));
  b.Fill(kPlayerRecordBytes - 12, 0);
  return record;
}

std::vector<ImageBytes> CameraRigImageValues() {
  std::vector<ImageBytes> values;
  AppendImageFloats(values, kRigConstants);
  return values;
}

}  // namespace tavo::test::game_data
