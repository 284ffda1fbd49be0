// The movie container reader on hand-built files: header fields, sound track tables, the frame
// index, refusals, truncation at every byte and bad frame offsets.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/movie/movie_container.h>

#include "movie_file_builder.h"

namespace {

namespace movie = vdk::movie;
using movie::ContainerError;
using movie_test::BuildMovie;
using movie_test::Frame;
using movie_test::MovieShape;
using movie_test::PutLe32;

// Passes all the bytes and their count as the file size, so the parser is never told of a file
// longer than the data it gets.
ContainerError Parse(const std::vector<uint8_t>& file, movie::MovieInfo& info) {
  return movie::ParseMovieHeader(file, file.size(), info);
}

TEST(MovieContainerTest, ReadsTheHeaderTracksAndIndex) {
  MovieShape shape;
  shape.revision = 'h';
  shape.width = 1280;
  shape.height = 544;
  shape.rate_numerator = 30000;
  shape.rate_denominator = 1001;
  // This bit is what has_alpha() reports below.
  shape.video_flags = 0x00100000;
  // The flags 0x3000 must read as two channels with the DCT codec, and 0 as one channel without
  // it. Different values per track catch tables read with the wrong stride.
  shape.tracks = {{44100, 0x3000, 0}, {22050, 0x0000, 7}};
  shape.frames = {Frame(2, 0, 100), Frame(2, 0, 60), Frame(2, 0, 10)};
  const std::vector<uint8_t> file = BuildMovie(shape);

  movie::MovieInfo info;
  ASSERT_EQ(Parse(file, info), ContainerError::kOk);
  EXPECT_EQ(info.revision, 'h');
  EXPECT_EQ(info.codec_tag(), 0x684B4942u);  // "BIKh" as a little-endian word
  EXPECT_EQ(info.frame_count, 3u);
  EXPECT_EQ(info.width, 1280u);
  EXPECT_EQ(info.height, 544u);
  // Chroma planes have half the size in both directions: 1280 x 544 gives 640 x 272.
  EXPECT_EQ(info.chroma_width, 640u);
  EXPECT_EQ(info.chroma_height, 272u);
  EXPECT_EQ(info.rate_numerator, 30000u);
  EXPECT_EQ(info.rate_denominator, 1001u);
  EXPECT_TRUE(info.has_alpha());
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[0].sample_rate, 44100u);
  EXPECT_EQ(info.tracks[0].channels(), 2u);
  EXPECT_TRUE(info.tracks[0].dct());
  EXPECT_EQ(info.tracks[1].sample_rate, 22050u);
  EXPECT_EQ(info.tracks[1].channels(), 1u);
  EXPECT_FALSE(info.tracks[1].dct());
  EXPECT_EQ(info.tracks[1].id, 7u);
  // Index at 44 + 12 * 2 = 68, four words; frames from 84: 8 + 100, 8 + 60, 8 + 10 bytes.
  ASSERT_EQ(info.frames.size(), 3u);
  // The index word stored for this frame is 85, as bit 0 marks a key frame. The reader has to
  // strip that bit from the offset and report it as the key flag.
  EXPECT_EQ(info.frames[0].offset, 84u);
  EXPECT_EQ(info.frames[0].size, 108u);
  EXPECT_TRUE(info.frames[0].key);
  EXPECT_EQ(info.frames[1].offset, 192u);
  EXPECT_EQ(info.frames[1].size, 68u);
  EXPECT_FALSE(info.frames[1].key);
  EXPECT_EQ(info.frames[2].offset, 260u);
  EXPECT_EQ(info.frames[2].size, 18u);
  EXPECT_EQ(info.usable_frames, 3u);
  // The last frame ends exactly here: 260 + 18 = 278.
  EXPECT_EQ(file.size(), 278u);
}

// Every case changes one word of an otherwise valid movie, so the expected error can come only
// from that word. The limits are tried one step beyond: 1921, 1089 and 1,000,001.
TEST(MovieContainerTest, RefusesWhatTheKitCannotPlay) {
  struct Case {
    const char* name;
    size_t at;  // offset of the word changed (SIZE_MAX: the signature)
    uint32_t value;
    ContainerError expected;
  };
  const Case cases[] = {
      {"second generation", SIZE_MAX, 0x0032424B, ContainerError::kSecondGeneration},
      {"another signature", SIZE_MAX, 0x004B4952, ContainerError::kNotAMovie},
      {"unknown revision", SIZE_MAX, 0x7A4B4942, ContainerError::kNotAMovie},
      {"no frames", 8, 0, ContainerError::kNoFrames},
      {"too many frames", 8, 1'000'001, ContainerError::kTooManyFrames},
      {"width zero", 20, 0, ContainerError::kSize},
      {"width past the limit", 20, 1921, ContainerError::kSize},
      {"height past the limit", 24, 1089, ContainerError::kSize},
      {"rate numerator zero", 28, 0, ContainerError::kRate},
      {"rate denominator zero", 32, 0, ContainerError::kRate},
      {"seventeen tracks", 40, 17, ContainerError::kTracks},
      {"an index longer than the file", 8, 5000, ContainerError::kShort},
      {"first frame inside the index", 56, 0x11, ContainerError::kIndex},
  };
  for (const Case& c : cases) {
    // With one track the index starts at 56 and its three words end at 68. An offset word of 0x11
    // means 16 with the key bit set, which lies before 68. An index for 5000 frames would need
    // 20004 bytes, while the file has 1100.
    std::vector<uint8_t> file = BuildMovie(movie_test::ZeroMovie(2, 1));
    PutLe32(file, c.at == SIZE_MAX ? 0 : c.at, c.value);
    movie::MovieInfo info;
    EXPECT_EQ(Parse(file, info), c.expected) << c.name;
    EXPECT_EQ(info.frame_count, 0u) << c.name << ": nothing is kept";
  }
  // The largest movie the kit takes is accepted.
  MovieShape largest = movie_test::ZeroMovie(1);
  // With the height below, exactly one less than the sizes refused above.
  largest.width = 1920;
  largest.height = 1088;
  movie::MovieInfo info;
  EXPECT_EQ(Parse(BuildMovie(largest), info), ContainerError::kOk);
  // A track of sample rate 0.
  MovieShape silent = movie_test::ZeroMovie(1, 1);
  silent.tracks[0].sample_rate = 0;
  EXPECT_EQ(Parse(BuildMovie(silent), info), ContainerError::kTracks);
}

