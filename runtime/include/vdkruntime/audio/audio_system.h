// Host audio output: the guest's audio frames are queued to the sound device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vdk {
class FunctionDispatcher;
}

namespace vdk::audio {

class AudioSystem {
 public:
  static constexpr uint32_t kSampleRate = 48000;
  static constexpr uint32_t kChannels = 2;

  virtual ~AudioSystem() = default;
  virtual std::string_view name() const = 0;
  // Queues interleaved float samples (kChannels per frame) for playback; false when the device
  // refuses them.
  virtual bool Submit(std::span<const float> interleaved) = 0;
  // Bytes queued and not yet played.
  virtual size_t queued_bytes() const = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

}  // namespace vdk::audio
