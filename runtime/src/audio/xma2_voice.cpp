// The XMA2 decoder behind a voice's frame decoder interface.
#include "vdkruntime/audio/xma2_voice.h"

#include <array>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

#include "vdkruntime/audio/xma2_decoder.h"
#include "vdkruntime/logging.h"

namespace vdk::audio {
namespace {

class Xma2FrameDecoder final : public FrameDecoder {
 public:
  explicit Xma2FrameDecoder(std::unique_ptr<Xma2Decoder> decoder) : decoder_(std::move(decoder)) {}
  // Opening the same buffer again starts it over (a loop).
  bool Open(const uint8_t* data, uint32_t bytes) override { return decoder_->Open(data, bytes); }
  uint32_t FrameCount() const override { return decoder_->FrameCount(); }
  uint32_t Read(int16_t* out, uint32_t frames) override { return decoder_->Read(out, frames); }

 private:
  std::unique_ptr<Xma2Decoder> decoder_;
};

}  // namespace

std::unique_ptr<FrameDecoder> CreateXma2FrameDecoder(uint32_t format, uint16_t tag,
                                                     uint32_t channels) {
  uint8_t* base = guest::Base();
  if (tag != kXma2FormatTag || base == nullptr || format == 0) return nullptr;
  // Byte by byte: the record may sit anywhere, the loads keep to the console's address rules.
  std::array<uint8_t, kXma2FormatBytes> record;
  for (uint32_t i = 0; i < kXma2FormatBytes; ++i)
    record[i] = mem::Load8(base, format + i);
  Xma2Format parsed;
  Xma2Error error = ParseXma2Format(record, parsed);
  std::unique_ptr<Xma2Decoder> decoder;
  if (error == Xma2Error::kOk && parsed.channels != channels) error = Xma2Error::kChannels;
  if (error == Xma2Error::kOk) decoder = Xma2Decoder::Create(parsed, &error);
  if (decoder == nullptr) {
    static const LogCategoryId log = RegisterLogCategory("audio");
    VDK_LOG_WARN(log, "XMA2 voice format at 0x{:08X} refused: {}", format, Xma2ErrorText(error));
    return nullptr;
  }
  return std::make_unique<Xma2FrameDecoder>(std::move(decoder));
}

}  // namespace vdk::audio
