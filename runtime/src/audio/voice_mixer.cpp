/*
 * Resamples a queue of PCM or decoded buffers, applies a gain matrix and adds the result to the
 * output, recording events as buffers start, loop and end. Mix has Prime load current_ and next_,
 * the frames on either side of the cursor, then alternates between RunWithinSegment for bulk runs
 * and single interpolated frames at segment edges, where Advance moves the cursor. Both paths
 * share the position, cursor_ for the whole frame and frac_ for its 32-bit fraction, so each can
 * continue where the other stopped. DownmixToStereo stands apart and folds interleaved frames into
 * clamped stereo.
 */
#include "vdkruntime/audio/voice_mixer.h"

#include <algorithm>
#include <cmath>

#include "mix_runs.h"

namespace vdk::audio {
namespace {

using mix::ApplyFrame;
using mix::BigEndianSample;
using mix::Fraction;
using mix::kSampleScale;

constexpr uint32_t kDecodeChunkFrames = 1024;
constexpr uint64_t kOne = uint64_t{1} << 32;

// Negative levels pass, since only the magnitude is bounded; NaN and infinities are refused before
// they can spread through the sums.
bool IsLevel(float value) {
  return std::isfinite(value) && std::fabs(value) <= kMaxLevel;
}

// The ends of a buffer's play range and loop range over its `frames` frames; false when they do
// not fit: the play range inside the data, the loop inside the play range and ending after its
// first frame.
bool FitRanges(const SourceBuffer& b, uint32_t frames, uint32_t* play_end, uint32_t* loop_end) {
  // The sums are 64-bit so that a huge begin plus length cannot wrap back into range. A length of
  // 0 means up to the end: with 100 frames, play_begin 10 and play_length 0, play is 100.
  const uint64_t play =
      b.play_length == 0 ? uint64_t{frames} : uint64_t{b.play_begin} + b.play_length;
  if (b.play_begin >= frames || play > frames) return false;
  const uint64_t loop = b.loop_length == 0 ? play : uint64_t{b.loop_begin} + b.loop_length;
  // The loop may start before play_begin, but must end beyond it, or the first pass would have no
  // frame to play. With play_begin 10, a loop over frames 0 to 9 is refused and one over 0 to 10
  // is accepted.
  if (b.loop_count != 0 &&
      (b.loop_begin >= play || loop > play || loop <= b.loop_begin || loop <= b.play_begin))
    return false;
  *play_end = static_cast<uint32_t>(play);
  *loop_end = static_cast<uint32_t>(loop);
  return true;
}

}  // namespace

SourceVoice::SourceVoice(const VoiceFormat& format, float max_ratio, uint32_t out_channels,
                         std::unique_ptr<FrameDecoder> decoder)
    : format_(format),
      out_channels_(std::min(out_channels, kMaxChannels)),
      max_ratio_(std::clamp(max_ratio, kMinFrequencyRatio, kMaxFrequencyRatio)),
      decoder_(std::move(decoder)) {
  // The channel counts are capped because Mix and the kernels keep a frame in arrays of
  // kMaxChannels floats.
  format_.channels = std::clamp<uint32_t>(format_.channels, 1, kMaxChannels);
  // The default matrix: mono to both front channels, otherwise channel n to output n.
  if (format_.channels == 1 && out_channels_ >= 2) {
    // Rows of matrix_ are outputs and columns are sources, with a fixed stride of kMaxChannels
    // whatever the voice's real channel counts.
    matrix_[0 * kMaxChannels] = 1.0f;
    matrix_[1 * kMaxChannels] = 1.0f;
  } else {
    for (uint32_t c = 0; c < std::min(format_.channels, out_channels_); ++c)
      matrix_[c * kMaxChannels + c] = 1.0f;
  }
  // Comes last because it derives step_ from format_ and max_ratio_; a max_ratio_ below 1 lowers
  // the starting ratio too.
  SetFrequencyRatio(1.0f);
}

// Checks everything before queueing, so a refused buffer leaves the queue as it was. The
// descriptor is copied, but the sample data is read from guest memory during Mix and must stay in
// place until the buffer ends.
int32_t SourceVoice::Submit(const SourceBuffer& buffer, uint64_t guest_limit) {
  if (queue_.size() >= kMaxQueuedBuffers) return kResultInvalidCall;
  if ((buffer.flags & ~kEndOfStream) != 0) return kResultInvalidArg;
  if (buffer.data == 0 || buffer.audio_bytes == 0) return kResultInvalidArg;
  // The data may end exactly at guest_limit; widening first keeps the sum from wrapping.
  if (uint64_t{buffer.data} + buffer.audio_bytes > guest_limit) return kResultInvalidArg;
  if (buffer.loop_count > kMaxLoopCount && buffer.loop_count != kLoopInfinite)
    return kResultInvalidArg;
  if (buffer.loop_count == 0 && (buffer.loop_begin != 0 || buffer.loop_length != 0))
    return kResultInvalidArg;
  Queued q;
  q.desc = buffer;
  q.loops_left = buffer.loop_count;
  // PCM frame counts follow from the byte size, so bad ranges are refused here. With a decoder the
  // count is unknown until Prime opens the buffer, and a bad range then ends the buffer instead of
  // failing this call.
  if (decoder_ == nullptr) {
    if (format_.block_align == 0 || buffer.audio_bytes % format_.block_align != 0)
      return kResultInvalidArg;
    q.frames = buffer.audio_bytes / format_.block_align;
    if (!FitRanges(buffer, q.frames, &q.play_end, &q.loop_end)) return kResultInvalidArg;
  }
  queue_.push_back(q);
  return kResultOk;
}

int32_t SourceVoice::SetVolume(float volume) {
  if (!IsLevel(volume)) return kResultInvalidArg;
  volume_ = volume;
  return kResultOk;
}

int32_t SourceVoice::SetFrequencyRatio(float ratio) {
  // Only ratios that make no sense are refused; one outside the voice's limits is clamped and
  // still succeeds.
  if (!std::isfinite(ratio) || ratio <= 0.0f) return kResultInvalidArg;
  ratio_ = std::clamp(ratio, kMinFrequencyRatio, max_ratio_);
  const double step = static_cast<double>(format_.rate) * ratio_ / static_cast<double>(kOutputRate);
  // The step is in 32.32 fixed point: a voice at half of kOutputRate with ratio 1 gets 0.5, stored
  // as 2^31.
  step_ = static_cast<uint64_t>(std::llround(step * 4294967296.0));
  // A zero step would stall the cursor, and RunWithinSegment divides by it.
  if (step_ == 0) step_ = 1;
  return kResultOk;
}

int32_t SourceVoice::SetOutputMatrix(uint32_t src, uint32_t dst, const float* levels) {
  if (src != format_.channels || dst != out_channels_ || levels == nullptr)
    return kResultInvalidArg;
  // All levels are checked before the first is stored, so a refused matrix leaves the old one
  // whole.
  for (uint32_t i = 0; i < src * dst; ++i) {
    if (!IsLevel(levels[i])) return kResultInvalidArg;
  }
  // The caller's levels are packed by src, unlike matrix_: for stereo into six outputs, levels[3]
  // is output 1 from source 1.
  for (uint32_t d = 0; d < dst; ++d) {
    for (uint32_t s = 0; s < src; ++s)
      matrix_[d * kMaxChannels + s] = levels[d * src + s];
  }
  return kResultOk;
}

// The buffer being played stays at the front of the queue until it ends, so it is counted and
// supplies the context.
VoiceState SourceVoice::state() const {
  VoiceState s;
  s.buffers_queued = static_cast<uint32_t>(queue_.size());
  s.context = queue_.empty() ? 0 : queue_.front().desc.context;
  s.samples_played = samples_played_;
  return s;
}

uint32_t SourceVoice::BytesRequired(uint32_t frames) const {
  // Compressed bytes do not map to frames before they are decoded.
  if (decoder_ != nullptr) return 0;
  // Frames the cursor passes in the pass (rounded up).
  const uint64_t needed = (uint64_t{frames} * step_ + frac_ + 0xFFFFFFFFu) >> 32;
  // With step 1.5, frac_ 0 and 3 frames asked for, 4.5 rounds up to 5 source frames; 2 left in the
  // queue make the answer 3 times block_align.
  uint64_t queued = 0;
  for (const Queued& q : queue_) {
    if (q.loops_left == kLoopInfinite) return 0;
    const uint64_t from = q.begun ? cursor_ : q.desc.play_begin;
    queued += q.play_end > from ? q.play_end - from : 0;
    if (queued >= needed) return 0;
  }
  return static_cast<uint32_t>((needed - queued) * format_.block_align);
}

// The count of played samples is cleared here and not at the stream's end, so state() still
// reports the finished stream's total until another buffer begins.
void SourceVoice::Begin(Queued& q, std::vector<VoiceEvent>* events) {
  q.begun = true;
  if (reset_count_) {
    samples_played_ = 0;
    reset_count_ = false;
  }
  cursor_ = q.desc.play_begin;
  events->push_back({VoiceEventKind::kBufferStart, q.desc.context});
  if (decoder_ == nullptr) return;
  // A decoded buffer is opened by Prime when its first frame is read.
  decoded_.clear();
  decoded_first_ = 0;
  decoder_open_ = false;
}

// Returns the frame from a sliding window of decoded samples, or null when the decoder fails or
// runs out. The pointer is good only until the next call, which may shift or reallocate the
// window.
const int16_t* SourceVoice::DecodedFrame(const uint8_t* base, Queued& q, uint32_t index) {
  const uint32_t ch = format_.channels;
  // The decoder is only read forwards, so a jump back before the window, as a loop makes, reopens
  // the data and decodes from the start again.
  if (!decoder_open_ || index < decoded_first_) {
    if (!decoder_->Open(base + q.desc.data, q.desc.audio_bytes)) return nullptr;
    decoder_open_ = true;
    decoded_.clear();
    decoded_first_ = 0;
  }
  while (index >= decoded_first_ + decoded_.size() / ch) {
    // Keep the frames from the cursor on; older ones are read again only after a loop.
    const uint32_t keep_from = std::min(cursor_, index);
    if (keep_from > decoded_first_) {
      // With 1024 frames held from 0, the cursor at 1000 and index 1024, 1000 frames are dropped
      // and 24 kept; after a full read, index 1024 lies at offset 24.
      const size_t drop = std::min<size_t>(keep_from - decoded_first_, decoded_.size() / ch);
      decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<ptrdiff_t>(drop * ch));
      decoded_first_ += static_cast<uint32_t>(drop);
    }
    const size_t old = decoded_.size();
    decoded_.resize(old + size_t{kDecodeChunkFrames} * ch);
    const uint32_t got =
        std::min(decoder_->Read(decoded_.data() + old, kDecodeChunkFrames), kDecodeChunkFrames);
    decoded_.resize(old + size_t{got} * ch);
    if (got == 0) return nullptr;
  }
  return decoded_.data() + size_t{index - decoded_first_} * ch;
}

