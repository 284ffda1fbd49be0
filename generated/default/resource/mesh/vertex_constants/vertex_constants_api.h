// The vertex-shader constant uploads: the viewport and stage constants, the family of transform
// uploads the draw code and the draw techniques run before a draw, and the keyed pool of
// per-object constant blocks. Records and globals are in vertex_constants_records.h.
//
// Register map: c0..c3 the transposed combined transform, c6..c11 the environment constants,
// c10 + i the texture row of stage i (with the rest of the stage matrix after it), c20..c28 and
// c40..c48 two groups of four lights, c37 the viewport centre, c38 the viewport half size.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

namespace tavo::resource::mesh {

// ---- Viewport and stage constants ---------------------------------------------------------------

// c37 = (centre x, centre y, 0, 0) and c38 = (half width, -half height, K1, 0) from the device's
// current viewport, halved in integers before the conversion; written into the device's constant
// shadow with the group c36..c39 marked pending. Any argument is not read.
inline constexpr vdk::guest::Entry<0x8220F490, void()> kUploadViewportConstants;
void UploadViewportConstants();

// A material stage's texture row: a stage whose coordinate mode (+6) is not 4 becomes row 0 of
// the static stage matrix, (+44, +48, 0, 0), and the whole matrix is uploaded from
// first_register; a mode-4 stage rewrites x and y of the matrix's four rows with the fixed
// mapping and uploads nothing. stage_number is not read.
inline constexpr vdk::guest::Entry<0x8220EF58, void(uint32_t stage, uint32_t stage_number,
                                                    uint32_t first_register)>
    kApplyStageTexTransform;
void ApplyStageTexTransform(uint32_t stage, uint32_t stage_number, uint32_t first_register);
// Also called UploadStageConstants.
inline void UploadStageConstants(uint32_t stage, uint32_t index, uint32_t first_register) {
  ApplyStageTexTransform(stage, index, first_register);
}

// ---- The transform uploads ----------------------------------------------------------------------
// Each loads c37/c38, then c0..c3 with the transpose of its combined matrix, then its stages'
// rows from c10 (the current stage word 0x82AABB68 left at the last stage prepared), and returns
// 0. World is the render context's object transform, the view and projection the renderer's
// current camera matrices.

// View x projection; stage 0.
inline constexpr vdk::guest::Entry<0x8220F5A0, uint32_t()> kUploadViewProjection;
uint32_t UploadViewProjection();
// W x view x projection with W the 16 floats at world_matrix; stage 0. Also called
// UploadMatrixViewProjection.
inline constexpr vdk::guest::Entry<0x8220F798, uint32_t(uint32_t world_matrix)>
    kUploadGivenWorldViewProjection;
inline constexpr auto kUploadMatrixViewProjection = kUploadGivenWorldViewProjection;
uint32_t UploadGivenWorldViewProjection(uint32_t world_matrix);
// World x view x projection; stage 0. The argument register is not read.
inline constexpr vdk::guest::Entry<0x8220F850, uint32_t()> kUploadWorldViewProjection;
uint32_t UploadWorldViewProjection();

// The members the draw techniques and the draw lists store by address (routine words in guest
// records) take our own entries, one per routine.
inline constexpr auto kVertexConstantUploadEntries = vdk::own::kVertexConstantUploads;

// View x projection; stages 0 and 1.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(0), uint32_t()>
    kUploadViewProjectionTwoStages;
uint32_t UploadViewProjectionTwoStages();
// World x view x projection; stages 0 and 1.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(1), uint32_t()>
    kUploadWorldViewProjectionTwoStages;
uint32_t UploadWorldViewProjectionTwoStages();
// World x view x projection; stages 0, 1 and 2. Also called UploadThreeStageConstants.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(2), uint32_t()>
    kUploadWorldViewProjectionThreeStages;
inline constexpr auto kUploadThreeStageConstants = kUploadWorldViewProjectionThreeStages;
uint32_t UploadWorldViewProjectionThreeStages();
// World x view x projection; stages 0 to 3. Also called UploadFourStageConstants.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(3), uint32_t()>
    kUploadWorldViewProjectionFourStages;
inline constexpr auto kUploadFourStageConstants = kUploadWorldViewProjectionFourStages;
uint32_t UploadWorldViewProjectionFourStages();
// World x view x projection, then c6..c11 from the inverse camera transform and the object's
// 3x3 part; stage 0 only made current. Also called UploadMappedStageConstants.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(4), uint32_t()>
    kUploadEnvironmentMapping;
inline constexpr auto kUploadMappedStageConstants = kUploadEnvironmentMapping;
uint32_t UploadEnvironmentMapping();
// View x projection into c0..c3, then c10 = (0, 0, 0, 0) and c11..c13 = rows 0..2 of that
// matrix; no object and no material.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(5), uint32_t()>
    kUploadViewProjectionDefaultStage;
uint32_t UploadViewProjectionDefaultStage();
// World x view x projection and stage 0, then the first eight active lights in two groups of
// four (c20..c28, c40..c48): colours component-major scaled, positions of kind-8 lights,
// ranges.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(6), uint32_t()>
    kUploadWorldViewProjectionLit;
uint32_t UploadWorldViewProjectionLit();
// Loads nothing; returns 1.
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(7), uint32_t()>
    kUploadNoConstants;
uint32_t UploadNoConstants();
// The draw entries' callback: world x view x projection, stage 0 at c10, then c40..c74 from
// the object light constants built with identity matrices for the current material and the
// draw list's current light list (an empty one when there is none).
inline constexpr vdk::guest::Entry<kVertexConstantUploadEntries.Address(8), uint32_t()>
    kUploadObjectDrawConstants;
uint32_t UploadObjectDrawConstants();
// The technique tables' one-stage member without the object transform (view x projection,
// stage 0): UploadViewProjection under the name those tables give it.
inline constexpr auto kUploadUnlitStageConstants = kUploadViewProjection;

// ---- The per-object constant block ------------------------------------------------------------
// The fillers of a block's constants (also called SetObjectConstants, SetObjectLightConstants,
// GatherObjectLights, CopyFloat4At4, SetObjectSpacePoint and SetSplatConstants) are the instance
// constants' steps: BuildInstanceLighting, BuildMaterialConstants, GatherObjectLights,
// CopyMaterialColor1, BuildInstanceObjectVectors and BuildInstanceExtraConstants.

// The first record of the table (record_count records of 8200 bytes; record_size is not read)
// whose mark is not the in-use mark, or whose mark is and whose key equals key; 0 when none.
// The new-record flag is 1 unless the key's own record was found.
uint32_t FindKeyedBlock(uint32_t record_size, uint32_t table, uint32_t record_count, uint32_t key);

}  // namespace tavo::resource::mesh
