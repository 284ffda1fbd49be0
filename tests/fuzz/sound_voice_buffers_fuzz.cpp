// A wave's format description and sample data on any input, through the buffer back end into
// the audio layer: the format is built from the description (a preset, a new PCM or XMA2
// record, or none), a back end is made with a size and loop byte of the input's choosing and
// filled with a count of its choosing, then a source voice of the layer is created for the
// format and the wave buffer's block is submitted as one buffer (the record the wave playback
// submits) and mixed. The fill never writes past the block (the rest of the block stays zero),
// the size word keeps no size of 2^31 or more, the format info matches the format, the passes
// run, and every sound block, physical block and layer object is gone at the end of a run.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "fuzz_guest_world.h"
#include "fuzz_layer_voice.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_target.h"
#include "sound/backend/backend_api.h"
#include "sound/backend/backend_records.h"
#include "sound/backend/wave_formats_api.h"
#include "sound/framework/framework_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace backend = tavo::sound::backend;
namespace framework = tavo::sound::framework;
namespace xa = vdk::audio::xaudio2;

// The input: kind selector, loop byte, size mode, passes, size word, fill count word, then the
// 56-byte format description, then the sample bytes.
constexpr size_t kHeaderBytes = 12;
constexpr size_t kDescBytes = 56;
constexpr uint32_t kMaxWaveBytes = 1 << 18;  // sizes the physical heap serves
constexpr uint32_t kPcmCodec = 0x00000001;   // the image's codec words, as planted here
constexpr uint32_t kXma2Codec = 0x00000166;

uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

class VoiceBuffersWorld {
 public:
  VoiceBuffersWorld() : world_(16, 4) {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    tavo::fuzz::InstallFuzzAudioLayer(base);
    *backend::kPcmCodecWord = kPcmCodec;
    *backend::kXma2CodecWord = kXma2Codec;
    tavo::fuzz::PlantPresetWaveFormats();
    vdk::kernel::InitializeCriticalSection(backend::kSoundBackEndVoiceLock);
  }

  void Run(const uint8_t* input, size_t size) {
    blocks_.Begin();
    const uint32_t physical_before = vdk::heap::PhysicalHeap()->Stats().live_blocks;
    if (size >= kHeaderBytes) Operate(input, size);
    FuzzCheck(tavo::fuzz::SoundBlocks().empty(), "every sound block of the run is freed");
    FuzzCheck(vdk::heap::PhysicalHeap()->Stats().live_blocks == physical_before,
              "every data block of the run is freed");
    FuzzCheck(xa::EngineCount() == 0, "the engine is released");
    blocks_.End();
  }

 private:
  void Operate(const uint8_t* input, size_t size) {
    const uint8_t kind = input[0] % 3;
    const uint8_t loop = input[1];
    const bool raw_size = (input[2] & 1) != 0;
    const uint32_t passes = 1 + input[3] % 4;
    const uint32_t size_word = Word(input + 4);
    const uint32_t wave_size =
        raw_size && size_word > kMaxWaveBytes ? size_word : size_word % kMaxWaveBytes;
    const uint32_t count = Word(input + 8) % (kMaxWaveBytes + 64);
    const uint8_t* rest = input + kHeaderBytes;
    const size_t rest_size = size - kHeaderBytes;

    const uint32_t desc = blocks_.Block(kDescBytes);
    for (uint32_t i = 0; i < kDescBytes; ++i)
      At<uint8_t>(desc + i) = i < rest_size ? rest[i] : 0;
    if (kind == 0) At<vdk::be_u32>(desc) = kPcmCodec;
    if (kind == 1) At<vdk::be_u32>(desc) = kXma2Codec;
    const uint8_t* samples = rest + std::min(rest_size, kDescBytes);
    const size_t sample_size = rest_size - std::min(rest_size, kDescBytes);

    const uint32_t back_end = framework::kSoundAlloc(20);
    backend::kSoundBufferBackEndConstruct(back_end, wave_size, desc, loop);
    const uint32_t buffer = At<vdk::be_u32>(back_end + 12);
    FuzzCheck(buffer != 0, "the wave buffer");
    const uint32_t kept_size = backend::kSoundWaveBufferGetSize(buffer);
    FuzzCheck(kept_size == (wave_size > 0x7FFFFFFF ? 0 : wave_size), "the size kept");
    FuzzCheck((backend::SoundWaveIsLooping(vdk::GuestPtr<backend::SoundWaveBuffer>(buffer)) != 0) ==
                  (loop != 0),
              "the loop bit");

    // The source: `count` bytes, the input's sample bytes repeated.
    const uint32_t source = blocks_.Block(count);
    for (uint32_t i = 0; i < count; ++i)
      At<uint8_t>(source + i) = sample_size == 0 ? 0x5A : samples[i % sample_size];
    const uint32_t filled = backend::kSoundBufferBackEndFillData(back_end, source, count);
    const uint32_t block = At<vdk::be_u32>(buffer + 12);
    FuzzCheck(filled == (block != 0 ? 1u : 0u), "the fill answers whether there is a block");
    FuzzCheck(kept_size != 0 || block == 0, "no block for an empty wave");
    if (block != 0) {
      const uint32_t copied = std::min(count, kept_size);
      for (uint32_t i = 0; i < copied; i += 61)
        FuzzCheck(At<uint8_t>(block + i) == At<uint8_t>(source + i), "the samples copied");
      for (uint32_t i = copied; i < kept_size; i += 61)
        FuzzCheck(At<uint8_t>(block + i) == 0, "the rest of the block stays zero");
    }

    const uint32_t format =
        backend::SoundWaveGetFormat(vdk::GuestPtr<backend::SoundWaveBuffer>(buffer));
    const uint32_t info = blocks_.Block(16);
    backend::kSoundWaveBufferGetFormatInfo(info, buffer);
    if (format != 0) {
      const auto& f = At<backend::WaveFormatRecord>(format);
      FuzzCheck(At<vdk::be_u32>(info + 4) == f.channels, "the format info's channels");
      FuzzCheck(At<vdk::be_u32>(info + 8) == f.samples_per_second, "the format info's rate");
    } else {
      FuzzCheck(At<vdk::be_u32>(info + 4) == 0, "empty format info without a format");
    }

    if (format != 0 && block != 0) {
      const bool looping =
          backend::SoundWaveIsLooping(vdk::GuestPtr<backend::SoundWaveBuffer>(buffer)) != 0;
      tavo::fuzz::PlayOnLayer(blocks_, format, block, kept_size, looping, passes);
    }
    backend::kSoundBufferBackEndDelete(back_end, 1);
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::RunBlocks blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VoiceBuffersWorld world;
  world.Run(data, size);
  return 0;
}
