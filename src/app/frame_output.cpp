#include "app/frame_output.h"

#include <mutex>

#include <vdkruntime/graphics/device.h>

namespace tavo {

namespace {

std::mutex g_output_mutex;
vdk::ui::Presenter* g_output = nullptr;  // guarded by g_output_mutex

// The device's frame: packed rows of 32-bit ARGB words.
void ForwardFrame(const vdk::graphics::PresentedFrame& frame, void* /*user*/) {
  const std::lock_guard lock(g_output_mutex);
  if (g_output == nullptr) return;
  g_output->SubmitFrame({frame.width, frame.height, frame.width * 4,
                         vdk::ui::FramePixelFormat::kArgb8888, frame.pixels});
}

}  // namespace

void ConnectFrameOutput(vdk::ui::Presenter* presenter) {
  {
    const std::lock_guard lock(g_output_mutex);
    g_output = presenter;
  }
  vdk::graphics::SetFrameSink(presenter != nullptr ? &ForwardFrame : nullptr, nullptr);
}

void DisconnectFrameOutput() {
  ConnectFrameOutput(nullptr);
}

}  // namespace tavo
