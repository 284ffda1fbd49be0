// The morph channels of a drawn object that target one mesh, read from its pose buffer.
#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_morph_api.h"
#include "motion/animation/actions/action_control_records.h"

namespace tavo::engine::scene {

namespace {

using vdk::guest::At;

// A channel element's words that the walk reads: the cell of its target and its type.
struct MorphChannelElement {
  vdk::be_u32 word_0;
  vdk::be_u32 target_cell;
  vdk::be_u32 word_8;
  vdk::be_u16 type;  // 0: a channel the renderer may morph with
  vdk::be_u16 half_14;
  vdk::be_u32 word_16;
};
VDK_RECORD_SIZE(MorphChannelElement, motion::animation::kPoseElementSize);

// A channel target: its kind and the first link of the chain that ends at the mesh it deforms.
struct MorphChannelTarget {
  vdk::be_u16 half_0[3];
  vdk::be_u16 kind;  // 1: a morph channel
  vdk::Pad<4> unused_8;
  vdk::be_u32 mesh_link;  // -> a word -> a word holding the mesh record's address
};
VDK_RECORD_OFFSET(MorphChannelTarget, kind, 6);
VDK_RECORD_OFFSET(MorphChannelTarget, mesh_link, 12);

constexpr uint16_t kMorphTargetKind = 1;

}  // namespace

std::vector<uint32_t> MorphChannelTargets(uint32_t object, uint32_t mesh, uint32_t max) {
  std::vector<uint32_t> targets;
  if (object == 0 || max == 0) return targets;
  const uint32_t game_object = At<SceneNode>(object).owner;
  if (game_object == 0) return targets;
  const uint32_t animation = At<objects::GameObject>(game_object).animation;
  if (animation == 0) return targets;
  const uint32_t pose = At<objects::AnimationComponent>(animation).pose_buffer;
  if (pose == 0) return targets;
  const motion::animation::PoseBuffer& buffer = At<motion::animation::PoseBuffer>(pose);
  const uint32_t elements = buffer.current_elements;
  const uint32_t count = elements != 0 ? uint32_t{buffer.channel_count} : 0u;
  for (uint32_t i = 0; i < count && targets.size() < max; ++i) {
    const MorphChannelElement& element =
        At<MorphChannelElement>(elements + i * motion::animation::kPoseElementSize);
    if (element.type != 0 || element.target_cell == 0) continue;
    const uint32_t target = At<vdk::be_u32>(element.target_cell);
    if (target == 0) continue;
    const MorphChannelTarget& record = At<MorphChannelTarget>(target);
    if (record.kind != kMorphTargetKind) continue;
    // A chain that breaks off before the mesh leads to no mesh.
    const uint32_t link = record.mesh_link;
    if (link == 0) continue;
    const uint32_t holder = At<vdk::be_u32>(link);
    if (holder == 0 || At<vdk::be_u32>(holder) != mesh) continue;
    targets.push_back(target);
  }
  return targets;
}

uint32_t CollectMorphChannels(uint32_t list, uint32_t max, uint32_t object, uint32_t mesh) {
  vdk::guest::Enter<"CollectMorphChannels">();
  const std::vector<uint32_t> targets = MorphChannelTargets(object, mesh, max);
  for (size_t i = 0; i < targets.size(); ++i) At<vdk::be_u32>(list + 4 * static_cast<uint32_t>(i)) = targets[i];
  return static_cast<uint32_t>(targets.size());
}

}  // namespace tavo::engine::scene
