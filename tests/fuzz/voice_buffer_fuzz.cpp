// A source voice's buffer checks and mix on any input: the input sets the voice's format,
// frequency ratio and output channels, then up to eight buffer records (nine words each) and how
// many passes to mix. The memory the buffers point into is a block of exactly the input's size
// plus one page, and its size is the limit given to the checks, so the sanitizer sees any read
// past what a buffer was allowed. Every other input byte chooses a PCM voice or one of a decoder
// that announces a frame count of the input's choosing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <vdkruntime/audio/voice_mixer.h>

#include "fuzz_target.h"

namespace audio = vdk::audio;
using tavo::fuzz::FuzzCheck;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = (v << 8) | Byte();
    return v;
  }
};

// Announces `frames` and delivers them (zeros), fewer when `short_by` says so.
class CountingDecoder final : public audio::FrameDecoder {
 public:
  CountingDecoder(uint32_t channels, uint32_t frames, uint32_t short_by)
      : channels_(channels), frames_(frames), short_by_(short_by) {}
  bool Open(const uint8_t* data, uint32_t bytes) override {
    FuzzCheck(data != nullptr || bytes == 0, "a buffer to open");
    left_ = frames_ > short_by_ ? frames_ - short_by_ : 0;
    return frames_ != 0;
  }
  uint32_t FrameCount() const override { return frames_; }
  uint32_t Read(int16_t* out, uint32_t frames) override {
    const uint32_t n = std::min(frames, left_);
    std::memset(out, 0, sizeof(int16_t) * n * channels_);
    left_ -= n;
    return n;
  }

 private:
  uint32_t channels_, frames_, short_by_, left_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  audio::VoiceFormat format;
  format.channels = 1 + in.Byte() % audio::kMaxChannels;
  format.rate = 1000 + (in.Word() % 199001);
  format.block_align = 2 * format.channels;
  const uint32_t out_channels = (in.Byte() & 1) != 0 ? 6 : 2;
  const bool decoded = (in.Byte() & 1) != 0;
  std::unique_ptr<audio::FrameDecoder> decoder;
  if (decoded)
    decoder = std::make_unique<CountingDecoder>(format.channels, in.Word() % 100000, in.Byte());
  audio::SourceVoice voice(format, 1024.0f, out_channels, std::move(decoder));
  float ratio;
  const uint32_t ratio_bits = in.Word();
  std::memcpy(&ratio, &ratio_bits, sizeof(ratio));
  voice.SetFrequencyRatio(ratio);  // refused when not a positive finite number
  voice.Start();

  // The memory buffers may point into: guest addresses 0 to limit - 1.
  std::vector<uint8_t> memory(size + 4096);
  if (size > 0) std::memcpy(memory.data(), data, size);
  const uint64_t limit = memory.size();
  const uint32_t buffers = in.Byte() % 9;
  uint32_t accepted = 0;
  for (uint32_t i = 0; i < buffers; ++i) {
    audio::SourceBuffer b;
    b.flags = in.Word() & 0xC0;
    b.audio_bytes = in.Word() % (static_cast<uint32_t>(limit) + 64);
    b.data = in.Word() % (static_cast<uint32_t>(limit) + 64);
    b.play_begin = in.Word() % 4096;
    b.play_length = in.Word() % 4096;
    b.loop_begin = in.Word() % 4096;
    b.loop_length = in.Word() % 4096;
    b.loop_count = in.Byte();
    b.context = i + 1;
    if (voice.Submit(b, limit) == audio::kResultOk) ++accepted;
  }
  FuzzCheck(voice.state().buffers_queued == accepted, "every accepted buffer is queued");

  const uint32_t passes = 1 + in.Byte() % 8;
  std::vector<float> out(size_t{audio::kPassFrames} * out_channels);
  std::vector<audio::VoiceEvent> events;
  uint64_t ended = 0;
  for (uint32_t p = 0; p < passes; ++p) {
    std::fill(out.begin(), out.end(), 0.0f);
    events.clear();
    voice.Mix(memory.data(), out.data(), audio::kPassFrames, &events);
    for (float sample : out)
      FuzzCheck(std::isfinite(sample) && std::fabs(sample) <= 64.0f, "samples stay in range");
    for (const audio::VoiceEvent& e : events)
      ended += e.kind == audio::VoiceEventKind::kBufferEnd ? 1 : 0;
    FuzzCheck(voice.state().buffers_queued + ended == accepted, "buffers end once each");
  }
  return 0;
}
