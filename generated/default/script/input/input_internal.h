// The input module's pieces for its own files and tests: the pad reader's settings and its log
// line's state.
#pragma once

#include <cstdint>
#include <string>

#include "script/input/input_records.h"

namespace tavo::script::input {

// The pad reader's trigger threshold, stick dead zone and normalisation scale. The image keeps
// them in its read-only data at addresses we do not know; these are the console pad's usual
// values (a trigger counts past 30 of 255, a stick past 7849 of 32767 in either direction, full
// deflection normalises to 1).
inline constexpr float kTriggerThreshold = 30.0f;
inline constexpr float kStickDeadZone = 7849.0f;
inline constexpr float kStickScale = 1.0f / 32767.0f;

// The pad reader's log line about pad 0: due on every change of its buttons or of the three
// logged axes, and at samples 1, 2, 4, 8 ... while nothing changes.
class PadStateLog {
 public:
  // Counts one read of the table; true when the line is due. The values are remembered either
  // way.
  bool Consider(const PadRecord& pad0);
  uint64_t samples() const { return samples_; }

 private:
  uint64_t samples_ = 0;
  uint32_t remembered_[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

// The line's text for the table's pad 0 at that sample count.
std::string PadStateLine(uint64_t samples, uint32_t table, const PadRecord& pad0);

}  // namespace tavo::script::input
