// The object motion context: the 208-byte working record the vector and position built-ins fill
// for one object (its records, world position and two motion vectors), the run of an object's
// context steps outside the per-frame scripts, and the linked node's axes.
//
// An object without a game object, motion record or state record, or a saved block that links
// no node, gets a context with those fields zero and is otherwise left alone: nothing is read
// through a missing record.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "script/typed_values/motion_links_internal.h"
#include "script/typed_values/object_motion_context_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::typed_values {

uint32_t MeasureObjectMotion(uint32_t context, uint32_t out);
uint32_t GetMotionLinkNode(uint32_t node);

namespace {

using engine::objects::AnimationComponent;
using engine::objects::GameObject;
using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using motion_links::MotionVector;

inline constexpr uint32_t kPartEntrySize = 140;

uint32_t StateRecordOf(uint32_t node) {
  const uint32_t object = interpreter::HandleObject(node);
  return object == 0 ? 0 : uint32_t{vdk::guest::At<GameObject>(object).object_state};
}

uint32_t GlobalTransformOf(uint32_t node) {
  return vdk::guest::At<engine::scene::SceneNode>(node).global.get().address();
}

// The linked-motion vector of the linked node L's motion record X: X+776 - X+172.
void MeasureLinkedMotion(ObjectMotionContext& context, uint32_t linked) {
  const uint32_t x = MotionRecordOf(linked).address();
  const MotionRecord& record = vdk::guest::At<MotionRecord>(x);
  const MotionVector to = {record.last_previous.matrix.m[12], record.last_previous.matrix.m[13],
                           record.last_previous.matrix.m[14]};
  const MotionVector from = {record.previous.matrix.m[12], record.previous.matrix.m[13],
                             record.previous.matrix.m[14]};
  const MotionVector v{to.x - from.x, to.y - from.y, to.z - from.z};
  motion_links::WriteVec(vdk::guest::AddressOf(&context.linked_motion[0]), v);
  const float length = vdk::crt::Sqrtf(motion_links::LengthSquared(v));
  context.linked_moving = length > *kMotionLengthThreshold ? 1 : 0;
}

// The node whose axes GetLinkedNodeAxes reads: the linked node, or its part of the index; 0
// when the context, its saved block, the link, the part array or the part's entry is missing.
uint32_t LinkedAxesNode(uint32_t context) {
  const uint32_t saved = vdk::guest::At<ObjectMotionContext>(context).saved_block;
  if (saved == 0) return 0;
  const ObjectStateBlock& block = vdk::guest::At<ObjectStateBlock>(saved);
  const uint32_t linked = block.target_node;
  const uint8_t part = block.byte_78;
  if (linked == 0 || part == kNoPartIndex) return linked;
  const uint32_t object = interpreter::HandleObject(linked);
  if (object == 0) return 0;
  const uint32_t model = vdk::guest::At<GameObject>(object).animation;
  if (model == 0) return 0;
  const AnimationComponent& parts = vdk::guest::At<AnimationComponent>(model);
  if (parts.channels == 0 || part >= parts.channel_count) return 0;
  return vdk::guest::At<vdk::be_u32>(parts.channels + kPartEntrySize * part);
}

}  // namespace

