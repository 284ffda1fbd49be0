// The scene shader constants: vertex constant c4 and pixel constant c10 from the object
// shader-parameter block that object code enabled for its draws, or neutral values without one,
// uploaded lazily through the upload flag.
#include <bit>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>

#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kSceneVertexRegister = 4;
constexpr uint32_t kScenePixelRegister = 10;

// Four floats, moved as their words.
struct ConstantVector {
  vdk::be_u32 word[4];
};
VDK_RECORD_SIZE(ConstantVector, 16);
// The two uploads' sources, in one guest stack frame.
struct SceneConstantVectors {
  ConstantVector vertex;
  ConstantVector pixel;
};
VDK_RECORD_SIZE(SceneConstantVectors, 32);

// Words 5 to 8 of an object shader-parameter block: its pixel-shader vector.
constexpr uint32_t kBlockPixelVector = 20;

uint32_t ZeroWord() {
  return *image::kZero.As<vdk::be_u32>();
}

// The block's processing before an upload: the fog values and the scene constants' depth range
// derived from it, its colour clamped in place (black fog for the additive variant); the upload
// itself reads what it left.
void ProcessBlock(uint32_t block, int32_t variant) {
  SetFogParameters(block, variant);
}

}  // namespace

void SetSceneShaderConstants() {
  vdk::guest::Enter<"SetSceneShaderConstants">();
  const auto context = core::kRenderContextPointer->get();
  SceneShaderWords& words = *kSceneShaderWords;
  vdk::guest::StackLocal<SceneConstantVectors> vectors;
  ConstantVector& vertex = vectors->vertex;
  const uint32_t block = context->object_params;
  if (block != 0) {
    const float uploaded = static_cast<float>(static_cast<int16_t>(words.object_params_uploaded));
    vertex.word[0] = std::bit_cast<uint32_t>(uploaded);
    vectors->pixel = vdk::guest::At<ConstantVector>(block + kBlockPixelVector);
  } else {
    words.object_params_uploaded = 0;
    const uint32_t zero = ZeroWord();
    vertex.word[0] = zero;
    for (vdk::be_u32& word : vectors->pixel.word)
      word = zero;
  }
  vertex.word[1] = *kSceneShaderWords.Field(&SceneShaderWords::constant_y).As<vdk::be_u32>();
  vertex.word[2] = *kSceneShaderWords.Field(&SceneShaderWords::constant_z).As<vdk::be_u32>();
  const uint32_t device = *core::kRenderDevice;
  const uint32_t at = vectors.address();
  g::SetVertexShaderConstantF(device, kSceneVertexRegister,
                              at + static_cast<uint32_t>(offsetof(SceneConstantVectors, vertex)), 1);
  g::SetPixelShaderConstantF(device, kScenePixelRegister,
                             at + static_cast<uint32_t>(offsetof(SceneConstantVectors, pixel)), 1);
}

void UpdateSceneShaderConstants(int32_t force, int32_t variant) {
  vdk::guest::Enter<"UpdateSceneShaderConstants">();
  const auto context = core::kRenderContextPointer->get();
  SceneShaderWords& words = *kSceneShaderWords;
  if (context->object_params_flag == 0) {
    words.object_params_uploaded = 0;
  } else if (context->object_params != 0) {
    if (context->last_object_params != context->object_params || force != 0) {
      ProcessBlock(context->object_params, variant);
      context->last_object_params = uint32_t{context->object_params};
    }
    if (words.object_params_uploaded == 0) words.object_params_uploaded = 1;
  }
  SetSceneShaderConstants();
}

void RefreshObjectShaderParams() {
  vdk::guest::Enter<"RefreshObjectShaderParams">();
  const auto context = core::kRenderContextPointer->get();
  if (context->object_params_flag == 0) return;
  if (context->object_params == context->last_object_params) return;
  ProcessBlock(context->object_params, 0);
  context->last_object_params = uint32_t{context->object_params};
}

void EnsureObjectShaderConstants() {
  vdk::guest::Enter<"EnsureObjectShaderConstants">();
  const auto context = core::kRenderContextPointer->get();
  SceneShaderWords& words = *kSceneShaderWords;
  if (words.object_params_uploaded != 0 || context->object_params_flag == 0) return;
  words.object_params_uploaded = 1;
  SetSceneShaderConstants();
}

}  // namespace tavo::render::geometry
