// A host audio output that takes every mixed block and drops it, queueing nothing: the audio
// benchmarks time the mix, not a device. The last block is kept for comparing with a baseline's.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/audio/audio_system.h>

namespace tavo::bench {

class DropOutput final : public vdk::audio::AudioSystem {
 public:
  DropOutput() { Latest() = this; }
  ~DropOutput() override {
    if (Latest() == this) Latest() = nullptr;
  }
  // The output made last (nullptr once it is gone).
  static DropOutput*& Latest() {
    static DropOutput* latest = nullptr;
    return latest;
  }
  const std::vector<float>& last_block() const { return last_; }

  std::string_view name() const override { return "drop"; }
  bool Submit(std::span<const float> interleaved) override {
    last_.assign(interleaved.begin(), interleaved.end());
    benchmark::DoNotOptimize(last_.data());
    return true;
  }
  size_t queued_bytes() const override { return 0; }
  void Pause() override {}
  void Resume() override {}

 private:
  std::vector<float> last_;
};

}  // namespace tavo::bench