// Two tracks put the index at 68 and its end at 84; frames of 520 bytes follow at 84, 604 and
// 1124, ending at 1644. A cut before 84 must fail, a cut at 603 leaves no usable frame, and one at
// 604 leaves the first.
TEST(MovieContainerTest, TheFileCutAtEveryByteNeverReachesPastIt) {
  const std::vector<uint8_t> whole = BuildMovie(movie_test::ZeroMovie(3, 2));
  const size_t index_end = movie_test::IndexOffset(2) + 4 * 4;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    const std::vector<uint8_t> file(whole.begin(), whole.begin() + cut);
    movie::MovieInfo info;
    const ContainerError parsed = Parse(file, info);
    if (cut < index_end) {
      EXPECT_NE(parsed, ContainerError::kOk) << cut;
      continue;
    }
    ASSERT_EQ(parsed, ContainerError::kOk) << cut;
    EXPECT_EQ(info.frame_count, 3u);
    // Frames wholly inside the cut file stay usable; none reaches past it.
    uint32_t whole_frames = 0;
    for (const movie::FrameExtent& f : info.frames) {
      // Size 0 marks a frame that cannot be used; its entry stays in the list, so frame numbers do
      // not shift.
      if (f.size == 0) continue;
      // The sum is taken in 64 bits, because offset plus size could wrap in 32 bits and pass the
      // check wrongly.
      EXPECT_LE(uint64_t{f.offset} + f.size, cut) << cut;
      ++whole_frames;
    }
    EXPECT_EQ(info.usable_frames, whole_frames) << cut;
    // The loop stops before the full length, so at least the last frame is always cut.
    EXPECT_LT(info.usable_frames, 3u) << cut;
  }
}

// A bad offset after the first frame does not refuse the movie; it only limits how much can be
// played. The count ends at the first bad frame: with word 1 set to 60 the first frame is empty,
// and the result is 0 although the third is intact.
TEST(MovieContainerTest, FramesAtBadOffsetsAreUnusable) {
  struct Case {
    const char* name;
    uint32_t frame;   // index word changed
    uint32_t offset;  // its new value
    uint32_t usable;
  };
  // Three frames of 512 bytes at 60, 572, 1084 (no tracks: index at 44, four words); end 1596.
  const Case cases[] = {
      {"first frame ending before its start", 1, 40, 0},
      {"first frame empty", 1, 60, 0},
      {"third frame past the file (the second ends there)", 2, 5000, 1},
      {"end word before the last frame", 3, 1000, 2},
      {"end word past the file", 3, 0xFFFFFFFE, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = BuildMovie(movie_test::ZeroMovie(3));
    ASSERT_EQ(file.size(), 1596u);
    // Word n is both the start of frame n and the end of frame n - 1, so one change can spoil two
    // frames. Setting word 2 to 5000 makes the second frame end past the file and the third start
    // there, which leaves 1.
    PutLe32(file, 44 + 4 * c.frame, c.offset);
    movie::MovieInfo info;
    ASSERT_EQ(Parse(file, info), ContainerError::kOk) << c.name;
    EXPECT_EQ(info.usable_frames, c.usable) << c.name;
    for (const movie::FrameExtent& f : info.frames) {
      if (f.size != 0) {
        EXPECT_LE(uint64_t{f.offset} + f.size, file.size()) << c.name;
      }
    }
  }
}

TEST(MovieContainerTest, SplitsAFrameIntoSoundPacketsAndTheVideoPacket) {
  // Each track has a 4-byte little-endian size before its data, and the video takes what is left:
  // 4 + 6 + 4 + 3 = 17 bytes.
  std::vector<uint8_t> frame = {6, 0, 0, 0, 1, 2, 3, 4, 5, 6,  // track 1: 6 bytes
                                0, 0, 0, 0,                    // track 2: none
                                9, 9, 9};                      // video
  movie::FramePackets packets;
  ASSERT_TRUE(movie::SplitMovieFrame(frame, 2, packets));
  ASSERT_EQ(packets.sound.size(), 2u);
  EXPECT_EQ(packets.sound[0].size(), 6u);
  // The packet begins after its size word, so its first byte is 1 and not 6.
  EXPECT_EQ(packets.sound[0][0], 1);
  EXPECT_TRUE(packets.sound[1].empty());
  EXPECT_EQ(packets.video.size(), 3u);
  EXPECT_EQ(packets.video[0], 9);
  // A sound packet running past the frame, and a size word cut off.
  frame[0] = 17;
  EXPECT_FALSE(movie::SplitMovieFrame(frame, 2, packets));
  EXPECT_FALSE(movie::SplitMovieFrame(std::vector<uint8_t>{0, 0}, 1, packets));
  // Without tracks the whole frame is the video packet.
  ASSERT_TRUE(movie::SplitMovieFrame(frame, 0, packets));
  // The broken size word does no harm here, since with no tracks those bytes are plain video data.
  EXPECT_EQ(packets.video.size(), frame.size());
}

}  // namespace
