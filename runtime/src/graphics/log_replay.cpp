/*
 * Rebuilds the inputs of a recorded draw by applying logged state changes and constant uploads to
 * a base state. The inputs and three cursors persist between calls to At, so moving forward
 * applies just the new entries, while going back restarts from the base. Inputs and cursors must
 * stay in step, which is why Restart resets them together.
 */
#include "vdkruntime/graphics/log_replay.h"

#include <algorithm>
#include <cstring>

namespace vdk::graphics {

void LogReplay::Restart() {
  inputs_.state = log_.base_state;
  inputs_.constants = log_.base_constants;
  next_draw_ = 0;
  next_change_ = 0;
  next_upload_ = 0;
}

const DrawInputs& LogReplay::At(size_t draw) {
  if (log_.draws.empty()) return inputs_;
  draw = std::min(draw, log_.draws.size() - 1);
  // next_draw_ is one past the last draw applied: at 5, draw 4 is ready and draw 3 needs a
  // restart.
  if (draw + 1 == next_draw_) return inputs_;
  if (draw < next_draw_) Restart();
  auto* state = reinterpret_cast<uint8_t*>(&inputs_.state);
  for (; next_draw_ <= draw; ++next_draw_) {
    const RecordedDraw& recorded = log_.draws[next_draw_];
    // Entries past the log's ends or naming words and registers outside the state are skipped.
    const size_t changes_end = std::min<size_t>(recorded.state_end, log_.state_changes.size());
    // state_end is an index into the whole log, not a count: from cursor 3, an end of 5 applies
    // entries 3 and 4.
    for (; next_change_ < changes_end; ++next_change_) {
      const StateChange& change = log_.state_changes[next_change_];
      if (change.word < kBoundStateWords)
        std::memcpy(state + 4 * size_t{change.word}, &change.value, 4);
    }
    const size_t uploads_end = std::min<size_t>(recorded.uploads_end, log_.uploads.size());
    for (; next_upload_ < uploads_end; ++next_upload_) {
      const ConstantUpload& upload = log_.uploads[next_upload_];
      const auto bank = static_cast<size_t>(upload.bank);
      if (bank > 1 || upload.first + size_t{upload.count} > kShaderConstantRegisters ||
          upload.bits + 4 * size_t{upload.count} > log_.constant_bits.size())
        continue;
      for (uint32_t r = 0; r < upload.count; ++r)
        std::memcpy(inputs_.constants[bank][upload.first + r].data(),
                    log_.constant_bits.data() + upload.bits + 4 * r, 16);
    }
  }
  return inputs_;
}

}  // namespace vdk::graphics
