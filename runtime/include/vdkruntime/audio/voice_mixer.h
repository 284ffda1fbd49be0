// The mixing core of the audio layer: a source voice's queue of buffers in guest memory, read
// when they are played, resampled (linear interpolation) at the voice's sample rate and frequency
// ratio, scaled by its volume and output matrix and added into a mastering voice's frames.
//
// Nothing here locks or calls guest code: the engine (xaudio2.h) serialises the calls and turns
// the events a pass records into the voice's callbacks once its lock is released.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vdk::audio {

// The mastering voice: 48 kHz, passes of 256 frames, at most six channels (front left, front
// right, centre, low frequency, back left, back right, in that order).
inline constexpr uint32_t kOutputRate = 48000;
inline constexpr uint32_t kPassFrames = 256;
inline constexpr uint32_t kMaxChannels = 6;

// Buffer flags and loop counts as the guest buffer record carries them.
inline constexpr uint32_t kEndOfStream = 0x40;
inline constexpr uint32_t kLoopInfinite = 255;
inline constexpr uint32_t kMaxLoopCount = 254;
inline constexpr uint32_t kMaxQueuedBuffers = 64;
inline constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;
inline constexpr float kMaxFrequencyRatio = 1024.0f;
// Largest volume or matrix level a voice accepts (either sign).
inline constexpr float kMaxLevel = 16777216.0f;

// Results in the console's convention: negative is failure.
inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultInvalidArg = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kResultOutOfMemory = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t kResultNotImplemented = static_cast<int32_t>(0x80004001);
inline constexpr int32_t kResultInvalidCall = static_cast<int32_t>(0x88960001);

// One submitted buffer: the fields of the guest buffer record. Positions and lengths count frames.
struct SourceBuffer {
  uint32_t flags = 0;
  uint32_t audio_bytes = 0;
  uint32_t data = 0;
  uint32_t play_begin = 0;
  uint32_t play_length = 0;  // 0: to the end of the data
  uint32_t loop_begin = 0;
  uint32_t loop_length = 0;  // 0 with a loop count: to the end of the play range
  uint32_t loop_count = 0;   // 0 none, 1 to 254 repeats, 255 without end
  uint32_t context = 0;
};

// What a pass did to a voice's buffers, in order; the engine calls the voice's callbacks with them.
enum class VoiceEventKind : uint8_t { kBufferStart, kLoopEnd, kBufferEnd, kStreamEnd };
struct VoiceEvent {
  VoiceEventKind kind;
  uint32_t context;
};

// Decodes a compressed buffer into 16-bit frames, as the voice reads it. Decoders are made per
// voice by the engine for the formats it knows; an instance serves one buffer at a time.
class FrameDecoder {
 public:
  virtual ~FrameDecoder() = default;
  // Starts decoding the buffer's bytes from its first frame; false when the data is refused (the
  // buffer is then played as silence for its length, or skipped when that is unknown).
  virtual bool Open(const uint8_t* data, uint32_t bytes) = 0;
  // Frames the open buffer decodes to (0 when unknown or refused).
  virtual uint32_t FrameCount() const = 0;
  // Up to `frames` frames of interleaved samples of the voice's channels into out; fewer (0 at
  // the end of the data, or on a decoding error) ends the buffer's data there.
  virtual uint32_t Read(int16_t* out, uint32_t frames) = 0;
};

struct VoiceFormat {
  uint32_t channels = 0;     // 1 to kMaxChannels
  uint32_t rate = 0;         // frames per second
  uint32_t block_align = 0;  // bytes per frame of PCM data (channels x 2)
};

struct VoiceState {
  uint32_t context = 0;  // the context of the buffer playing, 0 when none
  uint32_t buffers_queued = 0;
  uint64_t samples_played = 0;
};

class SourceVoice {
 public:
  // A 16-bit PCM voice (decoder null) or a voice of a decoded format. out_channels: the mastering
  // voice's channel count (the matrix's rows).
  SourceVoice(const VoiceFormat& format, float max_ratio, uint32_t out_channels,
              std::unique_ptr<FrameDecoder> decoder = nullptr);

  const VoiceFormat& format() const { return format_; }
  uint32_t out_channels() const { return out_channels_; }
  bool started() const { return started_; }

