// XMA2 format checks, packet framing and the per-voice decoder on libavcodec's xma2 decoder.
#include "vdkruntime/audio/xma2_decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "vdkruntime/logging.h"

namespace vdk::audio {
namespace {

// Turns a buffer of 2048-byte XMA2 packets into interleaved samples. A big-endian format record is
// parsed and checked, and a valid format opens a libavcodec context held in State. Open counts the
// frames the packet headers announce and rewinds; reads then take from pending and feed one packet
// at a time when it runs dry, until the announced length is delivered. Open keeps a pointer to the
// compressed bytes, not a copy, so the buffer must outlive the reads. State has no lock, so calls
// on one decoder must not overlap.
uint16_t Be16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t Be32(const uint8_t* p) {
  // The casts come before the shifts because a byte of 0x80 or more shifted left by 24 does not
  // fit a signed int.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bits of a packet after its 32-bit header.
constexpr uint32_t kPayloadBits = (kXma2PacketBytes - 4) * 8;
// Bytes after the 18-byte wave header in the decoder's extra data (the XMA2 fields, little-endian
// as libavcodec reads them).
constexpr int kExtraDataBytes = 34;

// libavcodec logs every damaged frame on standard error; the decoder counts failures itself.
void QuietLibav() {
  // The log level is global to libavutil, so this silences its other users in the process too.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

vdk::LogCategoryId Log() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("audio");
  return id;
}

// Decoded samples to -1..1; a NaN (never expected from the decoder) is silence.
float ToUnit(float sample) {
  // The NaN test has to come first, since std::clamp passes a NaN through and lrintf of it has no
  // usable result.
  return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}
int16_t ToPcm16(float sample) {
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767, so -32768 is
  // not produced.
  return static_cast<int16_t>(std::lrintf(ToUnit(sample) * 32767.0f));
}

}  // namespace

const char* Xma2ErrorText(Xma2Error error) {
  switch (error) {
    case Xma2Error::kOk:
      return "ok";
    case Xma2Error::kShortRecord:
      return "format record shorter than 52 bytes";
    case Xma2Error::kNotXma2:
      return "format tag is not XMA2";
    case Xma2Error::kChannels:
      return "channel count outside 1 to 6";
    case Xma2Error::kStreams:
      return "stream count does not fit the channel count";
    case Xma2Error::kRate:
      return "sample rate out of range";
    case Xma2Error::kNoPackets:
      return "buffer holds no whole packet or is too large";
    case Xma2Error::kDecoderRefused:
      return "the XMA2 decoder refused the format";
  }
  return "unknown";
}

// The first failing check decides the error. Passing also guarantees at least one channel and one
// stream, which later divisions rely on; 5 channels need (5 + 1) / 2 = 3 streams.
Xma2Error CheckXma2Format(const Xma2Format& format) {
  if (format.format_tag != kXma2FormatTag) return Xma2Error::kNotXma2;
  if (format.channels == 0 || format.channels > kXma2MaxChannels) return Xma2Error::kChannels;
  // Streams carry two channels each, the last one one when the count is odd.
  if (format.streams != (format.channels + 1) / 2) return Xma2Error::kStreams;
  if (format.rate < kXma2MinRate || format.rate > kXma2MaxRate) return Xma2Error::kRate;
  return Xma2Error::kOk;
}

Xma2Error ParseXma2Format(std::span<const uint8_t> record, Xma2Format& out) {
  if (record.size() < kXma2FormatBytes) return Xma2Error::kShortRecord;
  const uint8_t* p = record.data();
  Xma2Format f;
  f.format_tag = Be16(p + 0);
  f.channels = Be16(p + 2);
  f.rate = Be32(p + 4);
  f.average_bytes = Be32(p + 8);
  f.block_align = Be16(p + 12);
  f.bits_per_sample = Be16(p + 14);
  f.extra_size = Be16(p + 16);
  f.streams = Be16(p + 18);
  f.channel_mask = Be32(p + 20);
  f.samples_encoded = Be32(p + 24);
  f.bytes_per_block = Be32(p + 28);
  f.play_begin = Be32(p + 32);
  f.play_length = Be32(p + 36);
  f.loop_begin = Be32(p + 40);
  f.loop_length = Be32(p + 44);
  f.loop_count = p[48];
  f.encoder_version = p[49];
  f.block_count = Be16(p + 50);
  // The fields are handed over even when the check below fails, so a caller can inspect a refused
  // format; a short record leaves out untouched.
  out = f;
  return CheckXma2Format(f);
}

Xma2PacketHeader ReadXma2PacketHeader(const uint8_t* packet) {
  // From the top bit down the word holds 6 bits of frame count, 15 of first frame offset, 3 of
  // metadata and 8 of skip count. For example 0x0C001802 gives 3 frames, offset 3, metadata 0 and
  // skip 2.
  const uint32_t word = Be32(packet);
  Xma2PacketHeader h;
  h.frame_count = static_cast<uint8_t>(word >> 26);
  h.first_frame_bit = static_cast<uint16_t>((word >> 11) & 0x7FFF);
  h.metadata = static_cast<uint8_t>((word >> 8) & 7);
  h.skip_count = static_cast<uint8_t>(word);
  return h;
}

bool Xma2PacketHeaderValid(const Xma2PacketHeader& header) {
  // The 15-bit offset can reach 32767 but the payload has 2044 * 8 = 16352 bits, so larger offsets
  // point outside the packet. With no frame starting in the packet the offset is not looked at.
  return header.frame_count == 0 || header.first_frame_bit < kPayloadBits;
}

Xma2Framing FrameXma2Buffer(const uint8_t* data, uint32_t bytes) {
  Xma2Framing framing;
  if (data == nullptr || bytes < kXma2PacketBytes || bytes > kXma2MaxBufferBytes) {
    framing.error = Xma2Error::kNoPackets;
    return framing;
  }
  // Trailing bytes short of a packet are ignored: 5000 bytes give 2 packets and leave 904 unread.
  framing.packets = bytes / kXma2PacketBytes;
  for (uint32_t i = 0; i < framing.packets; ++i) {
    const Xma2PacketHeader h = ReadXma2PacketHeader(data + i * kXma2PacketBytes);
    if (Xma2PacketHeaderValid(h)) {
      // This sums over all streams; Open divides by the stream count to get a length in time.
      framing.frames += h.frame_count;
    } else {
      ++framing.bad_packets;
    }
  }
  return framing;
}

struct Xma2Decoder::State {
  Xma2Format format;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;

