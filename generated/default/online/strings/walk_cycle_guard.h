// Loop detection for walks over linked records in guest memory whose counts are guest data too:
// a walk bounded only by a forged count of billions over links that cycle would run for minutes.
// The guard keeps one marked position and moves it to the current one after 1, 2, 4, ... steps
// (Brent's method), so a walk that comes back to a position it has passed is seen within about
// twice the length of the list's tail and loop, in constant memory (some positions may be met
// twice before: a walk that frees what it visits needs a set instead). Feed it the link positions
// (nodes), not the elements they hold: an element may be listed twice.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

class WalkCycleGuard {
 public:
  // True when `position` was reached before (the walk loops), or is 0 (a null link).
  bool Revisited(uint32_t position) {
    if (position == 0 || position == mark_) return true;
    if (++steps_ == limit_) {
      mark_ = position;
      steps_ = 0;
      limit_ = limit_ < 0x80000000u ? limit_ * 2 : limit_;
    }
    return false;
  }

 private:
  uint32_t mark_ = 0;
  uint32_t steps_ = 0;
  uint32_t limit_ = 1;
};

}  // namespace tavo::online::strings
