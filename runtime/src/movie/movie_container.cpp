// The movie container's header, index and frame packets (layout in movie_container.h).
#include "vdkruntime/movie/movie_container.h"

#include <algorithm>

namespace vdk::movie {
namespace {

// Assembled byte by byte, so neither the alignment of p nor the host's byte order matters. The
// caller makes sure that four bytes are there.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint32_t kFrameCountOffset = 8;
constexpr uint32_t kTrackCountOffset = 40;
// Per sound track: the largest decoded size, rate and flags, id.
constexpr uint32_t kTrackTableBytes = 12;

}  // namespace

std::string_view ContainerErrorText(ContainerError error) {
  switch (error) {
    case ContainerError::kOk:
      return "ok";
    case ContainerError::kShort:
      return "file shorter than its header and index";
    case ContainerError::kSecondGeneration:
      return "second-generation movie (not decoded)";
    case ContainerError::kNotAMovie:
      return "not a movie file";
    case ContainerError::kNoFrames:
      return "no frames";
    case ContainerError::kTooManyFrames:
      return "more frames than the kit plays";
    case ContainerError::kSize:
      return "frame size zero or above the kit's limit";
    case ContainerError::kChroma:
      return "chroma planes larger than the luma plane";
    case ContainerError::kRate:
      return "frame rate with a zero term";
    case ContainerError::kTracks:
      return "sound tracks unusable";
    case ContainerError::kIndex:
      return "frame index before the end of the header";
  }
  return "unknown";
}

uint32_t MovieInfo::codec_tag() const {
  // The first letter lands in the lowest byte: revision 'i' gives 0x694B4942. The cast through
  // uint8_t keeps a signed char from spreading its sign bit.
  return 'B' | 'I' << 8 | 'K' << 16 | static_cast<uint32_t>(static_cast<uint8_t>(revision)) << 24;
}

// The index has one word more than there are frames, because a frame ends where the next word
// points. With 10 frames and 2 tracks that is the header plus 24 + 44 bytes. The sum is done in 64
// bits, so large counts cannot wrap it.
uint64_t MovieIndexEnd(uint32_t frame_count, uint32_t track_count) {
  return kMovieHeaderBytes + uint64_t{kTrackTableBytes} * track_count +
         4 * (uint64_t{frame_count} + 1);
}

// Tells how much of the file's start ParseMovieHeader needs, which can be more than was passed in.
// When the bytes are too few or a count is over its limit, the size passed in is enough, since the
// parser rejects the file from those bytes.
uint64_t MovieHeadBytes(std::span<const uint8_t> first) {
  if (first.size() < kMovieHeaderBytes) return first.size();
  const uint32_t frames = Le32(first.data() + kFrameCountOffset);
  const uint32_t tracks = Le32(first.data() + kTrackCountOffset);
  if (frames > kMaxMovieFrames || tracks > kMaxSoundTracks) return first.size();
  return MovieIndexEnd(frames, tracks);
}

ContainerError ParseMovieHeader(std::span<const uint8_t> head, uint64_t file_size, MovieInfo& out) {
  // Cleared first and filled only at the end, so a failed parse leaves an empty MovieInfo.
  out = MovieInfo{};
  // Tested before the length and the main signature, so that three bytes are enough to give the
  // more specific error.
  if (head.size() >= 3 && head[0] == 'K' && head[1] == 'B' && head[2] == '2') {
    return ContainerError::kSecondGeneration;
  }
  if (head.size() < 4) return ContainerError::kShort;
  if (head[0] != 'B' || head[1] != 'I' || head[2] != 'K' || head[3] < 'b' || head[3] > 'k') {
    return ContainerError::kNotAMovie;
  }
  if (head.size() < kMovieHeaderBytes) return ContainerError::kShort;
  const uint8_t* p = head.data();
  MovieInfo info;
  info.revision = static_cast<char>(p[3]);
  info.frame_count = Le32(p + kFrameCountOffset);
  info.width = Le32(p + 20);
  info.height = Le32(p + 24);
  info.rate_numerator = Le32(p + 28);
  info.rate_denominator = Le32(p + 32);
  info.video_flags = Le32(p + 36);
  const uint32_t track_count = Le32(p + kTrackCountOffset);
  if (info.frame_count == 0) return ContainerError::kNoFrames;
  if (info.frame_count > kMaxMovieFrames) return ContainerError::kTooManyFrames;
  if (info.width == 0 || info.height == 0 || info.width > kMaxMovieWidth ||
      info.height > kMaxMovieHeight) {
    return ContainerError::kSize;
  }
  // Rounded up, so an odd last column or row still has chroma: 641 becomes 321.
  info.chroma_width = (info.width + 1) / 2;
  info.chroma_height = (info.height + 1) / 2;
  if (info.chroma_width > info.width || info.chroma_height > info.height) {
    return ContainerError::kChroma;
  }
  if (info.rate_numerator == 0 || info.rate_denominator == 0) return ContainerError::kRate;
  if (track_count > kMaxSoundTracks) return ContainerError::kTracks;
  // The count limits above must come first: they bound the 32-bit table offsets and the frame
  // vector's size below.
  const uint64_t index_end = MovieIndexEnd(info.frame_count, track_count);
  if (head.size() < index_end || file_size < index_end) return ContainerError::kShort;

  // The tables stand one after another, not interleaved per track. With 2 tracks, counted from the
  // header's end, the largest sizes are at 0 (skipped here), rates and flags at 8, ids at 16 and
  // the frame index at 24.
  const uint8_t* rates = p + kMovieHeaderBytes + 4 * track_count;
  const uint8_t* ids = rates + 4 * track_count;
  for (uint32_t t = 0; t < track_count; ++t) {
    SoundTrackInfo track;
    track.sample_rate = Le16(rates + 4 * t);
    track.flags = Le16(rates + 4 * t + 2);
    track.id = Le32(ids + 4 * t);
    if (track.sample_rate == 0) return ContainerError::kTracks;
    info.tracks.push_back(track);
  }

  const uint8_t* index = ids + 4 * track_count;
  info.frames.resize(info.frame_count);
  uint64_t previous_end = index_end;
  bool usable = true;
  for (uint32_t i = 0; i < info.frame_count; ++i) {
    // Bit 0 of an index word marks a key frame and the rest is the offset: 0x2001 is a key frame
    // at 0x2000. The bit is masked off the end as well, where it belongs to the next frame.
    const uint32_t word = Le32(index + 4 * i);
    const uint64_t begin = word & ~1u;
    const uint64_t end = Le32(index + 4 * (i + 1)) & ~1u;
    // Only a bad first offset rejects the file; later damage just shortens the usable run.
    if (i == 0 && begin < index_end) return ContainerError::kIndex;
    FrameExtent& frame = info.frames[i];
    frame.offset = static_cast<uint32_t>(begin);
    frame.key = (word & 1) != 0;
    // A frame must start at or after the end of the last placed one, be non-empty, lie within the
    // file and stay under the size limit.
    const bool placed =
        begin >= previous_end && end > begin && end <= file_size && end - begin <= kMaxFrameBytes;
    if (placed) {
      frame.size = static_cast<uint32_t>(end - begin);
      previous_end = end;
    }
    // Counts the unbroken run from the first frame. If frames 0 to 4 are placed, 5 is not and 6
    // is, usable_frames stays 5 although frame 6 gets a size. A cut-off file therefore still
    // parses as kOk.
    usable = usable && placed;
    if (usable) info.usable_frames = i + 1;
  }
  out = std::move(info);
  return ContainerError::kOk;
}

// Each sound packet has a 4-byte size in front, and the video takes what remains. With one track
// of size 20 in a 100-byte frame, sound is bytes 4 to 23 and video 24 to 99. The results are views
// into frame, so its bytes must outlive them. On false, out may be partly filled.
bool SplitMovieFrame(std::span<const uint8_t> frame, size_t track_count, FramePackets& out) {
  out.sound.assign(track_count, {});
  size_t at = 0;
  for (size_t t = 0; t < track_count; ++t) {
    if (frame.size() - at < 4) return false;
    const uint32_t size = Le32(frame.data() + at);
    at += 4;
    // Compared with the bytes left instead of adding to at, so a huge size cannot overflow; at
    // stays within the frame and the subtraction cannot wrap.
    if (size > frame.size() - at) return false;
    out.sound[t] = frame.subspan(at, size);
    at += size;
  }
  out.video = frame.subspan(at);
  return true;
}

}  // namespace vdk::movie