  const uint8_t* data = nullptr;
  uint32_t packets = 0;
  uint32_t next_packet = 0;
  bool drained = false;  // the end of the buffer was sent to the decoder
  uint32_t frame_count = 0;
  uint32_t delivered = 0;
  uint32_t failed = 0;
  // Decoded frames not yet read, interleaved.
  std::vector<float> pending;
  size_t pending_read = 0;

  // The libav free calls accept null, so a State that Create abandons half built is released here
  // as well, including the extra data owned by the context.
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }

  uint32_t channels() const { return format.channels; }
  // pending_read counts single samples, not frames, and moves by whole frames, so the division
  // leaves no remainder.
  size_t PendingFrames() const { return (pending.size() - pending_read) / channels(); }

  // Takes every frame the decoder has ready into pending.
  void ReceiveFrames() {
    while (avcodec_receive_frame(codec, frame) == 0) {
      const int n = frame->nb_samples;
      const int ch = frame->ch_layout.nb_channels;
      // A frame with another layout or sample format is dropped, since its planes could not be
      // read as the code below does; the read later fills the gap at the end with silence.
      if (n > 0 && ch == static_cast<int>(channels()) && frame->format == AV_SAMPLE_FMT_FLTP) {
        // Samples already read are removed before appending, which keeps pending from growing over
        // a long buffer.
        if (pending_read > 0) {
          pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(pending_read));
          pending_read = 0;
        }
        const size_t start = pending.size();
        pending.resize(start + static_cast<size_t>(n) * ch);
        for (int c = 0; c < ch; ++c) {
          // The decoder gives one plane per channel; sample i of channel c goes to i * ch + c, so
          // in stereo sample 3 of channel 1 lands at offset 7.
          const auto* plane = reinterpret_cast<const float*>(frame->extended_data[c]);
          for (int i = 0; i < n; ++i)
            pending[start + static_cast<size_t>(i) * ch + c] = plane[i];
        }
      }
      av_frame_unref(frame);
    }
  }

