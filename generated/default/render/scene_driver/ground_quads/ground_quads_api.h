// The ground quads drawn under objects and the ground probe: what the level loading, the frame
// step, the object drawing and the image's tables call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/scene_driver/ground_quads/ground_quad_records.h"

namespace tavo::render::scene_driver {

// ---- Level set-up and the frame's list

// Creates (when create is non-zero and they are missing) the shared material and the ten quad
// meshes on channels 0 and 1, resets the material, copies the view group and builds the meshes'
// GPU buffers. With create 0 before any material exists it does nothing. The game-data load calls
// it with the engine's view group and 1. Also PrepareOverlayMaterial.
void SetUpGroundQuads(uint16_t view_group, uint32_t create);
// Releases the GPU buffers of the quad meshes; the meshes and the material stay for the next
// set-up. The argument is not read.
void ReleaseGroundQuads(uint16_t view_group);
// Empty the frame's list of quad objects (the scene drawing's and the frame step's; the frame
// step's answers the address of the list's count, the scene driver's per-frame word).
void ResetGroundQuadList();
inline constexpr vdk::guest::Entry<0x822E2740, uint32_t()> kResetGroundQuadListFrame;
uint32_t ResetGroundQuadListFrame();
// 1 when the node received a quad in this frame so far, else 0.
uint32_t IsInGroundQuadList(uint32_t node);

// ---- Drawing: the object drawing calls this for every object it draws

// The per-draw ground effect of an object node standing in volume_node: the height value for an
// object that qualifies for the height shader, else its ground quad (built once per frame, drawn
// again in later views and passes).
void ObjectGroundQuadHook(uint32_t view, uint32_t node, uint32_t volume_node, uint32_t draw_flags);
// Builds (or draws again) the node's quad and draws it.
void BuildGroundQuad(uint32_t view, uint32_t node, uint32_t volume_node, uint32_t draw_flags);
// Draws one quad mesh with the node's quad material and an alpha taken from the node.
void DrawGroundQuad(uint32_t view, uint32_t node, uint32_t volume_node, uint32_t draw_flags,
                    uint32_t mesh);
// The z at (x, y) of the plane through centre with the normal.
float PlaneHeightAt(vdk::GuestPtr<engine::transform::Vector3> centre,
                    vdk::GuestPtr<engine::transform::Vector3> normal, float inverse_normal_z,
                    float x, float y);

// ---- The ground probe

// Casts a segment of max_distance down from point (3 floats) for node standing in volume_node; 1
// when a surface that can be stood on was met, with the nearest hit's point written to out_hit
// (when not 0), else 0 with out_hit untouched.
uint32_t ProbeGroundBelow(uint32_t point, uint32_t out_hit, float max_distance, uint32_t node,
                          uint32_t volume_node);
// For an object that qualifies for the height shader: measures its height above the ground (and
// the layer below it) and hands it to the renderer; returns the qualification (0: nothing done).
uint32_t PublishHeightAboveGround(uint32_t node, uint32_t volume_node);

// ---- Reached only through the image's tables

// A zero-filled 16-byte block of the first channel.
uint32_t CreateZeroRecord16();
void GroundQuadNoOp();

// Field accessors of a scene node, its object and its volume (the node's parent, type, payload,
// global transform, draw flags and the volume's neighbours are volumes/volumes_api.h's).
uint32_t GetFirstWord(uint32_t record);
uint32_t GetFirstWordB(uint32_t record);
uint32_t GetFirstWordC(uint32_t record);
uint32_t GetRecordSecondWord(uint32_t record);
uint32_t GetRecordSecondWordB(uint32_t record);
uint32_t GetRecordSecondWordC(uint32_t record);
uint32_t IsNodeMarked(uint32_t node);
float GetNodeAlpha(uint32_t node);
uint32_t GetNodeDrawInfo(uint32_t node);
uint32_t GetVolumeGroupHead(uint32_t volume_node);
uint32_t GetVolumeGroupCount(uint32_t volume_node);
uint32_t GetGroundQuadMode(uint32_t node);
uint32_t GetGroundQuadMaterial(uint32_t node);

}  // namespace tavo::render::scene_driver
