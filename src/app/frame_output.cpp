#include "app/frame_output.h"

#include <functional>
#include <mutex>
#include <utility>

#include <vdkruntime/graphics/device.h>

namespace tavo {

namespace {

std::mutex g_output_mutex;
vdk::ui::Presenter* g_output = nullptr;  // guarded by g_output_mutex
std::function<void(uint32_t)> g_listener;  // guarded by g_output_mutex

// The device's frame: packed rows of 32-bit ARGB words.
void ForwardFrame(const vdk::graphics::PresentedFrame& frame, void* /*user*/) {
  const std::lock_guard lock(g_output_mutex);
  if (g_listener) g_listener(frame.frame);
  if (g_output == nullptr) return;
  g_output->SubmitFrame({frame.width, frame.height, frame.width * 4,
                         vdk::ui::FramePixelFormat::kArgb8888, frame.pixels});
}

// The device's sink is installed while either a presenter or a listener wants the frames.
void InstallSink() {
  bool wanted = false;
  {
    const std::lock_guard lock(g_output_mutex);
    wanted = g_output != nullptr || g_listener != nullptr;
  }
  vdk::graphics::SetFrameSink(wanted ? &ForwardFrame : nullptr, nullptr);
}

}  // namespace

void ConnectFrameOutput(vdk::ui::Presenter* presenter) {
  {
    const std::lock_guard lock(g_output_mutex);
    g_output = presenter;
  }
  InstallSink();
}

void DisconnectFrameOutput() {
  ConnectFrameOutput(nullptr);
}

void SetFrameListener(std::function<void(uint32_t frame)> listener) {
  {
    const std::lock_guard lock(g_output_mutex);
    g_listener = std::move(listener);
  }
  InstallSink();
}

}  // namespace tavo