  // Forgets the decoder's state: after a damaged packet, as after a packet loss, the next
  // packet's first (partial) frame is dropped and decoding goes on from its first whole frame.
  void Flush() {
    // The flush also ends libavcodec's draining state, without which it would accept no more
    // packets after the end was sent.
    avcodec_flush_buffers(codec);
    drained = false;
  }

  // Sends the next packet (or, past the last one, the end of the data) and takes what it gives.
  void Feed() {
    if (next_packet < packets) {
      const uint8_t* source = data + static_cast<size_t>(next_packet) * kXma2PacketBytes;
      // Advanced before anything can fail, so a bad packet is skipped and ReadInto's loop moves
      // on.
      ++next_packet;
      if (!Xma2PacketHeaderValid(ReadXma2PacketHeader(source))) {
        ++failed;
        Flush();
        return;
      }
      // A packet of our own, with libavcodec's zeroed padding after the 2048 bytes.
      av_packet_unref(packet);
      if (av_new_packet(packet, static_cast<int>(kXma2PacketBytes)) < 0) {
        ++failed;
        return;
      }
      std::memcpy(packet->data, source, kXma2PacketBytes);
      int result = avcodec_send_packet(codec, packet);
      // EAGAIN means decoded output must be taken before more input is accepted, so the frames are
      // collected and the same packet is sent once more.
      if (result == AVERROR(EAGAIN)) {
        ReceiveFrames();
        result = avcodec_send_packet(codec, packet);
      }
      if (result < 0) {
        ++failed;
        if (result == AVERROR(EAGAIN)) Flush();  // never left waiting on the decoder
      }
      ReceiveFrames();
      return;
    }
    if (!drained) {
      drained = true;
      // A null packet marks the end of the data and makes the decoder release frames it still
      // holds.
      avcodec_send_packet(codec, nullptr);
      ReceiveFrames();
    }
  }

  template <typename Sample, typename Convert>
  uint32_t ReadInto(Sample* out, uint32_t frames, Convert convert) {
    if (out == nullptr) return 0;
    // Caps the request at what is left: with 1000 frames announced and 900 delivered, asking for
    // 256 gives 100. delivered cannot pass frame_count, so the subtraction does not wrap.
    frames = std::min(frames, frame_count - delivered);
    uint32_t done = 0;
    while (done < frames) {
      if (PendingFrames() == 0) {
        // Each Feed uses up a packet or sets drained, so this loop ends even if nothing decodes.
        if (next_packet < packets || !drained) {
          Feed();
          continue;
        }
        // The decoder gave less than the headers announced: silence to the announced length.
        std::fill(out + static_cast<size_t>(done) * channels(),
                  out + static_cast<size_t>(frames) * channels(), convert(0.0f));
        done = frames;
        break;
      }
      const uint32_t take = static_cast<uint32_t>(std::min<size_t>(frames - done, PendingFrames()));
      // Taken anew on each pass because Feed may move pending's storage.
      const float* from = pending.data() + pending_read;
      Sample* to = out + static_cast<size_t>(done) * channels();
      for (size_t i = 0; i < static_cast<size_t>(take) * channels(); ++i)
        to[i] = convert(from[i]);
      pending_read += static_cast<size_t>(take) * channels();
      done += take;
    }
    delivered += done;
    return done;
  }
};

