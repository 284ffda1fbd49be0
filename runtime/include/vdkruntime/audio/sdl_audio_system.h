// Audio output through SDL's audio device (any SDL driver, the dummy one included).
#pragma once

#include <memory>

#include "vdkruntime/audio/audio_system.h"

namespace vdk::audio::sdl {

struct SharedStream;

// Every system of the process plays through one SDL device, opened by the first and closed when
// the last goes; the device's output is the sum of the systems' samples, clamped to [-1, 1]. Each
// system keeps its own queue, pause and queued-bytes count.
class SDLAudioSystem final : public AudioSystem {
 public:
  // Joins the shared device, opening it (the default device at 48 kHz stereo float) when no
  // system holds it; null, logged, when SDL has no audio. The dispatcher runs guest audio
  // callbacks; it may be null.
  static std::unique_ptr<AudioSystem> Create(FunctionDispatcher* dispatcher);

  ~SDLAudioSystem() override;
  std::string_view name() const override { return "sdl"; }
  bool Submit(std::span<const float> interleaved) override;
  size_t queued_bytes() const override;
  // A paused system's samples stay queued and add nothing to the device's output.
  void Pause() override;
  void Resume() override;
  FunctionDispatcher* dispatcher() const { return dispatcher_; }

 private:
  SDLAudioSystem(FunctionDispatcher* dispatcher, std::unique_ptr<SharedStream> stream);

  FunctionDispatcher* dispatcher_;
  std::unique_ptr<SharedStream> stream_;
};

}  // namespace vdk::audio::sdl
