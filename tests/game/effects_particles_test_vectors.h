// A guest vector of three floats as the effects core's tests plant and read it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

namespace tavo::test {

struct Vec {
  float x, y, z;
  bool operator==(const Vec&) const = default;
};

inline Vec ReadVec(uint32_t address) {
  return {vdk::guest::At<vdk::be_f32>(address), vdk::guest::At<vdk::be_f32>(address + 4),
          vdk::guest::At<vdk::be_f32>(address + 8)};
}

inline void PlantVec(uint32_t address, Vec v) {
  vdk::guest::At<vdk::be_f32>(address) = v.x;
  vdk::guest::At<vdk::be_f32>(address + 4) = v.y;
  vdk::guest::At<vdk::be_f32>(address + 8) = v.z;
}

}  // namespace tavo::test
