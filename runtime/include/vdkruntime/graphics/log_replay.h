// Walks a recorded frame log draw by draw, rebuilding what each draw reads: its bound state
// (the log's base state with the changes of every draw up to it applied) and the shader constants
// (the log's base constants with every upload before it applied).
#pragma once

#include <array>
#include <cstddef>

#include "vdkruntime/graphics/recording.h"

namespace vdk::graphics {

struct DrawInputs {
  BoundState state;
  std::array<ConstantBits, 2> constants{};  // by bank (ShaderBank)
  const std::array<uint32_t, 4>& Constant(ShaderBank bank, uint32_t reg) const {
    return constants[static_cast<size_t>(bank)][reg % kShaderConstantRegisters];
  }
};

class LogReplay {
 public:
  // The log must outlive the replay and not change while it is used.
  explicit LogReplay(const FrameLog& log) : log_(log) { Restart(); }

  // The inputs of draw `draw` (below log.draws.size(); a later index is clamped to the last
  // draw). Moving forward applies only the entries in between; moving back starts over.
  const DrawInputs& At(size_t draw);

 private:
  void Restart();

  const FrameLog& log_;
  DrawInputs inputs_;
  size_t next_draw_ = 0;  // draws applied: [0, next_draw_)
  size_t next_change_ = 0;
  size_t next_upload_ = 0;
};

}  // namespace vdk::graphics
