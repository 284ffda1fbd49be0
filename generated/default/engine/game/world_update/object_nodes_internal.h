// What the object update, the object tree walks and the object placement share: the object and
// descriptor of an object node, the first player's object, the frame counter and the time-stop
// flag, the bounded walk over a sibling chain, and the transform push that remembers whether
// it was taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/game/world_update/sector_activation_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/scene_walks.h"

namespace tavo::engine::game::object_nodes {

using scene::NodePtr;
using ObjectPtr = vdk::GuestPtr<objects::GameObject>;
using DescriptorPtr = vdk::GuestPtr<objects::DescriptorComponent>;

// The handle type word of a node that carries a game object.
inline constexpr uint32_t kObjectNodeType = 2;

// Descriptor flag byte (+0x29) bits besides kParkable and kAwake: for a player object, every
// object is in range of it; out of range of every player.
inline constexpr uint8_t kPlayerKeepsAllInRange = 0x01;
inline constexpr uint8_t kOutOfRange = 0x80;

// Behaviour flag word (+0x20) bits the walks test.
inline constexpr uint32_t kUpdatesDuringTimeStop = 0x00100000;
inline constexpr uint32_t kRangeMaintained = 0x004C0000;

inline constexpr auto kFrameCounter = kEngineFrameCounter;
// The time-stop flag: while it is set only objects with kUpdatesDuringTimeStop update.
inline constexpr auto kTimeStopFlag = kScriptPauseFlag;
inline constexpr auto kFirstPlayerRecord = objects::kDistinguishedRecords;
inline constexpr auto kGlobalRoot = kGlobalRootNode;
inline constexpr auto kDormantRoot = kDormantRootNode;

// A player record: pending object, current object node (+4), next record (+8).
using PlayerRecord = objects::DistinguishedRecord;
using PlayerRecordPtr = vdk::GuestPtr<PlayerRecord>;

inline bool IsObjectNode(NodePtr node) { return node && node->owner_kind == kObjectNodeType; }

// The node's game object (0 for a null node).
inline ObjectPtr ObjectOf(NodePtr node) { return node ? ObjectPtr(node->owner) : ObjectPtr(); }

// The descriptor of the node's object (0 when the node, its object or the descriptor is
// missing).
inline DescriptorPtr DescriptorOf(NodePtr node) {
  const ObjectPtr object = ObjectOf(node);
  return object ? DescriptorPtr(object->descriptor) : DescriptorPtr();
}

// The first player's current object node (0 without a player record).
inline NodePtr FirstPlayerObject() {
  const PlayerRecordPtr record(*kFirstPlayerRecord);
  return record ? NodePtr(record->node) : NodePtr();
}

inline NodePtr NextSibling(NodePtr node) { return node->next_sibling; }
inline NodePtr PreviousSibling(NodePtr node) { return node->prev_sibling; }

// A sibling chain walked from first over the link that next reads, with the node's next read
// before the caller handles it. It ends at a null node, after a node whose link points to itself,
// and when the walk running on this thread (a scene::RecursiveWalkStep, which also bounds the
// depth of nested walks) has spent its budget: each node of a chain costs one unit.
template <NodePtr (*kNext)(NodePtr)>
class ChainWalk {
 public:
  explicit ChainWalk(NodePtr first) : node_(first) {}
  // The next node of the chain, 0 at its end.
  NodePtr Next() {
    if (!node_ || scene::RecursiveWalkStep::Spent()) return NodePtr();
    scene::RecursiveWalkStep::Spend(1);
    const NodePtr current = node_;
    const NodePtr following = kNext(current);
    node_ = following == current ? NodePtr() : following;
    return current;
  }

 private:
  NodePtr node_;
};


// The node's transform pushed on the scene transform stack and popped again, only when the push
// was taken, so that the stack's depth is the same afterwards on every path.
class PushedTransform {
 public:
  explicit PushedTransform(NodePtr node) : pushed_(scene::kPushNodeTransform(node) != 0) {}
  ~PushedTransform() { Pop(); }
  PushedTransform(const PushedTransform&) = delete;
  PushedTransform& operator=(const PushedTransform&) = delete;
  // Pops and pushes the node again (its placement may have changed).
  void Repush(NodePtr node) {
    Pop();
    pushed_ = scene::kPushNodeTransform(node) != 0;
  }

 private:
  void Pop() {
    if (pushed_) scene::kPopTransformStack();
    pushed_ = false;
  }
  bool pushed_;
};

}  // namespace tavo::engine::game::object_nodes

namespace tavo::engine::game {

// The bodies of kUpdateObject and kUpdatePlayerRangeFlag, which the walks call directly.
void UpdateObject(uint32_t node);
void UpdatePlayerRangeFlag(uint32_t node);

}  // namespace tavo::engine::game
