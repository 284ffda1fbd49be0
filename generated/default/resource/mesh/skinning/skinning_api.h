// Skinning of the render meshes and the instance constants that carry a skinned instance's bone
// palette: welding the two index streams of a skinned record into 72-byte vertices, packing and
// expanding bone palettes, blending positions through up to four bones on the processor, the GPU
// skinning pass with the screen quad that follows it, and the steps that fill an instance's
// constant block (instance_constants_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"
#include "render/context/draw_list_records.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/device_objects_records.h"
#include "resource/mesh/skinning/instance_constants_records.h"
#include "resource/mesh/mesh_class_records.h"

namespace tavo::resource::mesh {

// ---- Skinned vertices

// One welded vertex: position index and texture-coordinate index.
struct CornerIndexPair {
  vdk::be_u32 position_index;
  vdk::be_u32 tex_index;
};
VDK_RECORD_SIZE(CornerIndexPair, 8);

// The 72-byte vertex of a skinned mesh: the processor skinning reads its position, weights and
// bone indices (streams at +0, +32, +48).
inline constexpr uint32_t kSkinInfluences = 4;
struct SkinnedVertex {
  vdk::be_f32 position[3];
  vdk::be_f32 normal[3];
  vdk::be_f32 tex[2];
  vdk::be_f32 weights[kSkinInfluences];
  vdk::be_u16 bone_indices[kSkinInfluences];
  vdk::be_f32 spare[4];
};
VDK_RECORD_SIZE(SkinnedVertex, 72);
VDK_RECORD_OFFSET(SkinnedVertex, weights, 32);
VDK_RECORD_OFFSET(SkinnedVertex, bone_indices, 48);
VDK_RECORD_OFFSET(SkinnedVertex, spare, 56);

// The stored triangle record: the two u16 index streams (position, texture coordinate) and the
// texture coordinates (two floats each).
struct TriangleIndexRecord {
  vdk::Pad<12> unused_0;
  vdk::be_u32 position_indices;
  vdk::be_u32 tex_indices;
  vdk::Pad<4> unused_20;
  vdk::be_u32 tex_coords;
};
VDK_RECORD_OFFSET(TriangleIndexRecord, position_indices, 12);
VDK_RECORD_OFFSET(TriangleIndexRecord, tex_coords, 24);

// The stored geometry: position and normal arrays (three floats each).
struct SkinSourceGeometry {
  vdk::be_u32 positions;
  vdk::be_u32 normals;
};

// The influences of one position: the 4-byte entries, their number at +6.
struct SkinInfluenceList {
  vdk::be_u32 entries;
  vdk::Pad<2> unused_4;
  vdk::be_u8 count;
  vdk::Pad<1> unused_7;
};
VDK_RECORD_SIZE(SkinInfluenceList, 8);
VDK_RECORD_OFFSET(SkinInfluenceList, count, 6);
struct SkinInfluence {
  vdk::be_u16 weight;
  vdk::be_u8 bone_number;  // 1-based
  vdk::be_u8 unused_3;
};
VDK_RECORD_SIZE(SkinInfluence, 4);

// The value of an absent influence (weights and the spare floats) and the scale of the stored
// 16-bit weights: the image's data, addresses not known; a full weight of 65535 gives 1.
inline constexpr float kNoInfluence = 0.0f;
inline constexpr float kSkinWeightScale = 1.0f / 65535.0f;

// A geometry's skin (its attachment of kind 13): the influence lists of its positions, one
// 8-byte list per position, then a second array and the two counts.
struct SkinAttachment {
  vdk::be_u32 influences;  // SkinInfluenceList per position
  vdk::be_u32 second_array;
  vdk::be_u16 position_count;
  vdk::be_u8 second_count;
  vdk::Pad<1> unused_11;
};
VDK_RECORD_SIZE(SkinAttachment, 12);
VDK_RECORD_OFFSET(SkinAttachment, position_count, 8);
// The influence list of a position of the skin, 0 when the skin has none for it.
uint32_t GetSkinInfluences(uint32_t position_index, uint32_t skin);

// 1 when pairs[0, count) holds (position_index, tex_index); the first match's index, or count,
// goes to found_index.
uint32_t FindIndexPair(vdk::GuestPtr<vdk::be_u32> found_index, uint32_t position_index,
                       uint32_t tex_index, uint32_t count, vdk::GuestPtr<CornerIndexPair> pairs);

// Welds the corners of triangle_count triangles into vertices (one per distinct pair) with their
// skin influences; remap receives each corner's vertex, vertex_count the number made. The outputs
// hold 3 x triangle_count entries. A bone number outside 1..32 gives no influence.
void BuildSkinnedVertices(vdk::GuestPtr<SkinnedVertex> vertices, vdk::GuestPtr<vdk::be_u16> remap,
                          vdk::GuestPtr<CornerIndexPair> pairs,
                          vdk::GuestPtr<vdk::be_u32> vertex_count,
                          vdk::GuestPtr<vdk::be_u32> triangle_count,
                          vdk::GuestPtr<TriangleIndexRecord> index_record, uint32_t geometry);

// ---- Bone palettes

// Columns 0, 1 and 2 of the row-major matrix m as three registers row_stride registers apart.
void StoreBoneColumns(vdk::GuestPtr<ConstantRegister> destination, uint32_t row_stride,
                      vdk::GuestPtr<ConstantMatrix> m);

// Packs registers / 3 bones of the pose (PoseBone records) into the planes at destination.
// Returns 1.
uint32_t ConvertBonePalette(vdk::GuestPtr<PoseBone> pose, uint32_t registers,
                            vdk::GuestPtr<ConstantRegister> destination);
// Also called PackBoneMatrices.
inline uint32_t PackBoneMatrices(vdk::GuestPtr<PoseBone> bones, uint32_t registers,
                                 vdk::GuestPtr<ConstantRegister> destination) {
  return ConvertBonePalette(bones, registers, destination);
}

// rows 16-byte rows from three planes of rows floats each: row i = (X[i], Y[i], Z[i], w) with w
// 1 for every fourth row (i mod 4 = 3) and 0 otherwise.
void ExpandBonePalette(uint32_t out, uint32_t rows, uint32_t planes);
// The 32 matrices of the block's bone palette.
void ExpandPosePalette(vdk::GuestPtr<BoneMatrices> out, vdk::GuestPtr<InstanceConstantBlock> block);
// One matrix from planes of `bones` registers each; element points at the bone's plane-0
// register.
void UnpackBoneMatrix(vdk::GuestPtr<ConstantMatrix> out, uint32_t bones, uint32_t element);

// ---- Processor skinning

// Blends count positions through up to four bones each: the weights in order until one is not
// above 0 (a bone index outside the 32-bone palette ends them likewise), the remaining weight
// going to the untransformed position. dst must not overlap src.
void SkinPositions(uint32_t dst, uint32_t dst_stride, uint32_t src, uint32_t src_stride,
                   uint32_t weights, uint32_t weight_stride, uint32_t bone_indices,
                   uint32_t bone_index_stride, vdk::GuestPtr<BoneMatrices> palette, uint32_t count);
// One position (also called SkinPosition).
inline void SkinPosition(uint32_t result, uint32_t position, uint32_t weights,
                         uint32_t bone_indices, vdk::GuestPtr<BoneMatrices> palette) {
  SkinPositions(result, 0, position, 0, weights, 0, bone_indices, 0, palette, 1);
}
// Skins the mesh's streams when it carries a processor skinning description and its buffers,
// and the streams lie inside the mesh's vertex copy and positions blocks.
void ApplyCpuSkinning(vdk::GuestPtr<SkinnedMesh> mesh, vdk::GuestPtr<BoneMatrices> palette);
// Whether the mesh's skinning streams lie inside its blocks (vertex_count vertices of at least 72
// bytes in the copy, 12 bytes each in the positions).
bool SkinStreamsFitBlocks(vdk::GuestPtr<SkinnedMesh> mesh);

// ---- GPU skinning pass

// Raised by every GPU-skinned draw; the screen quad that follows lowers it.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSkinPassFlag{0x82B399E0};
// The shared render-state block (render/resources): its matrix at +1056 is the skinning pass's
// transform.
using render::resources::kSharedRenderStateBlock;
inline constexpr uint32_t kSkinPassTransformOffset = 1056;
// The slots of the skinning shader and its declaration in the renderer's tables.
inline constexpr uint32_t kSkinPassVertexShader = 11;
inline constexpr uint32_t kSkinPassDeclaration = 10;
// The quad's extent (the image's data).
inline constexpr vdk::GuestPtr<vdk::be_f32> kSkinQuadHeight{0x82009214};
inline constexpr vdk::GuestPtr<vdk::be_f32> kSkinQuadWidth{0x820091C8};
inline constexpr uint32_t kSkinQuadColour = 0x64969696;

struct SkinQuadVertex {
  vdk::be_f32 x, y, z, w;
  vdk::be_u32 colour;
};
VDK_RECORD_SIZE(SkinQuadVertex, 20);

void SetScreenVertex(vdk::GuestPtr<SkinQuadVertex> out, float x, float y, float z, float w,
                     uint32_t colour);
// Draws the mesh with the bone palette of the block on the GPU when its description allows it.
void DrawGpuSkinnedMesh(vdk::GuestPtr<SkinnedMesh> mesh, uint32_t scratch,
                        vdk::GuestPtr<InstanceConstantBlock> block);
// The grey multiplied quad after a frame's GPU-skinned draws; once per raised flag.
void DrawSkinPassScreenQuad();

// ---- Instance constants

// The relative transform's fourth column for rows 0 and 1 (the image's data).
inline constexpr vdk::GuestPtr<vdk::be_f32> kRelativeTransformW{0x82012620};

// Fills the block's constants in five steps, stopping at the first that fails; arguments 2, 3,
// 7 and 13 are not used. base everywhere below is the block + kInstanceConstantBase. Also called
// FillObjectConstants (whose callers name the block by its base) and FillDrawParamInstance (the
// render-parameter instance's fill).
uint32_t BuildInstanceConstants(vdk::GuestPtr<InstanceConstantBlock> block, uint32_t a2,
                                uint32_t a3, uint32_t a4, uint32_t a5, uint32_t a6, uint32_t a7,
                                uint32_t a8, uint32_t a9, uint32_t a10, uint32_t a11, uint32_t a12,
                                uint32_t a13, uint32_t a14);
// The bone palette from the pose's bones. Returns 1.
uint32_t BuildBonePaletteStep(uint32_t base, vdk::GuestPtr<PoseBone> pose);
// inverse(b) x a, the rows' fourth elements replaced by (c, c, 0, 1). Returns 1.
uint32_t StoreRelativeTransform(uint32_t base, vdk::GuestPtr<ConstantMatrix> a,
                                vdk::GuestPtr<ConstantMatrix> b);
// The falloff of a ranged light (outer range +12, inner +16) between two points; out receives
// (to - from, 0).
float ComputeLightFalloff(vdk::GuestPtr<render::context::Light> light,
                          vdk::GuestPtr<vdk::graphics::Vec3Record> from,
                          vdk::GuestPtr<vdk::graphics::Vec3Record> to,
                          vdk::GuestPtr<ConstantRegister> out);
// The material's second colour (+20).
void CopyMaterialColor2(vdk::GuestPtr<ConstantRegister> destination,
                        vdk::GuestPtr<render::geometry::Material> material);
// The material's first colour (+4); also called CopyFloat4At4.
void CopyMaterialColor1(vdk::GuestPtr<ConstantRegister> destination,
                        vdk::GuestPtr<render::geometry::Material> material);
inline void CopyFloat4At4(vdk::GuestPtr<ConstantRegister> destination,
                          vdk::GuestPtr<render::geometry::Material> material) {
  CopyMaterialColor1(destination, material);
}
// The texture-coordinate offsets of each stage in use (1 to 4 stages) as x and y of a register.
void CopyStageMotion(vdk::GuestPtr<ConstantRegister> destination,
                     vdk::GuestPtr<render::geometry::Material> material);
// Also called LightAttenuation, CopyFloat4At20 and CopyMaterialStageValues.
inline float LightAttenuation(vdk::GuestPtr<render::context::Light> light,
                              vdk::GuestPtr<vdk::graphics::Vec3Record> light_position,
                              vdk::GuestPtr<vdk::graphics::Vec3Record> object_position,
                              vdk::GuestPtr<ConstantRegister> out) {
  return ComputeLightFalloff(light, light_position, object_position, out);
}
inline void CopyFloat4At20(vdk::GuestPtr<ConstantRegister> destination,
                           vdk::GuestPtr<render::geometry::Material> material) {
  CopyMaterialColor2(destination, material);
}
inline void CopyMaterialStageValues(vdk::GuestPtr<ConstantRegister> destination,
                                    vdk::GuestPtr<render::geometry::Material> material) {
  CopyStageMotion(destination, material);
}

// The lighting step: vectors a and b at +0 and +16, the transposed world x view x projection at
// +32, the lights of the list gathered into the two banks with the ambient colour, the
// material's two colours and its stages' coordinate motion. Returns 1. Also called
// SetObjectConstants.
uint32_t BuildInstanceLighting(uint32_t base, vdk::GuestPtr<ConstantRegister> vector_a,
                               vdk::GuestPtr<ConstantRegister> vector_b,
                               vdk::GuestPtr<ConstantMatrix> projection,
                               vdk::GuestPtr<ConstantMatrix> view,
                               vdk::GuestPtr<ConstantMatrix> world,
                               vdk::GuestPtr<render::geometry::Material> material,
                               vdk::GuestPtr<render::context::InstanceLightList> lights);
// The lights and the two material colours only, for registers laid out from record + 640 (the
// block's lighting registers of a block that starts 544 bytes after record). matrix_a and
// matrix_b are not read. Also called SetObjectLightConstants.
void BuildMaterialConstants(uint32_t record, vdk::GuestPtr<ConstantMatrix> matrix_a,
                            vdk::GuestPtr<ConstantMatrix> matrix_b,
                            vdk::GuestPtr<ConstantMatrix> world,
                            vdk::GuestPtr<render::geometry::Material> material,
                            vdk::GuestPtr<render::context::InstanceLightList> lights);
inline constexpr uint32_t kMaterialConstantsBlockOffset = 544;
// Gathers at most eight lights of the list into the two banks (four each) and sums the ambient
// colour; inverse_world turns directions into object space. Returns the lights gathered.
uint32_t GatherObjectLights(vdk::GuestPtr<LightBank> bank_1, vdk::GuestPtr<LightBank> bank_2,
                            vdk::GuestPtr<ConstantRegister> ambient,
                            vdk::GuestPtr<render::context::InstanceLightList> lights,
                            const vdk::graphics::Matrix4& inverse_world);
// The scale of every gathered colour and of the ambient output, and the scale of the list's
// ambient colour bytes: the image's data, addresses not known.
inline constexpr float kLightIntensityScale = 1.0f;
inline constexpr float kListAmbientScale = 1.0f / 255.0f;
// The object-space point: the matrix's second row carried back by its inverse, w = 1. Also
// called SetObjectSpacePoint. Returns 1.
uint32_t BuildInstanceObjectVectors(uint32_t base, vdk::GuestPtr<ConstantMatrix> matrix);
inline uint32_t SetObjectSpacePoint(uint32_t base, vdk::GuestPtr<ConstantMatrix> matrix) {
  return BuildInstanceObjectVectors(base, matrix);
}

// The five further vectors (s, s, s, 0) from five floats. Returns 1.
uint32_t BuildInstanceExtraConstants(uint32_t base, vdk::GuestPtr<vdk::be_f32> scalars);
inline uint32_t SetSplatConstants(uint32_t base, vdk::GuestPtr<vdk::be_f32> scalars) {
  return BuildInstanceExtraConstants(base, scalars);
}

}  // namespace tavo::resource::mesh
