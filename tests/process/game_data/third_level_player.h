// The third level's player: an object under the global root that walks while the pad's right
// direction is held. Its script binds pad slot 0's control pair 2 to the pad's right (the control
// record the menu's right reads, pad_controls.h) and, every frame that player 0's control 2 is
// down, moves its owner by the player's step. The level's viewer follows the player through the
// camera rig (third_level_camera.h), so the view slot camera, posed from the viewer every frame,
// follows the walk.
//
// The player moves through the moving-object update: its motion link names a motion record, and
// its first animation action (the animation component's first word, which the level start's
// reset makes the current action) names a moving-object motion descriptor whose collision move
// resolves each frame's move against the level's collision geometry (third_level_collision.h).
// The script's move hands the update the step as the record's requested move. The collision
// move tests the player's collision sphere: the one sphere of the collision mesh its slot
// record's kind-1 list holds, centred on the player's origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_data/asset_script.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

// The condition the walk tests: player 0's control held down (the game's code binds the control
// test at this slot too).
inline constexpr uint32_t kScriptCondPlayerControlDown = 145;
// The control pair the walk reads (pair 0 is the quit's, pair 1 other level controls'), and the
// control bound to it.
inline constexpr uint32_t kPlayerWalkControl = 2;
inline constexpr uint32_t kPlayerWalkControlRecord = 47;  // the pad's right
// The walk per frame held, along x.
inline constexpr float kPlayerStep[3] = {0.25f, 0.0f, 0.0f};

// The player's script, built for base (4-byte aligned): the instance, state, suspension table,
// slot and holder as every level script has them (asset_script.h), its nodes at kScriptNodesAt,
// the step after them.
ScriptAsset BuildPlayerScript(uint32_t base);

// The player's place: its global transform (an identity transform, 16-aligned).
size_t AppendPlayerPlace(Bytes& b);

// The player object: its script (16-aligned), then the object with no object state record (not a
// permanent object, so the frame's object walk updates it and runs its script) whose node and
// animation component name the place as its global transform, and a volume component (the level
// start's reset files it in the volume that holds its place).
// The action's word naming its motion descriptor.
inline constexpr size_t kActionMotionDescriptorWord = 116;
// A game object's word naming its motion link (the cell whose first word is its motion record).
inline constexpr size_t kObjectMotionLinkWord = 8;
// The motion link's argument record, after the link's 12 bytes (the camera rig's eye and target).
inline constexpr size_t kMotionArgumentBytes = 28;

// An object's motion records (16-aligned): its motion link (naming the motion record and the
// argument record after the link), the argument record, the motion record of record_bytes whose
// state flags word holds size_flags, the motion descriptor of descriptor_bytes whose first word is
// its kind, the action naming the descriptor and the animation set of that one action. The
// object's motion link word and its animation component's first action and set name them.
struct ObjectMotionShape {
  size_t record_bytes = 0;
  uint32_t size_flags = 0;
  size_t descriptor_bytes = 0;
  uint32_t kind = 0;
};
struct ObjectMotionRecords {
  size_t motion_link = 0;
  size_t argument = 0;
  size_t motion_record = 0;
  size_t descriptor = 0;
  size_t action = 0;
  size_t set = 0;
};
ObjectMotionRecords AppendObjectMotion(Bytes& b, uint32_t base, const ObjectRecords& object,
                                       const ObjectMotionShape& shape);
// The player's collision sphere, and the steepest slope its collision move walks (rise over run).
inline constexpr float kPlayerRadius = 0.5f;
inline constexpr float kPlayerSlopeTangent = 1.0f;
// The motion descriptor's options: the vertical integration (gravity) and the collision move; the
// gravity factor (units a second squared, downwards).
inline constexpr uint32_t kPlayerMotionOptions = 0x04 | 0x20;
inline constexpr float kPlayerGravity = 100.0f;

struct PlayerRecords {
  size_t place = 0;
  ScriptAsset script;
  ObjectRecords object;
  size_t volume_component = 0;
  size_t motion_link = 0;
  size_t motion_record = 0;
  size_t descriptor = 0;
  size_t action = 0;
  size_t slot_record = 0;
  size_t collision_item = 0;  // the kind-1 list's item naming the collision mesh
  size_t collision_mesh = 0;
  size_t sphere_part = 0;
};
PlayerRecords AppendPlayer(Bytes& b, uint32_t base, uint32_t parent, size_t place);

// A node's global transform word.
inline constexpr size_t kNodeGlobalTransformWord = 0x24;

// The image values the player's motion needs: the component-kind entries of the motion link
// (kind 2) and the slot record (kind 5), the collision moves' contact buffer (the collision
// layer's contact storage) and its capacity.
std::vector<ImageBytes> PlayerMotionImageValues();

}  // namespace tavo::test::game_data
