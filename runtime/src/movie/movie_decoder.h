// The movie kit's video decoder: libavcodec's decoder of the first-generation movie format, one
// per open movie, giving each frame's planes as views into the decoder's own picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vdkruntime/movie/movie_container.h"

namespace vdk::movie {

struct PlaneView {
  const uint8_t* data = nullptr;
  uint32_t stride = 0;
  uint32_t width = 0;
  uint32_t rows = 0;
};

// Valid until the next Decode or Restart.
struct DecodedPicture {
  PlaneView y, cr, cb, a;
};

class VideoDecoder {
 public:
  // Null when libavcodec has no decoder for the movie or refuses its parameters.
  static std::unique_ptr<VideoDecoder> Create(const MovieInfo& info);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Decodes one video packet; false when the packet is refused or gives no picture of the
  // movie's size.
  bool Decode(std::span<const uint8_t> packet, DecodedPicture& out);
  // Forgets the reference picture (the movie starts again at frame 1).
  void Restart();

 private:
  struct State;
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vdk::movie
