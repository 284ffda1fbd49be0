// A movie sound track on libavcodec's track decoders and the audio layer's source voices.
#include "movie_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

#include <vdk/guest/held.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

#include "vdkruntime/audio/xaudio2.h"
#include "vdkruntime/heap/process_heap.h"

namespace vdk::movie {
namespace {

namespace xa = audio::xaudio2;
namespace rec = audio::xaudio2::record;

// Turns a track's compressed packets into 16-bit samples queued on a source voice. Feed decodes a
// packet into one guest heap block and submits it; the block has to stay allocated until the voice
// is done with it. Blocks are submitted and released in the same order, so the voice's count of
// queued buffers is enough for Reclaim to tell which are finished. Nothing here locks, so calls on
// one object must not overlap.
constexpr uint32_t kBufferRecordBytes = 36;
constexpr uint32_t kStateBytes = 16;
// The largest packet's samples taken (of all channels: two seconds of 48 kHz stereo); more is cut.
constexpr size_t kMaxPacketSamples = 192'000;

int16_t ToPcm(float sample) {
  // Clamping does not remove a NaN, and converting one to an integer has no defined result. Other
  // values are limited first: 2.0 gives 32767 and -1.0 gives -32767.
  if (std::isnan(sample)) return 0;
  return static_cast<int16_t>(std::lrintf(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

// The libav free functions accept null, so a half-built Decoder cleans up after itself when Create
// returns early. Freeing the context also frees its extradata, which is why that comes from
// av_mallocz.
struct TrackSound::Decoder {
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~Decoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }
};

TrackSound::TrackSound(uint32_t voice, uint32_t state, uint32_t rate, uint32_t channels,
                       std::unique_ptr<Decoder> decoder)
    : voice_(voice),
      state_(state),
      rate_(rate),
      channels_(channels),
      decoder_(std::move(decoder)) {}

std::unique_ptr<TrackSound> TrackSound::Create(uint32_t engine, const SoundTrackInfo& track,
                                               uint32_t codec_tag) {
  heap::GuestHeap* heap = heap::ProcessHeap();
  if (engine == 0 || heap == nullptr) return nullptr;
  const AVCodec* codec =
      avcodec_find_decoder(track.dct() ? AV_CODEC_ID_BINKAUDIO_DCT : AV_CODEC_ID_BINKAUDIO_RDFT);
  if (codec == nullptr) return nullptr;
  auto d = std::make_unique<Decoder>();
  d->codec = avcodec_alloc_context3(codec);
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (d->codec == nullptr || d->packet == nullptr || d->frame == nullptr) return nullptr;
  av_channel_layout_default(&d->codec->ch_layout, static_cast<int>(track.channels()));
  d->codec->sample_rate = static_cast<int>(track.sample_rate);
  d->codec->codec_tag = codec_tag;
  // The decoder reads the file's signature (its revision letter) from its extra data.
  d->codec->extradata = static_cast<uint8_t*>(av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE));
  if (d->codec->extradata == nullptr) return nullptr;
  // Lowest byte first: a tag of 0x64636261 is stored as 61 62 63 64.
  for (int i = 0; i < 4; ++i)
    d->codec->extradata[i] = static_cast<uint8_t>(codec_tag >> (8 * i));
  // The padding is for reads past the end and is not counted in the size. All of this must be set
  // before avcodec_open2.
  d->codec->extradata_size = 4;
  if (avcodec_open2(d->codec, codec, nullptr) < 0) return nullptr;

  // The voice: a 16-bit PCM wave format and the out-word, in one scratch block; and the block
  // the voice's state is read into.
  const uint32_t state = heap->Allocate(kStateBytes, 16);
  if (state == 0) return nullptr;
  const uint32_t scratch = heap->Allocate(rec::kFormatSize + 2 + 4, 16);
  // From here on the guest blocks have no owner yet, so each failing path frees them by hand.
  if (scratch == 0) {
    heap->Free(state);
    return nullptr;
  }
  uint8_t* base = guest::Base();
  const uint16_t channels = static_cast<uint16_t>(track.channels());
  mem::Store16(base, scratch + rec::kFormatTag, xa::kFormatPcm);
  mem::Store16(base, scratch + rec::kFormatChannels, channels);
  mem::Store32(base, scratch + rec::kFormatRate, track.sample_rate);
  // Two bytes per sample: 48,000 Hz stereo gives 192,000 bytes a second and a block alignment of
  // 4.
  mem::Store32(base, scratch + rec::kFormatAvgBytes, track.sample_rate * 2u * channels);
  mem::Store16(base, scratch + rec::kFormatBlockAlign, static_cast<uint16_t>(2 * channels));
  mem::Store16(base, scratch + rec::kFormatBits, 16);
  mem::Store16(base, scratch + rec::kFormatExtraSize, 0);
  // A multiple of four inside a block aligned to 16, so the word the engine writes is aligned.
  const uint32_t out = scratch + 20;
  // Cleared first, so that a voice of 0 after the call shows that none was stored.
  mem::Store32(base, out, 0);
  const int32_t made = xa::EngineCreateSourceVoice(engine, out, scratch, 0, 2.0f, 0, 0, 0);
  const uint32_t voice = mem::Load32(base, out);
  // Freed before the result is examined, so both outcomes release it; the out-word had to be read
  // first.
  heap->Free(scratch);
  if (made < 0 || voice == 0) {
    heap->Free(state);
    return nullptr;
  }
  // make_unique cannot reach the private constructor. The new object takes over the voice and the
  // state block.
  return std::unique_ptr<TrackSound>(
      new TrackSound(voice, state, track.sample_rate, channels, std::move(d)));
}

TrackSound::~TrackSound() {
  // The voice goes first, as it may still be reading from the blocks freed below.
  xa::VoiceDestroy(voice_);
  if (heap::GuestHeap* heap = heap::ProcessHeap()) {
    for (const Queued& queued : blocks_)
      heap->Free(queued.block);
    heap->Free(state_);
  }
}

void TrackSound::Reclaim() {
  heap::GuestHeap* heap = heap::ProcessHeap();
  if (heap == nullptr || blocks_.empty()) return;
  xa::SourceVoiceGetState(voice_, state_, 0);
  const uint32_t queued = mem::Load32(guest::Base(), state_ + rec::kStateBuffersQueued);
  // With five blocks listed and three still queued, the two at the front are finished and get
  // freed.
  while (blocks_.size() > queued) {
    heap->Free(blocks_.front().block);
    queued_bytes_ -= blocks_.front().bytes;
    blocks_.pop_front();
  }
}

void TrackSound::Feed(std::span<const uint8_t> packet) {
  // Done before anything else, so finished buffers do not count against the limits below, and are
  // freed even when the packet holds nothing.
  Reclaim();
  if (packet.size() < 4 || packet.size() > static_cast<size_t>(INT32_MAX / 2)) return;
  Decoder& d = *decoder_;
  av_packet_unref(d.packet);
  // Copied into a packet of libavcodec's own because decoders may read past the end, and
  // av_new_packet adds the padding for that.
  if (av_new_packet(d.packet, static_cast<int>(packet.size())) < 0) return;
  std::memcpy(d.packet->data, packet.data(), packet.size());
  if (avcodec_send_packet(d.codec, d.packet) < 0) {
    // Resets the decoder so that one refused packet does not spoil the next.
    avcodec_flush_buffers(d.codec);
    return;
  }
  std::vector<int16_t> pcm;
  int received = 0;
  // One packet may give several frames; their samples are joined into a single buffer.
  while ((received = avcodec_receive_frame(d.codec, d.frame)) == 0) {
    const AVFrame* f = d.frame;
    const bool planar = f->format == AV_SAMPLE_FMT_FLTP;
    // A frame of another format or channel count, or one that would pass the sample limit, is
    // skipped, while the loop goes on to drain the decoder.
    if ((!planar && f->format != AV_SAMPLE_FMT_FLT) ||
        f->ch_layout.nb_channels != static_cast<int>(channels_) || f->nb_samples <= 0 ||
        pcm.size() + size_t{static_cast<uint32_t>(f->nb_samples)} * channels_ > kMaxPacketSamples) {
      av_frame_unref(d.frame);
      continue;
    }
    for (int i = 0; i < f->nb_samples; ++i) {
      for (uint32_t c = 0; c < channels_; ++c) {
        // Planar frames have one array per channel; packed ones hold all channels interleaved in
        // the first. The output is interleaved either way.
        const float* samples = reinterpret_cast<const float*>(f->extended_data[planar ? c : 0]);
        pcm.push_back(ToPcm(planar ? samples[i] : samples[i * channels_ + c]));
      }
    }
    av_frame_unref(d.frame);
  }
  // A packet that ends in damage leaves the decoder refusing every later one until it is reset.
  if (received != AVERROR(EAGAIN)) avcodec_flush_buffers(d.codec);
  heap::GuestHeap* heap = heap::ProcessHeap();
  const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  // Tested after decoding, so the decoder has still taken in a packet whose samples are dropped.
  if (pcm.empty() || heap == nullptr || blocks_.size() >= kMaxQueuedBuffers ||
      queued_bytes_ + bytes > kMaxQueuedBytes) {
    return;
  }
  const uint32_t block = heap->Allocate(kBufferRecordBytes + bytes, 16);
  if (block == 0) return;
  uint8_t* base = guest::Base();
  for (uint32_t offset = 0; offset < kBufferRecordBytes; offset += 4)
    mem::Store32(base, block + offset, 0);
  mem::Store32(base, block + rec::kBufferAudioBytes, bytes);
  // The samples follow the record in the same block, so one Free releases both.
  mem::Store32(base, block + rec::kBufferData, block + kBufferRecordBytes);
  for (size_t i = 0; i < pcm.size(); ++i)
    mem::Store16(base, block + kBufferRecordBytes + 2 * static_cast<uint32_t>(i),
                 static_cast<uint16_t>(pcm[i]));
  if (xa::SourceVoiceSubmitSourceBuffer(voice_, block, 0) < 0) {
    // Not listed in blocks_ yet, so nothing else would free it.
    heap->Free(block);
    return;
  }
  // Listed once the voice has accepted it; a refused block in the list would throw off the count
  // in Reclaim.
  blocks_.push_back({block, bytes});
  queued_bytes_ += bytes;
}

void TrackSound::SetVolume(uint32_t volume) {
  // 32768 becomes 1.0 and 16384 becomes 0.5.
  xa::VoiceSetVolume(voice_, static_cast<float>(volume) / 32768.0f, 0);
}

void TrackSound::Run(bool running) {
  if (running == running_) return;
  running_ = running;
  if (running) {
    xa::SourceVoiceStart(voice_, 0, 0);
  } else {
    xa::SourceVoiceStop(voice_, 0, 0);
  }
}

uint64_t TrackSound::PlayedMicroseconds() {
  xa::SourceVoiceGetState(voice_, state_, 0);
  const uint64_t played = mem::Load64(guest::Base(), state_ + rec::kStateSamplesPlayed);
  // 24,000 samples at 48,000 Hz give 500,000. Multiplying first keeps the fraction of a second.
  return played * 1'000'000 / rate_;
}

}  // namespace vdk::movie
