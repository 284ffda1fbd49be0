// Drawing a chain back: each update the polyline loses one step of its length from its far end.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

// Indexes past the record's points add nothing.
float MeasureChainLength(uint32_t address, uint8_t first, uint8_t last) {
  // Sums the segments from the first point to the last, so equal indexes give zero.
  vdk::guest::Enter(kMeasureChainLength);
  const ChainRef chain(address);
  float sum = *image::kZero;
  for (uint32_t i = first; i < last && i + 1 < kChainPointCapacity; ++i) {
    sum = sum +
          Length(Difference(Load(chain->points[i + 1].position), Load(chain->points[i].position)));
  }
  return sum;
}
VDK_GUEST_FUNCTION(kMeasureChainLength, MeasureChainLength);

// Returns 1 once fewer than two points are left, otherwise 0 after shortening the chain.
uint32_t RetractChain(uint32_t address) {
  vdk::guest::Enter(kRetractChain);
  const ChainRef chain(address);
  const float step = ChainStep(chain);
  const uint32_t count = BoundedCount(chain);
  if (count < 2) return 1;
  const float wanted = MeasureChainLength(address, 0, static_cast<uint8_t>(count - 1)) - step;
  uint32_t k = 0;
  float walked = *image::kZero;
  Float3 d{walked, walked, walked};
  float length = walked;
  // Walks from the first point to the segment in which the new length ends. With segments of 3, 4
  // and 5 and a step of 6, 6 is wanted; the walk stops at 7 with k at 2, leaving 3 points.
  while (wanted > walked && k < count - 1) {
    d = Difference(Load(chain->points[k + 1].position), Load(chain->points[k].position));
    length = Length(d);
    walked = walked + length;
    ++k;
  }
  chain->count = static_cast<uint8_t>(k + 1);
  // A step of at least the whole length leaves k and the segment length at zero, so this test
  // prevents both a division by zero and a read before the first point.
  if (length > *image::kZero) {
    // In the example above the fraction is (6 - 3) / 4, or 0.75 of the second segment.
    const float f = (wanted - (walked - length)) * (*image::kOne / length);
    Store(chain->points[k].position, Sum(Load(chain->points[k - 1].position), Scaled(d, f)));
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRetractChain, RetractChain);

}  // namespace tavo::script::vectors
