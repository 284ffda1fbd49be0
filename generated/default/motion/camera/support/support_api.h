// Support nodes, carried children and the scripted placement and turning of moving objects.
// A moving object rides on its support: its scene node hangs below the support's node and its
// full motion record remembers the support (+636); a locked support (behaviourFlags 0x40000000)
// is kept by the per-frame tracking. The entries the script built-ins call (placement, facing,
// turning, height, attaching and releasing) are declared in camera_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// ---- Support nodes

// The child moved to the end of the parent's child list (as the animation layer's
// AppendChildSceneNode, which it runs); a child that is the parent or one of its ancestors
// stays where it is.
inline constexpr vdk::guest::Entry<0x821BA6D8, void(uint32_t parent, uint32_t child)>
    kAppendChildNode;
// Unless locked: the support recorded (full records) and the node moved under the support.
inline constexpr vdk::guest::Entry<0x821BA7F8,
                                   void(uint32_t record, uint32_t node, uint32_t support)>
    kAttachObjectToSupport;
inline constexpr auto kUnlinkMotionNode = kAttachObjectToSupport;
// Unless locked: the support cleared (full records) and the node moved under the scene root,
// keeping its global transform.
inline constexpr vdk::guest::Entry<0x821BA8A0, void(uint32_t record, uint32_t node)>
    kDetachObjectFromSupport;
inline constexpr auto kDetachFromCarrier = kDetachObjectFromSupport;
// Full records after the collision move: attaches the node to the owner of the support contact
// the move recorded, moves it from one carrier to another or detaches it; 1 when the attachment
// changed, else 0.
inline constexpr vdk::guest::Entry<0x821BABC0, uint32_t(uint32_t record, uint32_t node)>
    kUpdateSupportNode;
inline constexpr auto kUpdateCarrierAttachment = kUpdateSupportNode;

// ---- Carried children

// Applies the carrier's motion of the frame (current transform after the inverse start) to the
// motion record of every direct child node that is a game object with a kind-1 descriptor, and
// writes the child's node.
inline constexpr vdk::guest::Entry<0x821BAB38, void(uint32_t record, uint32_t node, uint32_t start,
                                                    uint32_t start_inverse)>
    kCarryChildObjects;
// One child: its previous and current transforms carried, kept upright when the carrier turned
// (unless the child's behaviourFlags has 0x1000), then copied into its node.
inline constexpr vdk::guest::Entry<0x821BA908,
                                   void(uint32_t child_record, uint32_t child_node, uint32_t start,
                                        uint32_t start_inverse, uint32_t carrier_current)>
    kCarryChildObject;
// Most children one carrier visits in a frame (a sibling chain from level data or scripts may
// loop).
inline constexpr uint32_t kMaxCarriedChildren = 4096;

// ---- Scripted turning

// Replaces the wanted facing a script stored in the full record's status (+292) by the signed
// turn angle (+288) from the present facing about (0, 0, 1).
inline constexpr vdk::guest::Entry<0x821ADD78, void(uint32_t node)> kConvertFacingToTurn;

}  // namespace tavo::motion::camera
