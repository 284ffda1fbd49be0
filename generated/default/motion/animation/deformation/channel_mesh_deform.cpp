// The deformation of a channel's mesh: the channel's deformation entries (keyed by channel in the
// current frame) name the bones of the mesh's skeleton and the channel nodes that move them; each
// bone's final transform is its node's transform relative to the channel's root node times its
// bind transform, written to the skinning buffer.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/deformation/deformation_api.h"
#include "motion/animation/deformation/skinning_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::motion::animation {
namespace {

using namespace channels;
using engine::transform::Transform;
using TransformPtr = vdk::GuestPtr<Transform>;
using ExtraPtr = vdk::GuestPtr<FrameExtraEntry>;

// The words of a deformation entry: the channel it belongs to (its key), the bone of the skeleton
// and the channel node that moves the bone.
constexpr int kEntryChannel = 0;
constexpr int kEntryBone = 1;
constexpr int kEntryNode = 2;

// The transform kind of a general matrix.
constexpr uint32_t kGeneralMatrix = 5;

// The scene node of a channel node the pose is read from: its second node when it has one.
uint32_t PoseNodeOf(ChannelNodePtr channel) {
  return channel->second_node != 0u ? uint32_t{channel->second_node} : uint32_t{channel->node};
}

// True when the run lies inside the current frame's deformation entries.
bool RunInFrame(StatePtr state, const DeformEntries& run) {
  const uint32_t base = state->frame.frame_extras;
  const uint32_t count = state->frame.frame_extra_count;
  const uint32_t first = run.first;
  if (first < base || (first - base) % sizeof(FrameExtraEntry) != 0) return false;
  const uint32_t start = (first - base) / sizeof(FrameExtraEntry);
  return start <= count && uint32_t{run.count} <= count - start;
}

// The global transform of a channel node's pose node, 0 when the channel is not one of the
// state's or has no scene node.
uint32_t ChannelGlobalOf(StatePtr state, uint32_t channel_count, uint32_t index) {
  if (index >= channel_count) return 0;
  const uint32_t scene = PoseNodeOf(ChannelNodeAt(state, index));
  return scene == 0 ? 0 : NodePtr(scene)->global.get().address();
}

}  // namespace

uint32_t AcquireSkinBuffer() {
  vdk::guest::Enter<"AcquireSkinBuffer">();
  if (*kSkinBuffer == 0u) {
    // Kept for the whole run: from the persistent memory, never from a level's channels, which
    // the next level reuses under the kept address.
    engine::game::kPushMemoryPhase(0);
    *kSkinBuffer = engine::memory::kEngineAlloc(kSkinSlots * sizeof(SkinSlot), 0);
    engine::game::kPopMemoryPhase();
  }
  return *kSkinBuffer;
}

void GetChannelDeformEntries(uint32_t channel, uint32_t out) {
  vdk::guest::Enter(kGetChannelDeformEntries);
  const vdk::GuestPtr<DeformEntries> result(out);
  result->count = 0u;
  result->first = 0u;
  const StatePtr state(uint32_t{*kDeformState});
  const uint32_t count = state->frame.frame_extra_count;
  const ExtraPtr entries(uint32_t{state->frame.frame_extras});
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = entries[i].words[kEntryChannel];
    if (key > channel) return;
    if (key != channel) continue;
    result->first = (entries + i).address();
    uint32_t run = 0;
    while (i + run < count && uint32_t{entries[i + run].words[kEntryChannel]} == channel) ++run;
    result->count = run;
    return;
  }
}
VDK_GUEST_FUNCTION(kGetChannelDeformEntries, GetChannelDeformEntries);

void DeformChannelMesh(uint32_t mesh, int32_t /*vertex_count*/, uint32_t channel, uint32_t entries,
                       uint32_t skeleton_address, uint32_t normals) {
  vdk::guest::Enter(kDeformChannelMesh);
  const StatePtr state(uint32_t{*kDeformState});
  const uint32_t channel_count = *kDeformChannelCount;
  if (state->channel_nodes == 0u) return;
  const DeformEntries run = *vdk::GuestPtr<DeformEntries>(entries);
  // The entries must be the current frame's; anything else reads outside its run.
  if (!RunInFrame(state, run)) return;
  const uint32_t root_global = ChannelGlobalOf(state, channel_count, channel);
  if (root_global == 0) return;
  const uint32_t buffer = AcquireSkinBuffer();
  if (buffer == 0) return;

  const int32_t vertices = vdk::GuestPtr<render::spatial::DynamicMesh>(mesh)->vertexCount;
  const uint32_t scratch_size = vertices > 0 ? static_cast<uint32_t>(vertices) : 0;
  vdk::guest::StackFrame scratch(scratch_size);
  vdk::crt::Memset(scratch.locals(), 0, scratch_size);

  vdk::guest::StackLocal<Transform> root_inverse;
  vdk::guest::StackLocal<Transform> bind;
  engine::transform::kInvertRigidTransform(root_inverse.ptr(), TransformPtr(root_global));

  const vdk::GuestPtr<Skeleton> skeleton(skeleton_address);
  const vdk::GuestPtr<BoneRecord> bones(uint32_t{skeleton->bones});
  const uint32_t bone_count = skeleton->bone_count;  // a byte: within the buffer's slots
  const ExtraPtr map(uint32_t{run.first});
  const uint32_t map_count = run.count;
  uint32_t cursor = 0;
  for (uint32_t i = 0; i < bone_count; ++i) {
    const vdk::GuestPtr<SkinSlot> slot = vdk::GuestPtr<SkinSlot>(buffer) + i;
    const TransformPtr final_transform = slot.Field(&SkinSlot::final_transform);
    const bool mapped = map_count != 0 && uint32_t{map[map_count - 1].words[kEntryBone]} >= i &&
                        cursor < map_count && uint32_t{map[cursor].words[kEntryBone]} == i;
    // A mapped bone whose channel node is not the object's, or has no scene node, stays unused.
    const uint32_t node_global =
        mapped ? ChannelGlobalOf(state, channel_count, map[cursor++].words[kEntryNode]) : 0;
    if (node_global == 0) {
      engine::transform::kSetTransformIdentity(final_transform);
      slot->used = 0;
      continue;
    }
    // A used bone's final transform is written whole by the composition below, so its identity
    // is not written first.
    const TransformPtr relative = slot.Field(&SkinSlot::node_relative);
    engine::transform::kMultiplyTransforms(relative, root_inverse.ptr(), TransformPtr(node_global));
    const vdk::GuestPtr<BoneRecord> bone = bones + i;
    if (bone->invert != 0u)
      engine::transform::kInvertRigidTransform(slot.Field(&SkinSlot::inverse), relative);
    engine::transform::kSetTransformFromAxes(
        bind.ptr(), kGeneralMatrix, bone.Field(&BoneRecord::rows).As<engine::transform::Vector3>(),
        bone.Field(&BoneRecord::rows).As<engine::transform::Vector3>() + 1,
        bone.Field(&BoneRecord::rows).As<engine::transform::Vector3>() + 2,
        bone.Field(&BoneRecord::translation));
    engine::transform::kMultiplyTransforms(final_transform, relative, bind.ptr());
    slot->used = 1;
  }
  if (normals != 0) RecomputeDeformedNormals(mesh, scratch.locals());
}
VDK_GUEST_FUNCTION(kDeformChannelMesh, DeformChannelMesh);

}  // namespace tavo::motion::animation
