// What the draw entries' object constants use of the instance constants and whose owner's header
// does not declare it yet: the light constants' builder, its base offset and the gathering's
// scales.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/helper_math.h>

#include "render/context/draw_list_records.h"
#include "render/geometry/geometry_records.h"

namespace tavo::resource::mesh {

// The lights and the two material colours only, for registers laid out from record + 640 (the
// block's lighting registers of a block that starts 544 bytes after record). matrix_a and
// matrix_b are not read. Also called SetObjectLightConstants.
void BuildMaterialConstants(uint32_t record, vdk::GuestPtr<vdk::graphics::MatrixRecord> matrix_a,
                            vdk::GuestPtr<vdk::graphics::MatrixRecord> matrix_b,
                            vdk::GuestPtr<vdk::graphics::MatrixRecord> world,
                            vdk::GuestPtr<render::geometry::Material> material,
                            vdk::GuestPtr<render::context::InstanceLightList> lights);
inline constexpr uint32_t kMaterialConstantsBlockOffset = 544;
// The scale of every gathered colour and of the ambient output, and the scale of the list's
// ambient colour bytes.
inline constexpr float kLightIntensityScale = 1.0f;
inline constexpr float kListAmbientScale = 1.0f / 255.0f;

}  // namespace tavo::resource::mesh
