// The movie container: the first-generation movie file's header, frame index and per-frame
// packets (every sound track's packet, then the video packet). libavcodec decodes the packets;
// this reader only finds them, and checks every field the file gives before anything uses it.
//
// Layout (all words little-endian):
//   +0   "BIK" and a revision letter ('b' to 'k')
//   +4   file size minus 8
//   +8   frame count
//   +12  largest frame's size
//   +16  (unused)
//   +20  width, +24 height (pixels)
//   +28  frame rate numerator, +32 denominator (frames per second = numerator / denominator)
//   +36  video flags (bit 20: an alpha plane)
//   +40  sound track count n
//   +44  n words (the tracks' largest decoded size), n pairs of 16-bit words (sample rate,
//        sound flags), n words (track ids)
//   then frame count + 1 words: each frame's file offset (even; bit 0 set on key frames), the
//        last the end of the final frame.
// A frame holds, for each sound track in file order, a word with the packet's size and that many
// bytes (a packet of 4 bytes or more starts with its decoded size), then the video packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vdk::movie {

// The kit's limits: larger movies are refused at open.
inline constexpr uint32_t kMaxMovieWidth = 1920;
inline constexpr uint32_t kMaxMovieHeight = 1088;
inline constexpr uint32_t kMaxMovieFrames = 1'000'000;
inline constexpr uint32_t kMaxSoundTracks = 16;
// A frame larger than this is unusable (the kit holds one frame's bytes at a time).
inline constexpr uint32_t kMaxFrameBytes = 64u << 20;
// Bytes of the fixed header before the sound track tables.
inline constexpr uint32_t kMovieHeaderBytes = 44;
// Video flag of movies with an alpha plane.
inline constexpr uint32_t kMovieAlphaFlag = 0x00100000;
// Sound flags: stereo, and the transform the track was coded with (set: DCT, clear: RDFT).
inline constexpr uint16_t kSoundStereoFlag = 0x2000;
inline constexpr uint16_t kSoundDctFlag = 0x1000;

enum class ContainerError : uint8_t {
  kOk,
  kShort,             // fewer bytes than the header and its tables
  kSecondGeneration,  // a "KB2" file: not decoded by this kit
  kNotAMovie,         // neither signature, or an unknown revision
  kNoFrames,          // frame count 0
  kTooManyFrames,     // more than kMaxMovieFrames
  kSize,              // width or height 0 or above the kit's limits
  kChroma,            // chroma planes larger than the luma plane
  kRate,              // a zero numerator or denominator
  kTracks,            // more than kMaxSoundTracks, or a track of rate 0
  kIndex,             // the first frame does not start after the index
};
std::string_view ContainerErrorText(ContainerError error);

struct SoundTrackInfo {
  uint32_t sample_rate = 0;
  uint16_t flags = 0;
  uint32_t id = 0;
  uint32_t channels() const { return (flags & kSoundStereoFlag) != 0 ? 2 : 1; }
  bool dct() const { return (flags & kSoundDctFlag) != 0; }
};

// One frame's place in the file. A frame whose bytes lie (partly) outside the file or before the
// previous frame's end is unusable: its size is 0.
struct FrameExtent {
  uint32_t offset = 0;
  uint32_t size = 0;
  bool key = false;
};

struct MovieInfo {
  char revision = 0;
  uint32_t frame_count = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t chroma_width = 0;  // (width + 1) / 2
  uint32_t chroma_height = 0;
  uint32_t rate_numerator = 0;
  uint32_t rate_denominator = 0;
  uint32_t video_flags = 0;
  std::vector<SoundTrackInfo> tracks;
  std::vector<FrameExtent> frames;  // frame_count entries
  // Frames from the first one that are usable, before the first unusable one.
  uint32_t usable_frames = 0;

  bool has_alpha() const { return (video_flags & kMovieAlphaFlag) != 0; }
  // The 32-bit signature word as libavcodec's decoders take it ("BIK" and the revision).
  uint32_t codec_tag() const;
};

// Bytes the header, the track tables and the index take for these counts (64-bit: no wrap).
uint64_t MovieIndexEnd(uint32_t frame_count, uint32_t track_count);

// Bytes of the file's head that ParseMovieHeader needs, from the file's first bytes: the header,
// tables and index when the counts there are within the limits, else just the bytes given (the
// parse then reports what is wrong).
uint64_t MovieHeadBytes(std::span<const uint8_t> first);

// Reads the header and index from the file's first bytes (at least MovieIndexEnd of them, or the
// whole file when it is shorter); file_size is the file's real size, against which the frames are
// placed (the header's own size word is not trusted).
ContainerError ParseMovieHeader(std::span<const uint8_t> head, uint64_t file_size, MovieInfo& out);

// One frame's packets, as spans into its bytes.
struct FramePackets {
  std::vector<std::span<const uint8_t>> sound;  // one per track, empty when the track has none
  std::span<const uint8_t> video;
};
// Splits a frame's bytes for the given number of tracks; false when a sound packet's size runs
// past the frame.
bool SplitMovieFrame(std::span<const uint8_t> frame, size_t track_count, FramePackets& out);

}  // namespace vdk::movie
