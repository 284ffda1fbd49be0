// Removing a wrapping chain's bends that are no longer needed: a bend too close to a neighbour,
// or one the chain no longer turns around, is merged into the point before it.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

bool TooShort(float length) {
  return *image::kImageDouble5DB0 > static_cast<double>(length);
}

}  // namespace

// A segment whose far point lies past the record's points merges nothing.
uint32_t UnwrapChainPoint(uint32_t address, uint16_t segment) {
  vdk::guest::Enter(kUnwrapChainPoint);
  if (segment + 2u >= kChainPointCapacity) return 0;
  const ChainRef chain(address);
  ChainPoint& a = chain->points[segment];
  const ChainPoint& b = chain->points[segment + 1];
  const Float3 at = Load(b.position);
  const float one = *image::kOne;
  bool merge = false;
  const Float3 e1 = Difference(Load(a.position), at);
  const float l1 = Length(e1);
  if (TooShort(l1)) {
    merge = true;
  } else {
    const Float3 r = Load(b.bend_offset);
    const float p1 = Dot(r, Scaled(e1, one / l1));
    const Float3 e2 = Difference(Load(chain->points[segment + 2].position), at);
    const float l2 = Length(e2);
    merge = TooShort(l2) || !(p1 + Dot(r, Scaled(e2, one / l2)) < *image::kZero);
  }
  if (!merge) return 0;
  const float half = *image::kHalf;
  Store(a.position, Scaled(Sum(Load(a.position), at), half));
  Store(a.bend_offset, Scaled(Sum(Load(a.bend_offset), Load(b.bend_offset)), half));
  const uint8_t removed = static_cast<uint8_t>(segment + 1);
  RemoveChainPoints(address, removed, removed);
  return 1;
}
VDK_GUEST_FUNCTION(kUnwrapChainPoint, UnwrapChainPoint);

// Each pass either moves to the next index or removes a point, so the walk ends.
void UnwrapChainPoints(uint32_t address) {
  vdk::guest::Enter(kUnwrapChainPoints);
  const ChainRef chain(address);
  if (BoundedCount(chain) <= 2) return;
  uint16_t i = 0;
  do {
    if (UnwrapChainPoint(address, i) == 0) ++i;
  } while (i + 2u < BoundedCount(chain));
}
VDK_GUEST_FUNCTION(kUnwrapChainPoints, UnwrapChainPoints);

}  // namespace tavo::script::vectors