void BuildObjectMotionContext(uint32_t node, uint32_t context_address) {
  vdk::guest::Enter(kBuildObjectMotionContext);
  ObjectMotionContext& context = vdk::guest::At<ObjectMotionContext>(context_address);
  vdk::crt::Memset(context_address, 0, sizeof(ObjectMotionContext));
  const uint32_t motion = MotionRecordOf(node).address();
  if (motion != 0) {
    context.motion_word = uint32_t{vdk::guest::At<MotionRecord>(motion).status};
    context.motion_record = motion;
  }
  const uint32_t state = StateRecordOf(node);
  if (state != 0) {
    const ObjectStateRecord& record = vdk::guest::At<ObjectStateRecord>(state);
    context.state_record = state;
    context.saved_block = uint32_t{record.saved_block};
    context.current_block = uint32_t{record.current_block};
    context.default_block = uint32_t{record.default_block};
    context.initial_block = uint32_t{record.initial_block};
  }
  context.node = node;
  if (node == 0) return;
  const uint32_t global = GlobalTransformOf(node);
  if (global != 0) {
    motion_links::CopyWords3(vdk::guest::AddressOf(&context.position[0]), global + 52);
  }
  if (context.saved_block == 0) return;
  const uint32_t linked = vdk::guest::At<ObjectStateBlock>(context.saved_block).target_node;
  if (linked == 0) return;
  context.own_moving = static_cast<uint8_t>(
      MeasureObjectMotion(context_address, vdk::guest::AddressOf(&context.own_motion[0])));
  if (GetMotionLinkNode(linked) == 0) {
    for (int i = 0; i < 3; ++i)
      context.linked_motion[i] = uint32_t{context.own_motion[i]};
    context.linked_moving = uint8_t{context.own_moving};
    return;
  }
  MeasureLinkedMotion(context, linked);
}
VDK_GUEST_FUNCTION(kBuildObjectMotionContext, BuildObjectMotionContext);

// The steps assume the object's game object, motion record, state record and its blocks: an
// object lacking any of them runs none.
void RunObjectMotionSteps(uint32_t node) {
  vdk::guest::Enter(kRunObjectMotionSteps);
  const uint32_t state = StateRecordOf(node);
  if (state == 0 || MotionRecordOf(node).address() == 0) return;
  const ObjectStateRecord& record = vdk::guest::At<ObjectStateRecord>(state);
  if (record.saved_block == 0 || record.current_block == 0) return;
  engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(state));
  const vdk::guest::StackLocal<ObjectMotionContext> context;
  BuildObjectMotionContext(node, context.address());
  const uint16_t flags = vdk::guest::At<ObjectStateBlock>(context->saved_block).half_72;
  *kMotionStepFlagA = static_cast<uint8_t>((flags >> 14) & 1);
  *kMotionStepsRan = 1;
  *kMotionStepFlagB = static_cast<uint8_t>((flags >> 5) & 1);
  vectors::kObjectContextStep1(context.address());
  vectors::kObjectContextStep2(context.address());
  vectors::kObjectContextStep3(context.address());
  vectors::kObjectContextStep4(context.address());
  if (vdk::guest::At<ObjectStateBlock>(context->current_block).target_node != 0) {
    vectors::kLinkedContextStep1(context.address());
    vectors::kLinkedContextStep2(context.address());
  }
}
VDK_GUEST_FUNCTION(kRunObjectMotionSteps, RunObjectMotionSteps);

// Without a node to read (no link, no part array, an index past it, a part without a node, a
// node without its global transform) both outputs stay unwritten.
void GetLinkedNodeAxes(uint32_t context, uint32_t out, uint32_t out2) {
  vdk::guest::Enter(kGetLinkedNodeAxes);
  const uint32_t node = LinkedAxesNode(context);
  if (node == 0) return;
  const uint32_t global = GlobalTransformOf(node);
  if (global == 0) return;
  const vdk::guest::StackLocal<Vector3> first;
  const vdk::guest::StackLocal<Vector3> third;
  engine::transform::kGetTransformAxes(vdk::GuestPtr<engine::transform::Transform>(global),
                                       first.ptr(), vdk::GuestPtr<Vector3>(out), third.ptr());
  if (out2 != 0) motion_links::CopyWords3(out2, third.address());
  for (uint32_t i = 0; i < 12; i += 4) {
    vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(out + i);
    word = uint32_t{word} ^ 0x80000000u;
  }
}
VDK_GUEST_FUNCTION(kGetLinkedNodeAxes, GetLinkedNodeAxes);

}  // namespace tavo::script::typed_values
