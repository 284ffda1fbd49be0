// Scene node and transform entries reached through the image's function pointers: placing a node
// at a point under the world root, writing a translation, a point with its fourth component, the
// flag bits 0x880 over a subtree, and one-load accessors of node fields.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"

namespace tavo::engine::game {
namespace {

using vdk::guest::At;
using transform::TransformPtr;

// The bits SetSubtreeFlags sets or clears, the type-word bits that say a node has a mask word,
// the object node type, and the word +0xF8 of an object node's owner record.
inline constexpr uint32_t kSubtreeFlagBits = 0x880;
inline constexpr uint32_t kMaskedTypeBits = 0x6;
inline constexpr uint32_t kObjectNodeType = 2;
inline constexpr uint32_t kOwnerMaskWordOffset = 0xF8;
inline constexpr uint8_t kSetFlags = 0;
inline constexpr uint8_t kClearFlags = 1;

// The translation row's fourth float (+64), always the image's 1.0.
void WriteTranslationW(vdk::GuestPtr<transform::Vector4> row) {
  row.As<vdk::be_u32>()[3] = uint32_t{image::kOne.As<vdk::be_u32>()[0]};
}

// The three floats at point, moved as words, become the translation; identity becomes kind 2.
void WriteTranslation(TransformPtr t, uint32_t point) {
  if (t->kind == transform::kKindIdentity) t->kind = transform::kKindTranslation;
  const auto row = transform::TranslationRowOf(transform::MatrixOf(t));
  for (uint32_t k = 0; k < 3; ++k)
    row.As<vdk::be_u32>()[k] = uint32_t{At<vdk::be_u32>(point + 4 * k)};
  WriteTranslationW(row);
}

template <typename T>
uint32_t Address(const vdk::be_ptr<T>& link) {
  return vdk::GuestPtr<T>(link).address();
}

uint32_t ApplyFlags(uint32_t word, uint8_t mode) {
  return mode == kSetFlags ? word | kSubtreeFlagBits : word & ~kSubtreeFlagBits;
}

}  // namespace

void PlaceNodeAtRootPoint(uint32_t node_address, float x, float y, float z) {
  vdk::guest::Enter(kPlaceNodeAtRootPoint);
  kAttachObjectNodeToRoot(node_address);
  const scene::NodePtr node(node_address);
  // A node without a local transform has nothing to place (the image never makes one).
  const TransformPtr local = node->local;
  if (!local) return;
  if (local->kind == transform::kKindIdentity) local->kind = transform::kKindTranslation;
  const auto row = transform::TranslationRowOf(transform::MatrixOf(local));
  row->x = x;
  row->y = y;
  row->z = z;
  WriteTranslationW(row);
  const scene::NodePtr parent = node->parent;
  if (!parent || !parent->global || !node->global) return;
  transform::kMultiplyTransforms(node->global, parent->global, local);
}
VDK_GUEST_FUNCTION(kPlaceNodeAtRootPoint, PlaceNodeAtRootPoint);

void SetTransformTranslation(uint32_t transform_address, uint32_t point) {
  vdk::guest::Enter(kSetTransformTranslation);
  WriteTranslation(TransformPtr(transform_address), point);
}
VDK_GUEST_FUNCTION(kSetTransformTranslation, SetTransformTranslation);

void MakeHomogeneousPoint(uint32_t out, uint32_t point) {
  vdk::guest::Enter(kMakeHomogeneousPoint);
  for (uint32_t k = 0; k < 3; ++k)
    At<vdk::be_u32>(out + 4 * k) = uint32_t{At<vdk::be_u32>(point + 4 * k)};
  At<vdk::be_u32>(out + 12) = uint32_t{image::kOne.As<vdk::be_u32>()[0]};
}
VDK_GUEST_FUNCTION(kMakeHomogeneousPoint, MakeHomogeneousPoint);

// Children before their parent; the walk is bounded (links come from level data).
void SetSubtreeFlags(uint32_t root, uint32_t mode_word) {
  vdk::guest::Enter(kSetSubtreeFlags);
  const auto mode = static_cast<uint8_t>(mode_word);
  scene::WalkSubtree(
      "SetSubtreeFlags", scene::NodePtr(root),
      [](scene::NodePtr, const scene::WalkFrame*, scene::WalkFrame&) { return true; },
      [mode](const scene::WalkFrame& frame) {
        const scene::NodePtr node = frame.node;
        const uint32_t type = node->owner_kind;
        if ((type & kMaskedTypeBits) == 0 || (mode != kSetFlags && mode != kClearFlags)) return;
        node->category_mask = ApplyFlags(node->category_mask, mode);
        if (type != kObjectNodeType || node->owner == 0u) return;
        const uint32_t owner_record = At<vdk::be_u32>(node->owner);
        if (owner_record == 0) return;
        auto& word = At<vdk::be_u32>(owner_record + kOwnerMaskWordOffset);
        word = ApplyFlags(word, mode);
      });
}
VDK_GUEST_FUNCTION(kSetSubtreeFlags, SetSubtreeFlags);

void SetNodeMaskWord(uint32_t node, uint32_t word) {
  vdk::guest::Enter(kSetNodeMaskWord);
  scene::NodePtr(node)->category_mask = word;
}
VDK_GUEST_FUNCTION(kSetNodeMaskWord, SetNodeMaskWord);

// ---- One-load accessors

uint32_t GetNodeTypeWord(uint32_t node) {
  vdk::guest::Enter(kGetNodeTypeWords);
  return scene::NodePtr(node)->owner_kind;
}
VDK_GUEST_FUNCTION(kGetNodeTypeWords, GetNodeTypeWord);

uint32_t GetNodeObjectRecord(uint32_t node) {
  vdk::guest::Enter(kGetNodeObjectRecords);
  return scene::NodePtr(node)->owner;
}
VDK_GUEST_FUNCTION(kGetNodeObjectRecords, GetNodeObjectRecord);

uint32_t GetNodeFirstChild(uint32_t node) {
  vdk::guest::Enter(kGetNodeFirstChild);
  return Address(scene::NodePtr(node)->first_child);
}
VDK_GUEST_FUNCTION(kGetNodeFirstChild, GetNodeFirstChild);

uint32_t GetNodeParent(uint32_t node) {
  vdk::guest::Enter(kGetNodeParents);
  return Address(scene::NodePtr(node)->parent);
}
VDK_GUEST_FUNCTION(kGetNodeParents, GetNodeParent);

uint32_t GetNodeLocalTransform(uint32_t node) {
  vdk::guest::Enter(kGetNodeLocalTransform);
  return Address(scene::NodePtr(node)->local);
}
VDK_GUEST_FUNCTION(kGetNodeLocalTransform, GetNodeLocalTransform);

uint32_t GetNodeGlobalTransform(uint32_t node) {
  vdk::guest::Enter(kGetNodeGlobalTransforms);
  return Address(scene::NodePtr(node)->global);
}
VDK_GUEST_FUNCTION(kGetNodeGlobalTransforms, GetNodeGlobalTransform);

uint32_t GetNodeMaskWord(uint32_t node) {
  vdk::guest::Enter(kGetNodeMaskWord);
  return scene::NodePtr(node)->category_mask;
}
VDK_GUEST_FUNCTION(kGetNodeMaskWord, GetNodeMaskWord);

uint8_t GetNodeSectorFlag(uint32_t node) {
  vdk::guest::Enter(kGetNodeSectorFlag);
  return scene::NodePtr(node)->memory_phase;
}
VDK_GUEST_FUNCTION(kGetNodeSectorFlag, GetNodeSectorFlag);

uint32_t GetTransformTranslation(uint32_t t) {
  vdk::guest::Enter(kGetTransformTranslation);
  return transform::TranslationRowOf(transform::MatrixOf(TransformPtr(t))).address();
}
VDK_GUEST_FUNCTION(kGetTransformTranslation, GetTransformTranslation);

}  // namespace tavo::engine::game
