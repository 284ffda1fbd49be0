// Stand-ins for the other parts' functions without an address, until those parts land.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "motion/camera/resolution/resolution_pending.h"

namespace tavo::motion::camera {

float GetReboundFactor(uint32_t, uint32_t) {
  std::fprintf(stderr, "GetReboundFactor is not built yet\n");
  std::abort();
}

}  // namespace tavo::motion::camera
