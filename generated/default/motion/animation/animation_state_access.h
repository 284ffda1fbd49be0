// The way from an object node to its animation state, shared by the state and action routines.
#pragma once

#include <cstdint>

#include <vdk/guest/held.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

using StatePtr = vdk::GuestPtr<AnimationState>;
using ActionPtr = vdk::GuestPtr<AnimationAction>;
using ClipPtr = vdk::GuestPtr<AnimationClip>;

// The action, when it lies whole in committed guest memory with its clip (or without one); else 0:
// an action word is the level data's (a first action, a follow-up), and one naming memory that
// holds nothing is taken as none.
inline uint32_t HeldActionOrNone(uint32_t action) {
  if (action == 0 || !vdk::guest::Holds<AnimationAction>(action)) return 0;
  const uint32_t clip = ActionPtr(action)->clip;
  return clip == 0 || vdk::guest::Holds<AnimationClip>(clip) ? action : 0;
}

// The game object of an object node (its word +4).
inline uint32_t ObjectOfNode(uint32_t node) {
  return vdk::guest::At<engine::scene::SceneNode>(node).owner;
}

// The animation state of an object node: word +0 of its game object.
inline StatePtr StateOfNode(uint32_t node) {
  return StatePtr(uint32_t{vdk::guest::At<engine::objects::GameObject>(ObjectOfNode(node)).animation});
}

// The same when the node, its game object and the state each lie whole in committed guest memory;
// a state of 0 otherwise (the node of a script call may name anything).
inline StatePtr CheckedStateOfNode(uint32_t node) {
  if (!vdk::guest::Holds<engine::scene::SceneNode>(node)) return StatePtr(0);
  const uint32_t object = ObjectOfNode(node);
  if (!vdk::guest::Holds<engine::objects::GameObject>(object)) return StatePtr(0);
  const uint32_t state = vdk::guest::At<engine::objects::GameObject>(object).animation;
  return StatePtr(vdk::guest::Holds<AnimationState>(state) ? state : 0);
}

// The action routines these topics call directly.
uint32_t GetAnimationActionSize();
uint32_t GetFollowUpAction(uint32_t action);
uint32_t IsInActionRefuseList(uint32_t action, uint32_t value);

// A float the code only moves, copied as its 32-bit word (NaN payloads kept).
inline void MoveFloat(vdk::GuestPtr<vdk::be_f32> to, vdk::GuestPtr<vdk::be_f32> from) {
  *to.As<vdk::be_u32>() = uint32_t{*from.As<vdk::be_u32>()};
}

}  // namespace tavo::motion::animation
