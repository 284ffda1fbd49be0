// What the object constants use of the instance constant block's topic and its owner's header
// does not declare yet: the block's record and three of its small routines (the light falloff
// and the two material copies).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/helper_math.h>

#include "render/context/context_records.h"
#include "render/geometry/geometry_records.h"

namespace tavo::resource::mesh {

using ConstantRegister = vdk::graphics::Vec4Record;
using ConstantMatrix = vdk::graphics::MatrixRecord;

// Lights gathered into one bank: four colour rows (red, green, blue, alpha; column i = light i)
// and one direction per light.
struct LightBank {
  ConstantRegister colours[4];
  ConstantRegister directions[4];
};
VDK_RECORD_SIZE(LightBank, 128);

inline constexpr uint32_t kMotionStages = 4;
inline constexpr uint32_t kFurtherVectors = 5;

// The vertex-shader constants of one drawn object.
struct InstanceConstantBlock {
  ConstantRegister object_vector_a;  // +0
  ConstantRegister object_vector_b;  // +16
  ConstantMatrix transform;          // +32, transpose(world x view x projection)
  LightBank light_banks[2];          // +96, lights 1 to 4; +224, lights 5 to 8
  vdk::Pad<256> lighting_352;
  ConstantRegister ambient;                           // +608
  ConstantRegister material_colour_b;                 // +624, the material's second colour
  ConstantRegister material_colour_a;                 // +640, the material's first colour
  ConstantRegister stage_motion[kMotionStages];       // +656, x and y of each
  ConstantRegister object_point;                      // +720, object-space point, w = 1
  ConstantRegister further_vectors[kFurtherVectors];  // +736
  ConstantMatrix relative_transform;                  // +816
  vdk::Pad<1536> bone_palette;                        // +880
};
VDK_RECORD_SIZE(InstanceConstantBlock, 2416);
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

// The filling steps address the block through a base 1536 bytes into it.
inline constexpr uint32_t kInstanceConstantBase = 1536;

// out = (to - from, 0); the falloff of the light (outer range +12, inner range +16) at the
// squared distance: 1 inside the inner range, falling to 0 at the outer one.
float ComputeLightFalloff(vdk::GuestPtr<render::context::Light> light,
                          vdk::GuestPtr<vdk::graphics::Vec3Record> from,
                          vdk::GuestPtr<vdk::graphics::Vec3Record> to,
                          vdk::GuestPtr<ConstantRegister> out);
// The material's second colour (+20..+32) to destination.
void CopyMaterialColor2(vdk::GuestPtr<ConstantRegister> destination,
                        vdk::GuestPtr<render::geometry::Material> material);
// For a stage count of 1 to 4: each stage's two motion floats (+44, +48) to x and y of
// destination register k.
void CopyStageMotion(vdk::GuestPtr<ConstantRegister> destination,
                     vdk::GuestPtr<render::geometry::Material> material);

}  // namespace tavo::resource::mesh
