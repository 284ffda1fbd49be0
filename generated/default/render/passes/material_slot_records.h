// The four tables of 200 material slots that scripts set and one routine applies to the current
// material.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::passes {

// The slot count is kMaterialSlotCount (passes_api.h): 200 entries of one word in each table.
struct MaterialSlotFloats {
  vdk::be_f32 entry[200];
};
VDK_RECORD_SIZE(MaterialSlotFloats, 800);
struct MaterialSlotWords {
  vdk::be_u32 entry[200];
};
VDK_RECORD_SIZE(MaterialSlotWords, 800);

// A: the stage-0 word +12 the apply copies; B and C: the stage-0 scales and the shader's c12/c13
// pair; D: written and read by no routine here.
inline constexpr vdk::GuestPtr<MaterialSlotFloats> kMaterialSlotA{0x82B28638};
inline constexpr vdk::GuestPtr<MaterialSlotFloats> kMaterialSlotB{0x82B37CB0};
inline constexpr vdk::GuestPtr<MaterialSlotFloats> kMaterialSlotC{0x82B37990};
inline constexpr vdk::GuestPtr<MaterialSlotWords> kMaterialSlotD{0x82B37FE8};

// The vertex shader registers the apply writes: c10 (motion) and c11 (zero), c12 and c13 (scales).
inline constexpr uint32_t kSlotMotionRegister = 10;
inline constexpr uint32_t kSlotScaleRegister = 12;

}  // namespace tavo::render::passes
