// The way from an object node to its animation state, shared by the state and action routines.
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/action_control_records.h"
#include "motion/animation/animation_records.h"

namespace tavo::motion::animation {

using StatePtr = vdk::GuestPtr<AnimationState>;
using ActionPtr = vdk::GuestPtr<AnimationAction>;
using ClipPtr = vdk::GuestPtr<AnimationClip>;

// The game object of an object node (its word +4).
inline uint32_t ObjectOfNode(uint32_t node) {
  return vdk::guest::At<engine::scene::SceneNode>(node).owner;
}

// The animation state of an object node: word +0 of its game object.
inline StatePtr StateOfNode(uint32_t node) {
  return StatePtr(uint32_t{vdk::guest::At<engine::objects::GameObject>(ObjectOfNode(node)).animation});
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
