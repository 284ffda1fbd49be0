// The records and globals of the vertex-shader constant uploads: the static stage matrix, the
// keyed pool of per-object constant blocks, and the values of the console image's constants
// whose copies have no known address.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/helper_math.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::resource::mesh {

// ---- Constant registers
// ---------------------------------------------------------------------------

inline constexpr uint32_t kTransformRegister = 0;    // c0..c3
inline constexpr uint32_t kEnvironmentRegister = 6;  // c6..c11
inline constexpr uint32_t kEnvironmentRegisterCount = 6;
inline constexpr uint32_t kFirstStageRegister = 10;  // c10 + stage
inline constexpr uint32_t kViewportCentreRegister = 37;
inline constexpr uint32_t kViewportHalfSizeRegister = 38;
inline constexpr uint32_t kLightGroupRegisters[2] = {20, 40};  // c20..c28, c40..c48
inline constexpr uint32_t kLightsPerGroup = 4;
inline constexpr uint32_t kObjectConstantRegister = 40;  // c40..c74
inline constexpr uint32_t kObjectConstantRegisterCount = 35;

// The static stage matrix: row 0 the last stage's texture row, rows 1 to 3 the mode-4 mapping's
// values (initially the console image's).
inline constexpr vdk::GuestPtr<engine::transform::Matrix4> kStageTexMatrix{0x82838270};
// Also called StageConstantBlock.
inline constexpr auto kStageConstantBlock = kStageTexMatrix;

// The identity the uploads fall back to and pass for absent matrices.
inline constexpr vdk::graphics::Matrix4 kIdentityMatrix{
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// ---- Values of the console image's constants ----------------------------------------------------
// Chosen here: the image's copies have no known address. 0.0 and 1.0 are read from the image
// (image_constants.h).
inline constexpr float kViewportDepthScale = 1.0f;  // c38.z (K1)
inline constexpr float kMappedHalf = 0.5f;          // the mode-4 mapping's K2
inline constexpr float kMappedMinusHalf = -0.5f;    // the mode-4 mapping's K3
inline constexpr float kDefaultLightRange = 1.0f;   // an empty lane's range (K4)
inline constexpr float kLightColourScale = 1.0f;    // the active lights' colour scale (K5)

// The draw entries' object constants: the light constants' 35 registers start 96 bytes into an
// instance constant block; their builder takes a base 544 bytes before the block.
inline constexpr uint32_t kObjectLightConstantsOffset = 96;

// ---- The pool of per-object constant blocks -----------------------------------------------------

// One record of the keyed pool: 8 KB of constants for the object of the key.
inline constexpr uint32_t kObjectConstantRecordSize = 8200;
struct ObjectConstantRecord {
  vdk::be_u32 mark;  // the in-use mark while the record belongs to its key
  vdk::be_u32 key;
  vdk::Pad<8192> data;
};
VDK_RECORD_SIZE(ObjectConstantRecord, kObjectConstantRecordSize);

// The pool's in-use mark and the flag the last lookup left: 1 when it did not find its key.
struct ObjectConstantPoolWords {
  vdk::be_u32 in_use_mark;
  vdk::be_u8 new_record;
  vdk::Pad<3> unused_5;
};
VDK_RECORD_SIZE(ObjectConstantPoolWords, 8);
inline constexpr vdk::GuestPtr<ObjectConstantPoolWords> kObjectConstantPoolWords{
    placed::kObjectConstantPoolWords.first};
static_assert(sizeof(ObjectConstantPoolWords) <= placed::kObjectConstantPoolWords.size);

}  // namespace tavo::resource::mesh
