// A host audio output that takes every mixed block and drops it, queueing nothing: the audio
// benchmarks time the mix, not a device.
#pragma once

#include <span>
#include <string_view>

#include <benchmark/benchmark.h>

#include <vdkruntime/audio/audio_system.h>

namespace tavo::bench {

class DropOutput final : public vdk::audio::AudioSystem {
 public:
  std::string_view name() const override { return "drop"; }
  bool Submit(std::span<const float> interleaved) override {
    benchmark::DoNotOptimize(interleaved.data());
    return true;
  }
  size_t queued_bytes() const override { return 0; }
  void Pause() override {}
  void Resume() override {}
};

}  // namespace tavo::bench
