// The sound engine's one red-black tree: nodes, the shared nil node, insertion, erasure, bounds
// and walks. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::framework {

// A node; the key starts at +16, the value follows it (24-byte nodes for a 32-bit key and value,
// 32-byte nodes for larger elements). Leaves and the root's parent link are the shared nil node.
struct SoundTreeNode {
  vdk::be_u32 left;
  vdk::be_u32 parent;
  vdk::be_u32 right;
  vdk::be_u32 colour;
};
VDK_RECORD_SIZE(SoundTreeNode, 16);
VDK_RECORD_OFFSET(SoundTreeNode, parent, 4);
VDK_RECORD_OFFSET(SoundTreeNode, right, 8);
VDK_RECORD_OFFSET(SoundTreeNode, colour, 12);
inline constexpr uint32_t kSoundTreeKeyOffset = 16;

// A tree: the head node (its left and right links are the tree's first and last nodes, itself
// when empty; its parent link the root), a byte the constructors clear, the element count.
struct SoundTree {
  vdk::be_u32 head;
  vdk::be_u8 flag;
  vdk::Pad<3> unused_5;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(SoundTree, 12);
VDK_RECORD_OFFSET(SoundTree, flag, 4);
VDK_RECORD_OFFSET(SoundTree, count, 8);

// The shared nil node of every tree; every erase writes its parent link.
inline constexpr vdk::GuestPtr<SoundTreeNode> kSoundTreeNil{0x8283757C};

}  // namespace tavo::sound::framework
