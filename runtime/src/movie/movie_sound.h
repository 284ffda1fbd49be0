// One opened sound track of a movie: libavcodec's decoder of the track's packets, and a 16-bit PCM
// source voice of the audio engine the player gave, fed one buffer per frame's packet. Buffers
// (record and samples in one guest heap block) are freed once the voice has played them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "vdkruntime/movie/movie_container.h"

namespace vdk::movie {

class TrackSound {
 public:
  // Null when the track's decoder or the voice cannot be made (the movie then plays without it).
  static std::unique_ptr<TrackSound> Create(uint32_t engine, const SoundTrackInfo& track,
                                            uint32_t codec_tag);
  ~TrackSound();
  TrackSound(const TrackSound&) = delete;
  TrackSound& operator=(const TrackSound&) = delete;

  // Decodes one packet (its first word the decoded size) and queues the samples; a packet below
  // 4 bytes holds none. A packet that would make more than kMaxQueuedBuffers buffers or
  // kMaxQueuedBytes bytes wait is dropped (a hostile file cannot fill the guest heap).
  void Feed(std::span<const uint8_t> packet);
  // 32768 is unity gain.
  void SetVolume(uint32_t volume);
  void Run(bool running);
  // Time the voice has played, in microseconds of the track's samples.
  uint64_t PlayedMicroseconds();
  uint32_t voice() const { return voice_; }

  static constexpr size_t kMaxQueuedBuffers = 64;
  static constexpr uint64_t kMaxQueuedBytes = 4u << 20;

 private:
  struct Decoder;
  TrackSound(uint32_t voice, uint32_t state, uint32_t rate, uint32_t channels,
             std::unique_ptr<Decoder> decoder);
  // Frees the blocks of buffers the voice no longer holds.
  void Reclaim();

  uint32_t voice_;
  uint32_t state_;  // guest block the voice's state is read into
  uint32_t rate_;
  uint32_t channels_;
  std::unique_ptr<Decoder> decoder_;
  struct Queued {
    uint32_t block;  // buffer record and samples
    uint32_t bytes;  // of samples
  };
  std::deque<Queued> blocks_;
  uint64_t queued_bytes_ = 0;
  bool running_ = false;
};

}  // namespace vdk::movie
