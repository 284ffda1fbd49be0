// Helpers the tree's files share: node access, the nil node, the walk bound and allocation.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework::tree_detail {

inline constexpr uint32_t kRed = 0;
inline constexpr uint32_t kBlack = 1;
inline constexpr uint32_t kNil = kSoundTreeNil.address();

// No red-black tree held in 32-bit memory is deeper than 64 levels; a walk that goes further
// meets links that loop and stops.
inline constexpr uint32_t kMaxWalkDepth = 128;

inline SoundTreeNode& Node(uint32_t node) {
  return vdk::guest::At<SoundTreeNode>(node);
}
inline uint32_t Left(uint32_t node) {
  return Node(node).left;
}
inline uint32_t Right(uint32_t node) {
  return Node(node).right;
}
inline uint32_t Parent(uint32_t node) {
  return Node(node).parent;
}
inline uint32_t Colour(uint32_t node) {
  return Node(node).colour;
}
inline bool IsHead(uint32_t node) {
  return Colour(node) == kRed && Parent(Parent(node)) == node;
}

uint32_t AllocNode(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor);
void FreeNode(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor, uint32_t node);

// Logs a refused operation on "sound" once per kind of refusal.
void WarnOnce(const char* what);

}  // namespace tavo::sound::framework::tree_detail
