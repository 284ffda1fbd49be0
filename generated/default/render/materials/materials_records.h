// The material record as code outside the material code reads it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "render/resources/resources_records.h"

namespace tavo::render::materials {

// One texture stage. Only the fields read outside the material code are named.
struct MaterialStage {
  vdk::be_ptr<resources::TextureRecord> texture;  // 0: none
  vdk::be_u8 blend_mode;                          // 255: the stage is not applied
  vdk::Pad<3> unused_5;
  vdk::be_u32 stage_flags;
};
VDK_RECORD_OFFSET(MaterialStage, blend_mode, 4);
VDK_RECORD_OFFSET(MaterialStage, stage_flags, 8);

// A material. Only the fields read outside the material code are named.
struct Material {
  vdk::Pad<100> unused_0;
  vdk::be_u32 stage_count;  // the word just before the stages
  MaterialStage first_stage;
};
VDK_RECORD_OFFSET(Material, stage_count, 100);
VDK_RECORD_OFFSET(Material, first_stage, 104);

}  // namespace tavo::render::materials
