// Audio output through SDL's audio device (any SDL driver, the dummy one included).
#pragma once

#include <memory>

#include "vdkruntime/audio/audio_system.h"

namespace vdk::audio::sdl {

class SDLAudioSystem final : public AudioSystem {
 public:
  // Opens the default device at 48 kHz stereo float and starts it; null, logged, when SDL has no
  // audio. The dispatcher runs guest audio callbacks; it may be null.
  static std::unique_ptr<AudioSystem> Create(FunctionDispatcher* dispatcher);

  ~SDLAudioSystem() override;
  std::string_view name() const override { return "sdl"; }
  bool Submit(std::span<const float> interleaved) override;
  size_t queued_bytes() const override;
  void Pause() override;
  void Resume() override;
  FunctionDispatcher* dispatcher() const { return dispatcher_; }

 private:
  SDLAudioSystem(FunctionDispatcher* dispatcher, uint32_t device);

  FunctionDispatcher* dispatcher_;
  uint32_t device_;
};

}  // namespace vdk::audio::sdl
