// View slots: the five slots that name the object each view follows and own the camera the view
// is rendered through; their set-up at level load, their release at level end and the per-frame
// camera update.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// The address of slot index (0 to 4), else 0.
inline constexpr vdk::guest::Entry<0x8211D7C8, uint32_t(int32_t index)> kGetViewSlot;
// The object node of slot index; 0 for an index outside 0 to 4.
inline constexpr vdk::guest::Entry<0x8211D7F8, uint32_t(uint32_t index)> kGetViewSlotObject;
// Stores the object node into slot index and activates the slot; an index outside 0 to 4 changes
// nothing.
inline constexpr vdk::guest::Entry<0x8211D820, void(uint32_t index, uint32_t object)>
    kSetViewSlotObject;
// Clears every slot's second word and active flag, then gives each listed object whose current
// state block asks for a slot (view-bound flag set, slot index not -1) that slot. Also
// ResetAnimationLayer.
inline constexpr vdk::guest::Entry<0x8211D890, void()> kResetViewSlots;
inline constexpr auto& kResetAnimationLayer = kResetViewSlots;
// Level load: the slots reset, one camera each (kind 103) bound to the slot's render view, the
// game parameter block filled and the slots reset again. Also SetUpSlotCameras.
inline constexpr vdk::guest::Entry<0x8211D930, void()> kCreateViewSlotCameras;
inline constexpr auto& kSetUpSlotCameras = kCreateViewSlotCameras;
// 1 when the node is a game object's (type 2) and the object has a state record, else 0.
inline constexpr vdk::guest::Entry<0x8211DA18, uint32_t(uint32_t node)> kRefTargetFlagSet;
// Level end: slots 3 to 0 whose object is not persistent are deactivated (slot 4 is left). Also
// AnimationCarryOver.
inline constexpr vdk::guest::Entry<0x8211DA40, void()> kReleaseLevelViewSlots;
inline constexpr auto& kAnimationCarryOver = kReleaseLevelViewSlots;
// The slot's camera placed from its object node's global transform with the axis rows X, Z and -Y
// (the camera looks along the node's -Y axis), bound to the slot's render view and the view's
// culling state rebuilt. Also UpdateViewSlotCamera (and UpdateViewObjects).
inline constexpr vdk::guest::Entry<0x8211DAA8, void(uint32_t slot)> kApplyViewSlotCamera;
inline constexpr auto& kUpdateViewSlotCamera = kApplyViewSlotCamera;
inline constexpr auto& kUpdateViewObjects = kApplyViewSlotCamera;
// The n-th listed object (0-based) counting the objects whose current state block carries the
// mark (byte 122), or 0.
inline constexpr vdk::guest::Entry<0x8211DC48, uint32_t(int32_t n)> kFindMarkedObject;
// Per frame: unless an event track plays, each listed object whose camera block in force asks
// for it is activated; then slots 3 to 0 that are active have their camera applied.
inline constexpr vdk::guest::Entry<0x8211DCC0, void()> kUpdateViewSlots;

// The most nodes a walk of the object list visits (a list from level data may loop).
inline constexpr uint32_t kMaxObjectListWalk = 0x10000;

}  // namespace tavo::motion::animation
