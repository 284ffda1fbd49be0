// The scene tree's records and globals: the 128-byte node, the stamp that says which global
// transforms are current, the stack of world transforms, the stack of view transforms and the
// list of marked nodes.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::engine::scene {

// Owner kinds of a scene node (its first word): what the owner word points to.
inline constexpr uint32_t kOwnerNone = 1;        // a plain grouping node
inline constexpr uint32_t kOwnerGameObject = 2;  // a GameObject
inline constexpr uint32_t kOwnerSector = 4;      // a volume node: the owner is its Volume

// A scene node (128 bytes). The first two words have the layout of an object handle.
struct SceneNode {
  vdk::be_u32 owner_kind;
  vdk::be_u32 owner;
  vdk::be_ptr<SceneNode> first_child;
  vdk::be_ptr<SceneNode> last_child;
  vdk::be_s32 child_count;
  vdk::be_ptr<SceneNode> next_sibling;
  vdk::be_ptr<SceneNode> prev_sibling;
  vdk::be_ptr<SceneNode> parent;
  vdk::be_ptr<transform::Transform> local;   // relative to the parent; 0 until the owner sets one
  vdk::be_ptr<transform::Transform> global;  // world space, allocated with the node
  vdk::be_s32 stamp;                         // compared with kGlobalUpdateStamp
  vdk::be_u32 category_mask;                 // which walks may visit the node
  vdk::be_u32 flags;                         // kNodeFlag... below
  vdk::be_u32 visual_volume;                 // a box or a sphere (flag 0x10), 0 for none
  vdk::be_u32 collision_volume;
  transform::Vector3 offset;
  vdk::be_f32 opacity;
  vdk::be_u32 marker_value;  // valid while kNodeFlagMarker is set
  vdk::be_u32 draw_parameter;
  vdk::be_u32 lighting_mode;  // 0: default lighting; else the three vectors below
  transform::Vector3 lighting[3];
  vdk::be_u8 view_slot;  // the view slot whose marked-node pass draws the node
  vdk::be_u8 spare_125;
  vdk::be_u8 memory_phase;  // non-zero: the volume walks switch the memory phase here
  vdk::Pad<1> unused_127;
};
VDK_RECORD_SIZE(SceneNode, 128);
VDK_RECORD_OFFSET(SceneNode, owner, 4);
VDK_RECORD_OFFSET(SceneNode, first_child, 8);
VDK_RECORD_OFFSET(SceneNode, child_count, 16);
VDK_RECORD_OFFSET(SceneNode, next_sibling, 20);
VDK_RECORD_OFFSET(SceneNode, parent, 28);
VDK_RECORD_OFFSET(SceneNode, local, 32);
VDK_RECORD_OFFSET(SceneNode, stamp, 40);
VDK_RECORD_OFFSET(SceneNode, flags, 48);
VDK_RECORD_OFFSET(SceneNode, collision_volume, 56);
VDK_RECORD_OFFSET(SceneNode, offset, 60);
VDK_RECORD_OFFSET(SceneNode, opacity, 72);
VDK_RECORD_OFFSET(SceneNode, lighting_mode, 84);
VDK_RECORD_OFFSET(SceneNode, lighting, 88);
VDK_RECORD_OFFSET(SceneNode, view_slot, 124);
VDK_RECORD_OFFSET(SceneNode, memory_phase, 126);

using NodePtr = vdk::GuestPtr<SceneNode>;

// Node flags (+48).
inline constexpr uint32_t kNodeFlagNoHits = 0x1;           // left out of segment queries
inline constexpr uint32_t kNodeFlagHidden = 0x2;           // not drawn itself; children are
inline constexpr uint32_t kNodeFlagTranslationOnly = 0x4;  // global is a pure translation
inline constexpr uint32_t kNodeFlagBoxVolumes = 0x10;      // volumes are boxes, else spheres
inline constexpr uint32_t kNodeFlagMarked = 0x20;          // drawn by the marked-node pass only
inline constexpr uint32_t kNodeFlagDescendHits = 0x200;    // descend past a missed collision volume
inline constexpr uint32_t kNodeFlagDescendView = 0x800;    // descend past a culled visual volume
inline constexpr uint32_t kNodeFlagUnlit = 0x20000;        // lights leave the node alone
inline constexpr uint32_t kNodeFlagPassParams = 0x40000;   // marked-pass parameters given
inline constexpr uint32_t kNodeFlagMarker = 0x80000;       // the marker value is valid
inline constexpr uint32_t kMarkFlags = kNodeFlagMarked | kNodeFlagNoHits;

// What the two-valued flag tests (the descend flags, flag 0x20000) return for a set flag.
inline constexpr uint32_t kFlagTestSet = 2;

// ---- Update stamps ---------------------------------------------------------------------------

// The stamp of the current frame: a node whose stamp equals it has a current global transform.
// Its sequence skips -1, the stamp of a pinned node.
inline constexpr vdk::GuestPtr<vdk::be_s32> kGlobalUpdateStamp{0x82CA6588};
inline constexpr int32_t kPinnedStamp = -1;

// ---- The world transform stack ---------------------------------------------------------------

inline constexpr uint32_t kTransformStackSlots = 50;
inline constexpr vdk::GuestPtr<vdk::be_u32> kTransformStackDepth{0x82B91F98};
inline constexpr vdk::GuestPtr<vdk::be_ptr<transform::Transform>> kTransformStack{0x82CA76A0};
// The top of the stack, published after every push and pop into both words.
inline constexpr vdk::GuestPtr<vdk::be_ptr<transform::Transform>> kStackTopCopy{0x82CA769C};
inline constexpr vdk::GuestPtr<vdk::be_ptr<transform::Transform>> kCurrentSceneTransform{
    0x82C44A70};
// The running frame of ComputeNodeGlobalTransform.
inline constexpr vdk::GuestPtr<vdk::be_ptr<transform::Transform>> kRunningFrame{0x82CA6584};

// ---- The view transform stack ----------------------------------------------------------------

inline constexpr uint32_t kViewStackSlots = 50;
inline constexpr vdk::GuestPtr<vdk::be_u32> kViewStackCount{0x82CA65C0};
inline constexpr vdk::GuestPtr<transform::Transform> kViewStack{0x82CA65E0};  // by value
inline constexpr vdk::GuestPtr<vdk::be_ptr<transform::Transform>> kCurrentViewTransform{0x82CA6580};

// ---- The marked-node list --------------------------------------------------------------------

inline constexpr uint32_t kMarkedSlots = 32;
inline constexpr vdk::GuestPtr<vdk::be_ptr<SceneNode>> kMarkedNodes{0x82CA6480};
inline constexpr vdk::GuestPtr<vdk::be_s16> kMarkedCount{0x82B91FA0};
inline constexpr vdk::GuestPtr<vdk::be_ptr<SceneNode>> kSavedMarkedNodes{0x82CA6500};
inline constexpr vdk::GuestPtr<vdk::be_s16> kSavedMarkedCount{0x82B91FA4};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedMarkedLevels{0x82CA65A0};  // one per saved slot
inline constexpr vdk::GuestPtr<vdk::be_u8> kMarkedScopeLevel{0x82B91F9C};

// The scene module's count of saved vertex-light copies: 0 until the first copy is made, then 1.
// The scene-node update, the level loader and the saved entry-table copies read it. Not placed by
// the console image's known data: placed by this port (placed_globals.h).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedCopyCount{placed::kSavedCopyCount.first};

}  // namespace tavo::engine::scene
