// Hand-built first-generation movie files for the movie kit's tests: the header, the sound track
// tables, the frame index and the frames, each field at its literal offset. No encoder of the
// format exists here: a video packet of zero bytes codes a picture of zero samples (libavcodec's
// decoder gives one for it), a packet of 0xFF bytes is refused by the decoder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace movie_test {

inline void PutLe16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  PutLe32(out, out.size() - 4, v);
}

struct Track {
  uint16_t sample_rate = 22050;
  uint16_t flags = 0;
  uint32_t id = 0;
};

struct MovieShape {
  char revision = 'i';
  uint32_t width = 64;
  uint32_t height = 48;
  uint32_t rate_numerator = 30;
  uint32_t rate_denominator = 1;
  uint32_t video_flags = 0;
  std::vector<Track> tracks;
  std::vector<std::vector<uint8_t>> frames;  // each frame's whole bytes
};

// A frame: an empty sound packet per track (size word 0), then a video packet of the byte.
inline std::vector<uint8_t> Frame(size_t tracks, uint8_t video_byte = 0, size_t video_bytes = 512) {
  std::vector<uint8_t> frame;
  for (size_t t = 0; t < tracks; ++t)
    AppendLe32(frame, 0);
  frame.insert(frame.end(), video_bytes, video_byte);
  return frame;
}

// Offset of the frame index for this many tracks.
inline size_t IndexOffset(size_t tracks) {
  return 44 + 12 * tracks;
}

inline std::vector<uint8_t> BuildMovie(const MovieShape& shape) {
  const size_t tracks = shape.tracks.size();
  const size_t index = IndexOffset(tracks);
  std::vector<uint8_t> out(index + 4 * (shape.frames.size() + 1), 0);
  out[0] = 'B';
  out[1] = 'I';
  out[2] = 'K';
  out[3] = static_cast<uint8_t>(shape.revision);
  PutLe32(out, 8, static_cast<uint32_t>(shape.frames.size()));
  uint32_t largest = 0;
  for (const auto& f : shape.frames)
    largest = std::max<uint32_t>(largest, static_cast<uint32_t>(f.size()));
  PutLe32(out, 12, largest);
  PutLe32(out, 16, static_cast<uint32_t>(shape.frames.size()));
  PutLe32(out, 20, shape.width);
  PutLe32(out, 24, shape.height);
  PutLe32(out, 28, shape.rate_numerator);
  PutLe32(out, 32, shape.rate_denominator);
  PutLe32(out, 36, shape.video_flags);
  PutLe32(out, 40, static_cast<uint32_t>(tracks));
  for (size_t t = 0; t < tracks; ++t) {
    PutLe32(out, 44 + 4 * t, 0x2000);
    PutLe16(out, 44 + 4 * tracks + 4 * t, shape.tracks[t].sample_rate);
    PutLe16(out, 44 + 4 * tracks + 4 * t + 2, shape.tracks[t].flags);
    PutLe32(out, 44 + 8 * tracks + 4 * t, shape.tracks[t].id);
  }
  for (size_t i = 0; i < shape.frames.size(); ++i) {
    PutLe32(out, index + 4 * i, static_cast<uint32_t>(out.size()) | (i == 0 ? 1u : 0u));
    out.insert(out.end(), shape.frames[i].begin(), shape.frames[i].end());
    if (out.size() % 2 != 0) out.push_back(0);  // frames start at even offsets (bit 0: key)
  }
  PutLe32(out, index + 4 * shape.frames.size(), static_cast<uint32_t>(out.size()));
  PutLe32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

// A movie of n zero frames with the given track count.
inline MovieShape ZeroMovie(size_t frames, size_t tracks = 0) {
  MovieShape shape;
  shape.tracks.resize(tracks);
  for (size_t f = 0; f < frames; ++f)
    shape.frames.push_back(Frame(tracks));
  return shape;
}

}  // namespace movie_test