void SourceVoice::LoadFrame(const uint8_t* base, Queued& q, uint32_t index, float* frame) {
  const uint32_t ch = format_.channels;
  if (q.refused) {
    std::fill(frame, frame + ch, 0.0f);
    return;
  }
  if (decoder_ != nullptr) {
    const int16_t* samples = DecodedFrame(base, q, index);
    for (uint32_t c = 0; c < ch; ++c)
      frame[c] = samples != nullptr ? static_cast<float>(samples[c]) * kSampleScale : 0.0f;
    return;
  }
  const uint64_t at = uint64_t{q.desc.data} + uint64_t{index} * format_.block_align;
  for (uint32_t c = 0; c < ch; ++c)
    frame[c] = BigEndianSample(base + at + 2 * c);
}

// Must choose the same successor as Advance does: next frame, loop start, then following buffer.
// Mix copies next_ into current_ after each successful Advance without loading it again.
void SourceVoice::LoadNext(const uint8_t* base, float* frame) {
  Queued& head = queue_.front();
  if (cursor_ + 1 < SegmentEnd(head)) {
    LoadFrame(base, head, cursor_ + 1, frame);
  } else if (head.loops_left > 0) {
    LoadFrame(base, head, head.desc.loop_begin, frame);
  } else if (queue_.size() > 1 && decoder_ == nullptr) {
    Queued& following = queue_[1];
    LoadFrame(base, following, following.desc.play_begin, frame);
  } else {
    // The next decoded buffer is opened when it begins; its first frame is not read ahead.
    std::fill(frame, frame + format_.channels, 0.0f);
  }
}

