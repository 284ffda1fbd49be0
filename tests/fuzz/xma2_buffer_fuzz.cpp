// The XMA2 format checks, packet framing and decoder on any input: the first 52 bytes are the
// format record, the rest the buffer, held in a block of exactly its size (so the sanitizer sees
// any read past it). The decoder delivers exactly the frames it announces, in range, the same
// after a reset, and always ends.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <vdkruntime/audio/xma2_decoder.h>

#include "fuzz_target.h"

namespace audio = vdk::audio;
using tavo::fuzz::FuzzCheck;

namespace {

// Reads the open buffer in pieces of a size taken from the input; answers the frames read.
uint64_t ReadAll(audio::Xma2Decoder& decoder, uint32_t piece, std::vector<int16_t>& out) {
  out.assign(static_cast<size_t>(piece) * decoder.channels(), 0);
  uint64_t total = 0;
  for (;;) {
    const uint32_t n = decoder.Read(out.data(), piece);
    FuzzCheck(n <= piece, "no more frames than asked");
    total += n;
    FuzzCheck(total <= decoder.FrameCount(), "no more frames than announced");
    if (n < piece) break;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t record_size = std::min<size_t>(size, audio::kXma2FormatBytes);
  audio::Xma2Format format;
  const audio::Xma2Error parsed = audio::ParseXma2Format(std::span(data, record_size), format);
  FuzzCheck(parsed != audio::Xma2Error::kOk || audio::CheckXma2Format(format) == parsed,
            "an accepted record passes the field checks");
  const size_t bytes = size - record_size;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[std::max<size_t>(bytes, 1)]);
  if (bytes > 0) std::memcpy(buffer.get(), data + record_size, bytes);

  const audio::Xma2Framing framing =
      audio::FrameXma2Buffer(buffer.get(), static_cast<uint32_t>(bytes));
  FuzzCheck(
      framing.error != audio::Xma2Error::kOk || framing.packets == bytes / audio::kXma2PacketBytes,
      "whole packets only");
  FuzzCheck(framing.frames <= 63ull * framing.packets, "at most 63 frames a packet");
  if (parsed != audio::Xma2Error::kOk) return 0;

  auto decoder = audio::Xma2Decoder::Create(format);
  FuzzCheck(decoder != nullptr, "an accepted format makes a decoder");
  const bool opened = decoder->Open(buffer.get(), static_cast<uint32_t>(bytes));
  FuzzCheck(opened == (framing.error == audio::Xma2Error::kOk), "open follows the framing");
  const uint32_t piece = 1 + (size > 60 ? data[60] : 0) * 8u;
  std::vector<int16_t> out;
  const uint64_t first = ReadAll(*decoder, piece, out);
  FuzzCheck(first == decoder->FrameCount(), "exactly the announced frames");
  decoder->Reset();
  std::vector<float> floats(static_cast<size_t>(decoder->channels()) * 777);
  uint64_t again = 0;
  for (uint32_t n; (n = decoder->ReadFloat(floats.data(), 777)) > 0;) {
    for (size_t i = 0; i < static_cast<size_t>(n) * decoder->channels(); ++i) {
      FuzzCheck(floats[i] >= -1.0f && floats[i] <= 1.0f, "samples in range");
    }
    again += n;
  }
  FuzzCheck(again == first, "a reset plays the same length");
  return 0;
}
