// The vertex-shader constants of one drawn mesh instance (the instance constant block) and the
// bone palettes of skinning: the packed palette of three column planes the GPU reads, and the
// expanded palette of 4x4 matrices the processor skinning reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/helper_math.h>

namespace tavo::resource::mesh {

// One vertex-shader constant register: four floats.
using ConstantRegister = vdk::graphics::Vec4Record;
using ConstantMatrix = vdk::graphics::MatrixRecord;

// ---- Bone palettes

inline constexpr uint32_t kPaletteBones = 32;
inline constexpr uint32_t kPalettePlanes = 3;
inline constexpr uint32_t kPaletteRegisters = kPaletteBones * kPalettePlanes;  // 96
inline constexpr uint32_t kPaletteRows = kPaletteBones * 4;                    // 128 floats a plane

// The packed palette: plane c holds column c of every bone's row-major 4x4 matrix, one register
// per bone (register 32 c + b: elements [0][c], [1][c], [2][c], [3][c] of bone b). The fourth
// column is implied: (0, 0, 0, 1).
struct BonePalette {
  ConstantRegister planes[kPalettePlanes][kPaletteBones];
};
VDK_RECORD_SIZE(BonePalette, 1536);

// The expanded palette: 32 row-major matrices, matrix b at 64 b.
struct BoneMatrices {
  ConstantMatrix bones[kPaletteBones];
};
VDK_RECORD_SIZE(BoneMatrices, 2048);

// A bone record of the animation's pose: its 4x4 matrix at +8, records 256 bytes apart.
struct PoseBone {
  vdk::Pad<8> unused_0;
  ConstantMatrix matrix;
  vdk::Pad<184> unused_72;
};
VDK_RECORD_SIZE(PoseBone, 256);
VDK_RECORD_OFFSET(PoseBone, matrix, 8);

// ---- The instance constant block

// Lights gathered into one bank: four colour rows (red, green, blue, alpha; column i = light i)
// and one direction per light.
struct LightBank {
  ConstantRegister colours[4];
  ConstantRegister directions[4];
};
VDK_RECORD_SIZE(LightBank, 128);

inline constexpr uint32_t kMotionStages = 4;
inline constexpr uint32_t kFurtherVectors = 5;

struct InstanceConstantBlock {
  ConstantRegister object_vector_a;  // +0
  ConstantRegister object_vector_b;  // +16
  ConstantMatrix transform;          // +32, registers 0 to 3 (written straight by the draw)
  // +96 to +655, registers 102 to 136: the lighting and material vectors.
  LightBank light_banks[2];                           // +96, lights 1 to 4; +224, lights 5 to 8
  vdk::Pad<256> lighting_352;                         // further lighting vectors
  ConstantRegister ambient;                           // +608
  ConstantRegister material_colour_b;                 // +624, the material's second colour
  ConstantRegister material_colour_a;                 // +640, the material's first colour
  ConstantRegister stage_motion[kMotionStages];       // +656, registers 146 to 149 (x, y of each)
  ConstantRegister object_point;                      // +720, object-space point, w = 1
  ConstantRegister further_vectors[kFurtherVectors];  // +736, registers 137 to 141
  ConstantMatrix relative_transform;                  // +816, registers 142 to 145
  BonePalette bone_palette;                           // +880, registers 6 to 101
};
VDK_RECORD_SIZE(InstanceConstantBlock, 2416);
VDK_RECORD_OFFSET(InstanceConstantBlock, object_vector_b, 16);
VDK_RECORD_OFFSET(InstanceConstantBlock, transform, 32);
VDK_RECORD_OFFSET(InstanceConstantBlock, light_banks, 96);
VDK_RECORD_OFFSET(InstanceConstantBlock, ambient, 608);
VDK_RECORD_OFFSET(InstanceConstantBlock, material_colour_b, 624);
VDK_RECORD_OFFSET(InstanceConstantBlock, material_colour_a, 640);
VDK_RECORD_OFFSET(InstanceConstantBlock, stage_motion, 656);
VDK_RECORD_OFFSET(InstanceConstantBlock, object_point, 720);
VDK_RECORD_OFFSET(InstanceConstantBlock, further_vectors, 736);
VDK_RECORD_OFFSET(InstanceConstantBlock, relative_transform, 816);
VDK_RECORD_OFFSET(InstanceConstantBlock, bone_palette, 880);

// The filling steps address the block through a base 1536 bytes into it (their own offsets are
// negative: the relative transform at base - 720, the palette at base - 656).
inline constexpr uint32_t kInstanceConstantBase = 1536;
static_assert(kInstanceConstantBase - offsetof(InstanceConstantBlock, relative_transform) == 720);
static_assert(kInstanceConstantBase - offsetof(InstanceConstantBlock, bone_palette) == 656);

// The registers the draw uploads from the block: first register, offset, register count.
struct ConstantRange {
  uint32_t first_register;
  uint32_t offset;
  uint32_t registers;
};
inline constexpr ConstantRange kInstanceConstantRanges[] = {
    {6, offsetof(InstanceConstantBlock, bone_palette), kPaletteRegisters},
    {102, offsetof(InstanceConstantBlock, light_banks), 35},
    {137, offsetof(InstanceConstantBlock, further_vectors), kFurtherVectors},
    {142, offsetof(InstanceConstantBlock, relative_transform), 4},
    {146, offsetof(InstanceConstantBlock, stage_motion), kMotionStages},
};

// The render instance the renderer takes for every drawn instance: the block at +4.
inline constexpr uint32_t kRenderInstanceBlockOffset = 4;

}  // namespace tavo::resource::mesh