// Moves the cursor one source frame on. False means that no frame is ready and Prime has to run
// before more output can be made.
bool SourceVoice::Advance(std::vector<VoiceEvent>* events) {
  ++samples_played_;
  Queued& head = queue_.front();
  if (cursor_ + 1 < SegmentEnd(head)) {
    ++cursor_;
    return true;
  }
  if (head.loops_left > 0) {
    // An infinite count is left alone, as counting it down would turn it into a finite one. A
    // count of 2 gives two jumps back.
    if (head.loops_left != kLoopInfinite) --head.loops_left;
    cursor_ = head.desc.loop_begin;
    events->push_back({VoiceEventKind::kLoopEnd, head.desc.context});
    return true;
  }
  // Copied out first, because pop_front destroys the entry that head refers to.
  const uint32_t context = head.desc.context;
  const bool end_of_stream = (head.desc.flags & kEndOfStream) != 0;
  queue_.pop_front();
  events->push_back({VoiceEventKind::kBufferEnd, context});
  if (end_of_stream) {
    events->push_back({VoiceEventKind::kStreamEnd, 0});
    reset_count_ = true;
  }
  if (queue_.empty() || decoder_ != nullptr) {
    // A decoded buffer begins through Prime, which opens and checks it.
    primed_ = false;
    return false;
  }
  Begin(queue_.front(), events);
  return true;
}

