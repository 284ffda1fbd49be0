// The third level's camera rig: the level's viewer follows the pad's player (third_level_player.h)
// through the rig. The viewer's state blocks name the player's node as their pivot reference;
// its script restarts the rig every frame (the rig restart procedure), which settles the rig on
// the player's place and stores the eye's and the target's goals into the viewer's motion
// record; the viewer's first action names a motion descriptor of kind 0, so the
// behaviour step then runs the camera rig callback, which moves the viewer's node to the eye and
// turns it to look at the target. The view slot camera is posed from that node every frame.
//
// The viewer is a permanent object (it has an object state record), which the object walks pass
// over; as a front object (the descriptor's first-child byte) and the global root's first child,
// it is updated by the frame's first object walk, which updates the front objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_data/asset_script.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"
#include "game_data/third_level_player.h"

namespace tavo::test::game_data {

// The procedure-table index the image binds the rig restart procedure at.
inline constexpr uint32_t kScriptProcRestartRig = 620;

// Where the rig places the eye: on the sphere of kCameraEyeDistance about the player's place
// (the followed point), along the player's +y axis turned up by kCameraEyePitch (radians) about
// its x axis; the target is the player's place itself. kCameraEyeOffset is the eye's place from
// the player's that these give. The viewer updates before the player in the frame's walks, so
// the eye of a frame is set from the player's place of the frame before.
inline constexpr float kCameraEyeDistance = 10.0f;
inline constexpr float kCameraEyePitch = 0.6435011f;  // atan(6 / 8)
inline constexpr float kCameraEyeOffset[3] = {0.0f, 8.0f, 6.0f};

// The state blocks' values (all four blocks alike): the eye's distance range, the base yaw and
// pitch with no window about them, the height range of the eye, the pivot reference, the flag
// words.
inline constexpr size_t kBlockDistanceMin = 24;
inline constexpr size_t kBlockDistanceMax = 28;
inline constexpr size_t kBlockBaseYaw = 40;
inline constexpr size_t kBlockYawRange = 44;
inline constexpr size_t kBlockBasePitch = 48;
inline constexpr size_t kBlockPitchRange = 52;
inline constexpr size_t kBlockHeightMin = 96;
inline constexpr size_t kBlockHeightMax = 100;
inline constexpr size_t kBlockPivotWord = 104;
inline constexpr size_t kBlockFlagsAHalf = 112;
inline constexpr size_t kBlockFlagsBHalf = 114;
inline constexpr float kCameraHeightReach = 1000.0f;
// Flag word A: the eye and the target go straight to their goals (the write-back makes the
// rig's options unlimited, without ramps or orbit); flag word B: the aim held (0x0020: no pitch
// correction of the spot), no orbit retarget (0x0004: the yaw is not chased from where the eye
// is, so the spot keeps the window's yaw) and the second-source bit (0x0002: the followed point
// is the pivot's place itself, not the mean of the samples a rig restart takes from a pivot
// whose motion record has a status).
inline constexpr uint16_t kCameraFlagsA = 0x0055;
inline constexpr uint16_t kCameraFlagsB = 0x0026;

// The descriptor's first-child byte: a front object, linked first and updated by the frame's
// first walk.
inline constexpr size_t kDescriptorFrontByte = 0x28;

// The viewer's script, built for base (4-byte aligned): the instance, state, suspension table,
// slot and holder as every level script has them (asset_script.h), its nodes at kScriptNodesAt:
// the rig restart, every frame.
ScriptAsset BuildCameraScript(uint32_t base);

struct CameraRigRecords {
  ScriptAsset script;
  size_t motion_link = 0;
  size_t motion_record = 0;  // the full-size motion record the rig's goals are stored into
  size_t pose = 0;           // the rig's eye and target (the link's 28-byte argument record)
  size_t descriptor = 0;     // the kind-0 motion descriptor
  size_t action = 0;
};
// Makes the viewer (appended by AppendLevelObject as the viewer, its global transform its own) a
// follower: appends its script and its motion records (right after the viewer, so that a cut of
// the snapshot inside a later object leaves the viewer whole), places it at its first eye, and
// writes the rig's values into its four state blocks.
CameraRigRecords AppendCameraRig(Bytes& b, uint32_t base, const ObjectRecords& viewer);

// Makes the pad's player the level's main player, whom the viewer follows: appends its player
// record, the head of the player record chain before the walker's record (third_level_sectors.h:
// no pending node, the player's node current, the walker's record next), and names the player's
// node as the pivot reference of the viewer's four state blocks. The state record's reset at the
// level start makes the main player's node the default block's pivot reference (and the current
// block is reloaded from it), so the blocks' own word is what the run uses.
size_t AppendLeadPlayerRecord(Bytes& b, uint32_t base, const ObjectRecords& viewer,
                              size_t player_node, size_t next_record);

// The image values the rig reads: the angle constants its windows wrap by and the tuning block's
// angle step (the image's procedure table binds the rig restart procedure at
// kScriptProcRestartRig, game_image_data.cpp).
std::vector<ImageBytes> CameraRigImageValues();

}  // namespace tavo::test::game_data
