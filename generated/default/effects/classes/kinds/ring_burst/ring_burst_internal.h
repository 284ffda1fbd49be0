// What the two ring burst draws share: the four corner buffers a quad is handed to the renderer
// in, and the do-while bound of their loops.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_records.h"

namespace tavo::effects::classes::ring_burst {

struct Corner {
  float x, y, z;
};

// The corners of one quad as guest locals, in the order the renderer takes them.
class QuadCorners {
 public:
  void Draw(uint32_t view, uint32_t material, const Corner& a, const Corner& b, const Corner& c,
            const Corner& d);

 private:
  vdk::guest::StackLocal<engine::transform::Vector3> a_;
  vdk::guest::StackLocal<engine::transform::Vector3> b_;
  vdk::guest::StackLocal<engine::transform::Vector3> c_;
  vdk::guest::StackLocal<engine::transform::Vector3> d_;
};

// The end test of the draws' do-while loops: the counter grows by one and the loop goes on while
// the counter, as a float, is below the bound. The bounds are image constants; a loop still stops
// after kMaxLoopTurns turns, so a huge or infinite bound cannot hang the frame.
inline constexpr int32_t kMaxLoopTurns = 1024;
inline bool AnotherTurn(int32_t& counter, float bound) {
  ++counter;
  return counter < kMaxLoopTurns && static_cast<float>(counter) < bound;
}

}  // namespace tavo::effects::classes::ring_burst