// Skips past unplayable buffers until one can be loaded; if the queue runs dry, primed_ stays
// false and Mix stops.
void SourceVoice::Prime(const uint8_t* base, std::vector<VoiceEvent>* events) {
  while (!queue_.empty()) {
    Queued& head = queue_.front();
    if (!head.begun) Begin(head, events);
    if (decoder_ != nullptr && head.frames == 0 && !head.refused) {
      // Decoded buffers: open at play time to learn the frame count, then check the ranges.
      head.refused = !decoder_->Open(base + head.desc.data, head.desc.audio_bytes);
      decoder_open_ = !head.refused;
      head.frames = head.refused ? 0 : decoder_->FrameCount();
      if (!FitRanges(head.desc, head.frames, &head.play_end, &head.loop_end)) {
        const SourceBuffer b = head.desc;  // a copy: the record goes with the queue entry
        // Nothing playable: the buffer ends at once.
        queue_.pop_front();
        events->push_back({VoiceEventKind::kBufferEnd, b.context});
        if ((b.flags & kEndOfStream) != 0) {
          events->push_back({VoiceEventKind::kStreamEnd, 0});
          reset_count_ = true;
        }
        continue;
      }
    }
    LoadFrame(base, head, cursor_, current_.data());
    LoadNext(base, next_.data());
    primed_ = true;
    return;
  }
}

uint32_t SourceVoice::RunWithinSegment(const uint8_t* base, const float* gains, float* out,
                                       uint32_t frames) {
  // Frames whose both neighbours lie in the head buffer's segment, ending with the cursor still
  // inside it: read straight from guest memory.
  const Queued& head = queue_.front();
  const uint32_t end = SegmentEnd(head);
  if (decoder_ != nullptr || head.refused || cursor_ + 2 > end) return 0;
  // Both limits are relative to the cursor. With cursor 10, end 14, frac_ 0 and step 2.0, frames
  // 10 and 12 both have a right neighbour, which allows two outputs, but the second would leave
  // the cursor at 14, so n is 1.
  const uint64_t last_left = (uint64_t{end - 1 - cursor_} << 32) - 1;  // frame k: index + 1 < end
  const uint64_t after = (uint64_t{end - cursor_} << 32) - 1;          // cursor after the run
  if (last_left < frac_) return 0;
  const uint64_t n = std::min({uint64_t{frames}, (last_left - frac_) / step_ + 1,
                               after < frac_ ? 0 : (after - frac_) / step_});
  if (n == 0) return 0;
  const uint32_t align = format_.block_align;
  const uint8_t* p = base + head.desc.data + uint64_t{cursor_} * align;
  mix::KernelFor(format_.channels, out_channels_)(p, align, frac_, step_, static_cast<uint32_t>(n),
                                             gains, format_.channels, out_channels_, out);
  // The run ends inside the segment, so no loop or buffer boundary is crossed and no event is due;
  // adding to the cursor is enough.
  const uint64_t pos = frac_ + n * step_;
  const uint32_t moved = static_cast<uint32_t>(pos >> 32);
  frac_ = pos & (kOne - 1);
  if (moved > 0) {
    cursor_ += moved;
    samples_played_ += moved;
    // The kernel bypasses current_ and next_, so both are stale once the cursor has moved.
    LoadFrame(base, queue_.front(), cursor_, current_.data());
    LoadNext(base, next_.data());
  }
  return static_cast<uint32_t>(n);
}

