// What the mesh bounds read of a sprite's descriptor record: its fourth and fifth words, the
// addresses of two 2-float pairs whose sums (bounding sphere) or first pair (transformed box)
// size the sprite.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/spatial/spatial_records.h"

namespace tavo::render::spatial {

struct SpriteDescriptor {
  vdk::Pad<12> unused_0;
  vdk::be_ptr<TexPair> first;   // (u, v) read as (x, y)
  vdk::be_ptr<TexPair> second;  // the same
};
VDK_RECORD_SIZE(SpriteDescriptor, 20);
VDK_RECORD_OFFSET(SpriteDescriptor, first, 12);
VDK_RECORD_OFFSET(SpriteDescriptor, second, 16);

}  // namespace tavo::render::spatial
