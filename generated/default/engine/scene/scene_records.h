// The scene tree's node record, as code outside the scene hierarchy reads it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::scene {

// Owner kinds of a scene node (its first word).
inline constexpr uint32_t kOwnerGameObject = 2;
inline constexpr uint32_t kOwnerSector = 4;  // a volume node: the owner is its Volume

// A scene node (128 bytes). Only the fields read outside the scene code are named.
struct SceneNode {
  vdk::be_u32 owner_kind;
  vdk::be_u32 owner;
  vdk::be_ptr<SceneNode> first_child;
  vdk::Pad<8> unused_12;
  vdk::be_ptr<SceneNode> next_sibling;
  vdk::Pad<104> unused_24;
};
VDK_RECORD_SIZE(SceneNode, 128);
VDK_RECORD_OFFSET(SceneNode, owner, 4);
VDK_RECORD_OFFSET(SceneNode, first_child, 8);
VDK_RECORD_OFFSET(SceneNode, next_sibling, 20);

// The scene module's count of saved vertex-light copies: 0 until the first copy is made, then 1.
// The scene-node update, the level loader and the saved entry-table copies read it. Not placed by
// the console image's known data: chosen in the unused run at the end of the data segment.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedCopyCount{0x82CDD840};

}  // namespace tavo::engine::scene