// Adds into out without clearing it, so several voices can share one buffer. When the queue runs
// dry, the remaining frames are left untouched.
void SourceVoice::Mix(const uint8_t* base, float* out, uint32_t frames,
                      std::vector<VoiceEvent>* events) {
  if (!started_ || frames == 0) return;
  const uint32_t ch = format_.channels;
  const uint32_t oc = out_channels_;
  float gains[kMaxChannels * kMaxChannels];
  for (uint32_t d = 0; d < oc; ++d) {
    for (uint32_t s = 0; s < ch; ++s)
      gains[d * ch + s] = matrix_[d * kMaxChannels + s] * volume_;
  }
  // The frame after the cursor again: a buffer queued since the last pass may follow it now.
  if (primed_ && !queue_.empty()) LoadNext(base, next_.data());
  uint32_t produced = 0;
  while (produced < frames) {
    if (!primed_) {
      Prime(base, events);
      if (!primed_) break;
      // A freshly primed buffer starts exactly on its first frame; any fraction left from the
      // previous one is dropped.
      frac_ = 0;
    }
    const uint32_t run =
        RunWithinSegment(base, gains, out + size_t{produced} * oc, frames - produced);
    produced += run;
    if (run > 0) continue;
    // One frame at a segment's edge (or of a decoded or refused buffer): from the frames around
    // the cursor.
    const float t = Fraction(frac_);
    float x[kMaxChannels];
    for (uint32_t c = 0; c < ch; ++c)
      x[c] = current_[c] + (next_[c] - current_[c]) * t;
    ApplyFrame(x, ch, gains, oc, out + size_t{produced} * oc);
    ++produced;
    frac_ += step_;
    bool alive = true;
    // A large step can pass several frames, and each goes through Advance so that no loop or
    // buffer end is missed. With frac_ at 0.75 and step 2.5, the sum 3.25 makes three moves and
    // leaves 0.25.
    while (frac_ >= kOne && alive) {
      frac_ -= kOne;
      alive = Advance(events);
      if (alive) {
        current_ = next_;
        LoadNext(base, next_.data());
      }
    }
  }
}

void DownmixToStereo(const float* in, uint32_t channels, uint32_t frames, float volume,
                     float* out) {
  constexpr float kSide = 0.70710678f;
  // Left and right weight of each output channel by position.
  constexpr float kLeft[kMaxChannels] = {1.0f, 0.0f, kSide, 0.0f, kSide, 0.0f};
  // Channel 2 goes equally to both sides, 4 only left, 5 only right, and 3 is left out. Stereo
  // input passes with weight 1.
  constexpr float kRight[kMaxChannels] = {0.0f, 1.0f, kSide, 0.0f, 0.0f, kSide};
  const bool mono = channels == 1;
  for (uint32_t f = 0; f < frames; ++f) {
    const float* frame = in + size_t{f} * channels;
    float l = 0.0f;
    float r = 0.0f;
    if (mono) {
      l = r = frame[0];
    } else {
      for (uint32_t c = 0; c < channels && c < kMaxChannels; ++c) {
        l += frame[c] * kLeft[c];
        r += frame[c] * kRight[c];
      }
    }
    // Clamping follows the volume, so a loud sum can still fit: 1.0 in channels 0 and 2 gives
    // about 1.71 on the left, and 0.85 at volume 0.5.
    out[2 * f] = std::clamp(l * volume, -1.0f, 1.0f);
    out[2 * f + 1] = std::clamp(r * volume, -1.0f, 1.0f);
  }
}

}  // namespace vdk::audio
