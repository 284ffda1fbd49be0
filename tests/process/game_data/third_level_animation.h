// The third level's animation bank and its two animated objects. The bank is a sector file
// (kAnimationBankSector) that the level's object list loads into element table 1, the level's
// table: its thirteen elements name the bank's arrays inside the file, which the level set-up's
// hook (the image's: the level's element table preparation) makes the current bank. It holds two
// animations of one channel each, whose two keys move the channel's node between two
// translations: "sway" (kSwayFrom to kSwayTo) and "lift" (kLiftFrom to kLiftTo). Every frame of
// each carries a clip event that marks the channel's place: it copies the channel node's world
// transform into the object's second placement (its animation component's +0x100), which a mesh
// under the level's volume takes as its local transform, so the draw log shows where the clip put
// the node. Two objects under the global root start their first action at the level start (the
// animation component's word +0, which the component's reset hands to the animation layer): the
// swaying object repeats sway; the lifting object plays lift once and goes on with sway (the
// action's follow-up).
//
// To give another object (the pad's player) an action of its own that the moving-object update
// runs for: its animation component's +0 the action (132 bytes: +84 a clip record of this bank,
// or 0; +116 its motion descriptor), +0x14 an animation set whose word +0x10 (the set's action
// list, the actions linked by their +80) is non-zero. An action without a clip needs no bank; one
// with a clip needs the bank current, which the level set-up's hook makes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_data/asset_mesh.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

// The bank's sector number (its file data/sector20/sector20) and the element table it fills (the
// object list item's sector slot): the level's table 1, whose file lies at the sector files' place
// for slot 1.
inline constexpr uint32_t kAnimationBankSector = 20;
inline constexpr uint32_t kAnimationBankTable = 1;
inline constexpr uint32_t kAnimationBankBase = 0x41900000 + kAnimationBankTable * 0x10000;

// The animations: frames, frame rate (frames a second), the two keys' translations (the first key
// at frame 0, the second at the last frame).
inline constexpr uint16_t kClipFrames = 20;
inline constexpr uint8_t kClipFrameRate = 30;
inline constexpr float kSwayFrom[3] = {-3.0f, 2.0f, 0.0f};
inline constexpr float kSwayTo[3] = {3.0f, 2.0f, 0.0f};
inline constexpr float kLiftFrom[3] = {0.0f, -2.0f, 0.0f};
inline constexpr float kLiftTo[3] = {0.0f, 2.0f, 0.0f};

// Where the objects' records lie in the snapshot.
struct ThirdLevelAnimationRecords {
  ObjectRecords swaying;
  ObjectRecords lifting;
  size_t set = 0;      // the animation set both objects share
  size_t actions = 0;  // sway (repeats), lift (then sway), one after the other
  size_t clips = 0;    // the sway and lift clip records
  size_t model_entry = 0;
  size_t object_item = 0;
};

// Appends the two objects (the caller links their nodes under the global root), their animation
// set, actions and clips, and the model entry and object list item that load the bank file, which
// it links after the lists' last entries.
ThirdLevelAnimationRecords AppendAnimatedObjects(Snapshot& s, uint32_t base);

// The bank file, made for kAnimationBankBase.
Bytes AnimationBankFile();

// Offsets in the bank file: the element record of an array (its count at +4 and +8) and the word
// that names the array; kind is the array's element kind (0 to 12), the channel keys' is 9.
inline constexpr uint32_t kAnimationBankKeys = 9;
size_t AnimationBankElementOffset(uint32_t kind);
size_t AnimationBankArrayWordOffset(uint32_t kind);

// The two objects' meshes (the swaying object's, then the lifting object's).
std::vector<MeshAsset> AnimatedObjectMeshes();

// Appends the meshes that show where the objects' clips put their channel's node: one mesh node
// an object under the level's volume node (the caller links them under it), whose local
// transform is the object's second placement, which the clip events set to the channel node's
// world transform. Returns the two nodes' offsets.
std::array<size_t, 2> AppendAnimatedMeshes(Bytes& b, uint32_t base, size_t volume_node,
                                           const ThirdLevelAnimationRecords& objects);

}  // namespace tavo::test::game_data