  // kResultOk, or negative (the buffer refused, nothing queued): a buffer whose data, play range or
  // loop range lies outside its bytes, bytes that are not whole frames, unknown flags, a full
  // queue. `guest_limit` is the end of the guest memory the data may lie in.
  int32_t Submit(const SourceBuffer& buffer, uint64_t guest_limit = uint64_t{1} << 32);
  void Start() { started_ = true; }
  void Stop() { started_ = false; }
  int32_t SetVolume(float volume);
  int32_t SetFrequencyRatio(float ratio);
  // A matrix of dst x src levels, level of source channel s to output channel d at d * src + s.
  int32_t SetOutputMatrix(uint32_t src, uint32_t dst, const float* levels);
  VoiceState state() const;
  float volume() const { return volume_; }
  float frequency_ratio() const { return ratio_; }
  float level(uint32_t dst, uint32_t src) const { return matrix_[dst * kMaxChannels + src]; }

  // Bytes of data the voice will read in the next `frames` output frames beyond those queued.
  uint32_t BytesRequired(uint32_t frames) const;

  // Adds `frames` output frames of this voice into out (out_channels() interleaved), reading
  // buffers from guest memory at base; a stopped voice adds nothing. Events are appended.
  void Mix(const uint8_t* base, float* out, uint32_t frames, std::vector<VoiceEvent>* events);

 private:
  struct Queued {
    SourceBuffer desc;
    uint32_t frames = 0;  // frames of the data
    uint32_t play_end = 0;
    uint32_t loop_end = 0;
    uint32_t loops_left = 0;  // kLoopInfinite: without end
    bool begun = false;
    bool refused = false;  // decoding refused: silence for its length
  };

  uint32_t SegmentEnd(const Queued& q) const { return q.loops_left > 0 ? q.loop_end : q.play_end; }
  void Begin(Queued& q, std::vector<VoiceEvent>* events);
  // Frame `index` of the head buffer into frame (format_.channels floats).
  void LoadFrame(const uint8_t* base, Queued& q, uint32_t index, float* frame);
  // The frame after the cursor (loop start, next buffer, or silence).
  void LoadNext(const uint8_t* base, float* frame);
  // Moves the cursor one frame on, ending loops and buffers; false when no frame follows.
  bool Advance(std::vector<VoiceEvent>* events);
  // Decoded frames for `index` of the head buffer (decoder voices).
  const int16_t* DecodedFrame(const uint8_t* base, Queued& q, uint32_t index);
  void Prime(const uint8_t* base, std::vector<VoiceEvent>* events);
  // Output frames (up to `frames`) whose source frames all lie inside the head buffer's current
  // segment, read straight from guest memory and added through gains into out; 0 at a
  // segment's edge.
  uint32_t RunWithinSegment(const uint8_t* base, const float* gains, float* out, uint32_t frames);

  VoiceFormat format_;
  uint32_t out_channels_;
  float max_ratio_;
  float volume_ = 1.0f;
  float ratio_ = 1.0f;
  uint64_t step_ = uint64_t{1} << 32;  // source frames per output frame, 32.32 fixed point
  std::array<float, kMaxChannels * kMaxChannels> matrix_{};
  bool started_ = false;

  std::deque<Queued> queue_;
  uint32_t cursor_ = 0;       // frame of the head buffer under the cursor
  uint64_t frac_ = 0;         // 32-bit fraction between the cursor's frame and the next
  bool primed_ = false;       // current_ and next_ hold the frames around the cursor
  bool reset_count_ = false;  // a stream ended: the count starts again with the next buffer
  uint64_t samples_played_ = 0;
  std::array<float, kMaxChannels> current_{};
  std::array<float, kMaxChannels> next_{};

  std::unique_ptr<FrameDecoder> decoder_;
  std::vector<int16_t> decoded_;  // decoded frames of the head buffer from decoded_first_
  uint32_t decoded_first_ = 0;
  bool decoder_open_ = false;
};

// The stereo host output of a mastering voice's frames: front channels to their side, centre and
// back channels at 1/sqrt(2) to both or their side, low frequency dropped; clamped to [-1, 1].
void DownmixToStereo(const float* in, uint32_t channels, uint32_t frames, float volume, float* out);

}  // namespace vdk::audio
