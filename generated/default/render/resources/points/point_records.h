// The point routines' record: the padded point of the view-space vertex arrays.
#pragma once

#include <vdk/guest/be.h>

namespace tavo::render::resources {

// A point stored in four words: x, y, z and a fourth word that the point routines neither read
// nor write. Arrays of them are 16 bytes apart.
struct PaddedPoint {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_u32 fourth;
};
VDK_RECORD_SIZE(PaddedPoint, 16);
VDK_RECORD_OFFSET(PaddedPoint, fourth, 12);

}  // namespace tavo::render::resources
