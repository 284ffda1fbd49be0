// XMA2 decoding for source voices: the 52-byte XMA2 format record, the framing of XMA2 data in
// 2048-byte packets, and a per-voice decoder (libavcodec's xma2 decoder) that turns one buffer of
// packets into interleaved 16-bit frames as the voice plays it.
//
// Every check on guest data is here, before libavcodec sees a byte: a format the decoder does not
// play is refused at creation, a buffer is cut to its whole packets, and each packet is copied into
// a padded buffer of our own, so the decoder never reads outside the bytes it was given. A packet
// whose header is impossible, or that libavcodec rejects, plays as silence; Read always ends.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vdkruntime/audio/voice_mixer.h"

namespace vdk::audio {

inline constexpr uint16_t kXma2FormatTag = 0x166;
inline constexpr uint32_t kXma2FormatBytes = 52;  // XMA2 format record as the game stores it
inline constexpr uint32_t kXma2PacketBytes = 2048;
inline constexpr uint32_t kXma2FrameSamples = 512;          // samples per channel of one XMA frame
inline constexpr uint32_t kXma2MaxChannels = kMaxChannels;  // the mastering voice's speakers
inline constexpr uint32_t kXma2MinRate = 1000;
inline constexpr uint32_t kXma2MaxRate = 200000;
// Largest buffer the decoder accepts (64 MB of packets: far beyond any one sound of the game).
inline constexpr uint32_t kXma2MaxBufferBytes = 64u << 20;

// The XMA2 format record's fields in host order. In guest memory the record is big-endian:
// tag u16 +0, channels u16 +2, rate u32 +4, average bytes per second u32 +8, block align u16 +12,
// bits per sample u16 +14, extra size u16 +16, streams u16 +18, channel mask u32 +20, samples
// encoded u32 +24, bytes per block u32 +28, play begin u32 +32, play length u32 +36, loop begin
// u32 +40, loop length u32 +44, loop count u8 +48, encoder version u8 +49, block count u16 +50.
struct Xma2Format {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t average_bytes = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
  uint16_t streams = 0;
  uint32_t channel_mask = 0;
  uint32_t samples_encoded = 0;
  uint32_t bytes_per_block = 0;
  uint32_t play_begin = 0;
  uint32_t play_length = 0;
  uint32_t loop_begin = 0;
  uint32_t loop_length = 0;
  uint8_t loop_count = 0;
  uint8_t encoder_version = 0;
  uint16_t block_count = 0;
};

// Why a format or a buffer is refused (kOk when it is not).
enum class Xma2Error : uint8_t {
  kOk,
  kShortRecord,    // fewer than kXma2FormatBytes bytes
  kNotXma2,        // format tag is not 0x166
  kChannels,       // 0 or more than kXma2MaxChannels channels
  kStreams,        // stream count does not fit the channels (each stream carries 1 or 2)
  kRate,           // sample rate outside kXma2MinRate..kXma2MaxRate
  kNoPackets,      // a buffer shorter than one packet (or longer than kXma2MaxBufferBytes)
  kDecoderRefused  // libavcodec has no xma2 decoder or would not open it for this format
};
const char* Xma2ErrorText(Xma2Error error);

// Reads the big-endian record (its first kXma2FormatBytes bytes) and checks what the decoder
// needs: tag, channels, streams, rate. The other fields are taken as they are.
Xma2Error ParseXma2Format(std::span<const uint8_t> record, Xma2Format& out);
// Checks a format given field by field (the parse above ends with this).
Xma2Error CheckXma2Format(const Xma2Format& format);

// The 32-bit big-endian header at the start of every packet: bits 31..26 the number of frames
// that begin in the packet, 25..11 the bit offset of the first of them counted from the end of
// the header, 10..8 metadata, 7..0 the number of packets that belong to other streams and follow
// this one.
struct Xma2PacketHeader {
  uint8_t frame_count = 0;
  uint16_t first_frame_bit = 0;
  uint8_t metadata = 0;
  uint8_t skip_count = 0;
};
Xma2PacketHeader ReadXma2PacketHeader(const uint8_t* packet);
// False for a header no encoder writes: a first frame past the packet's payload while frames are
// said to begin in it.
bool Xma2PacketHeaderValid(const Xma2PacketHeader& header);

// The whole packets of a buffer (a trailing part of a packet is not played) and the frames their
// headers announce (valid packets only).
struct Xma2Framing {
  Xma2Error error = Xma2Error::kOk;
  uint32_t packets = 0;
  uint32_t bad_packets = 0;  // headers that fail Xma2PacketHeaderValid
  uint64_t frames = 0;       // XMA frames of all streams
};
Xma2Framing FrameXma2Buffer(const uint8_t* data, uint32_t bytes);

// One voice's decoder: made once for the voice's format, then given buffer after buffer. Not
// thread-safe: the voice's owner serialises the calls. Each instance has its own libavcodec state.
class Xma2Decoder {
 public:
  // Null (with the reason in error, when given) when the format is refused.
  static std::unique_ptr<Xma2Decoder> Create(const Xma2Format& format, Xma2Error* error = nullptr);
  ~Xma2Decoder();
  Xma2Decoder(const Xma2Decoder&) = delete;
  Xma2Decoder& operator=(const Xma2Decoder&) = delete;

  uint32_t channels() const;
  uint32_t rate() const;

  // Starts decoding a buffer from its first packet. data must stay readable for bytes bytes until
  // the next Open (packets are read from it as Read needs them). False when the buffer has no
  // whole packet; the decoder then delivers nothing until the next Open.
  bool Open(const uint8_t* data, uint32_t bytes);
  // Frames (per channel) that Read delivers for the open buffer in all: 512 per frame of the
  // packet headers divided among the streams, cut to the format's samples encoded when that is
  // smaller and not 0. Exact: decoded audio is cut at this count, and padded with silence when
  // the decoder yields less (bad packets, errors).
  uint32_t FrameCount() const;
  // Up to frames frames of interleaved samples (channels() per frame) into out; fewer only at
  // the end of the open buffer (0 after it). Decodes at most as many packets as needed.
  uint32_t Read(int16_t* out, uint32_t frames);
  // The same in float, -1 to 1.
  uint32_t ReadFloat(float* out, uint32_t frames);
  // Back to the open buffer's first frame (a loop): the decoder state is flushed.
  void Reset();

  // Packets libavcodec refused or whose header was invalid, since Open.
  uint32_t failed_packets() const;

 private:
  struct State;
  explicit Xma2Decoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vdk::audio