std::unique_ptr<Xma2Decoder> Xma2Decoder::Create(const Xma2Format& format, Xma2Error* error) {
  auto fail = [error](Xma2Error why) {
    if (error != nullptr) *error = why;
    return std::unique_ptr<Xma2Decoder>();
  };
  // Checked here again because a format can arrive without passing through ParseXma2Format.
  if (const Xma2Error check = CheckXma2Format(format); check != Xma2Error::kOk) return fail(check);
  QuietLibav();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_XMA2);
  if (codec == nullptr) return fail(Xma2Error::kDecoderRefused);

  auto state = std::make_unique<State>();
  state->format = format;
  state->codec = avcodec_alloc_context3(codec);
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  if (state->codec == nullptr || state->packet == nullptr || state->frame == nullptr) {
    return fail(Xma2Error::kDecoderRefused);
  }
  AVCodecContext* c = state->codec;
  c->sample_rate = static_cast<int>(format.rate);
  av_channel_layout_default(&c->ch_layout, format.channels);
  c->block_align = static_cast<int>(kXma2PacketBytes);
  // The XMA2 fields after the wave header, in the little-endian order libavcodec reads. The
  // channel mask goes only when it names exactly the channels (libavcodec takes the layout from
  // it); otherwise the channels stay in the mastering voice's order.
  const uint32_t mask =
      std::popcount(format.channel_mask) == format.channels ? format.channel_mask : 0;
  // Allocated with libavutil because the context frees it with the matching call; the zeroed
  // padding is required by libavcodec's readers.
  c->extradata = static_cast<uint8_t*>(av_mallocz(kExtraDataBytes + AV_INPUT_BUFFER_PADDING_SIZE));
  if (c->extradata == nullptr) return fail(Xma2Error::kDecoderRefused);
  c->extradata_size = kExtraDataBytes;
  uint8_t* x = c->extradata;
  // A field at byte 18 + n of the format record goes to byte n here: the block count, at 50 in the
  // record, lands at 32.
  PutLe16(x + 0, format.streams);
  PutLe32(x + 2, mask);
  PutLe32(x + 6, format.samples_encoded);
  PutLe32(x + 10, format.bytes_per_block);
  PutLe32(x + 14, format.play_begin);
  PutLe32(x + 18, format.play_length);
  PutLe32(x + 22, format.loop_begin);
  PutLe32(x + 26, format.loop_length);
  x[30] = format.loop_count;
  x[31] = format.encoder_version;
  PutLe16(x + 32, format.block_count);
  // Opening may settle on a different layout or sample format, and ReceiveFrames would then drop
  // every frame, so a mismatch is refused up front.
  if (avcodec_open2(c, codec, nullptr) < 0 || c->ch_layout.nb_channels != format.channels ||
      c->sample_fmt != AV_SAMPLE_FMT_FLTP) {
    VDK_LOG_WARN(Log(), "XMA2 decoder refused {} channels at {} Hz", format.channels, format.rate);
    return fail(Xma2Error::kDecoderRefused);
  }
  if (error != nullptr) *error = Xma2Error::kOk;
  return std::unique_ptr<Xma2Decoder>(new Xma2Decoder(std::move(state)));
}

Xma2Decoder::Xma2Decoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
Xma2Decoder::~Xma2Decoder() = default;

uint32_t Xma2Decoder::channels() const {
  return state_->format.channels;
}
uint32_t Xma2Decoder::rate() const {
  return state_->format.rate;
}
uint32_t Xma2Decoder::FrameCount() const {
  return state_->frame_count;
}
uint32_t Xma2Decoder::failed_packets() const {
  return state_->failed;
}

bool Xma2Decoder::Open(const uint8_t* data, uint32_t bytes) {
  State& s = *state_;
  const Xma2Framing framing = FrameXma2Buffer(data, bytes);
  s.data = framing.error == Xma2Error::kOk ? data : nullptr;
  s.packets = framing.error == Xma2Error::kOk ? framing.packets : 0;
  // Frames per stream are found first, then turned into samples: 40 frames over 2 streams last 20
  // * kXma2FrameSamples. A nonzero samples_encoded can shorten this but not lengthen it.
  uint64_t samples = framing.frames / s.format.streams * kXma2FrameSamples;
  if (s.format.samples_encoded != 0)
    samples = std::min<uint64_t>(samples, s.format.samples_encoded);
  s.frame_count = static_cast<uint32_t>(std::min<uint64_t>(samples, UINT32_MAX));
  // Runs after the fields above are set, since Reset clears frame_count when there are no packets;
  // a failed Open therefore reads as empty.
  Reset();
  return framing.error == Xma2Error::kOk;
}

void Xma2Decoder::Reset() {
  State& s = *state_;
  // Discards codec state from the earlier position, so a replay does not begin with leftovers of
  // the previous pass.
  s.Flush();
  s.next_packet = 0;
  s.delivered = 0;
  s.failed = 0;
  s.pending.clear();
  s.pending_read = 0;
  if (s.packets == 0) s.frame_count = 0;
}

uint32_t Xma2Decoder::Read(int16_t* out, uint32_t frames) {
  return state_->ReadInto(out, frames, ToPcm16);
}

uint32_t Xma2Decoder::ReadFloat(float* out, uint32_t frames) {
  return state_->ReadInto(out, frames, ToUnit);
}

}  // namespace vdk::audio
