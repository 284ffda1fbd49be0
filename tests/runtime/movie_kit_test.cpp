// The movie kit on hand-built movie files under the game data root: open and refusal, the handle's
// fields, the frame-buffer description and registration, decoding bounded by the registered
// planes, the end reached when a frame cannot be decoded, pacing on a driven clock, and the sound
// tracks' selection and volumes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/held.h>
#include <unistd.h>

#include <vdkruntime/audio/audio_system.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/movie/movie_kit.h>

#include "movie_file_builder.h"
#include "support/guest_test.h"

namespace {

namespace movie = vdk::movie;
namespace xa = vdk::audio::xaudio2;
using movie::MovieHandle;
using movie_test::BuildMovie;
using movie_test::Frame;
using movie_test::MovieShape;
using movie_test::ZeroMovie;

uint64_t g_now_us = 0;
uint64_t DrivenClock() {
  return g_now_us;
}

constexpr uint8_t kUnwritten = 0xAA;

class MovieKitTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(8, 1);
    root_ =
        std::filesystem::temp_directory_path() / ("movie_kit_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "movies");
    vdk::files::DataRoots roots;
    roots.game_data = root_;
    vdk::files::FileSystem::Get().Configure(roots);
    g_now_us = 1'000'000;
    movie::SetMovieTimeSource(DrivenClock);
  }
  void TearDown() override {
    EXPECT_EQ(movie::OpenMovieCount(), 0u) << "a test left a movie open";
    movie::SetMovieTimeSource(nullptr);
    vdk::files::FileSystem::Get().Configure({});
    std::filesystem::remove_all(root_);
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // Writes the file as game:\movies\<name> and answers its guest path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root_ / "movies" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return "game:\\movies\\" + name;
  }
  vdk::GuestPtr<MovieHandle> Open(const MovieShape& shape) {
    return movie::OpenMovie(Write("m.bik", BuildMovie(shape)), movie::kMovieOpenFlags);
  }

  // Guest blocks of exactly the plane's bytes (pitch * rows), filled with kUnwritten: the
  // checking heap's red zones catch a write past any of them.
  uint32_t Block(uint32_t size) {
    const uint32_t address = vdk::heap::ProcessHeap()->Allocate(size, 128);
    EXPECT_NE(address, 0u);
    PlantBytes(address, std::vector<uint8_t>(size, kUnwritten));
    return address;
  }
  // Fills the description and registers planes of the given pitch extra over the width.
  uint32_t RegisterPlanes(vdk::GuestPtr<MovieHandle> m, uint32_t description, uint32_t extra = 16) {
    movie::GetMovieFrameBuffers(m, vdk::GuestPtr<movie::MovieFrameBuffers>(description));
    vdk::GuestPtr<movie::MovieFrameBuffers> d(description);
    for (uint32_t s = 0; s < d->set_count; ++s) {
      for (uint32_t p = 0; p < movie::kPlaneCount; ++p) {
        if (d->planes[s][p].allocate == 0) continue;
        const bool chroma = p == movie::kPlaneCr || p == movie::kPlaneCb;
        const uint32_t width = chroma ? d->chroma_width : d->luma_width;
        const uint32_t rows = chroma ? d->chroma_height : d->luma_height;
        d->planes[s][p].pitch = width + extra;
        d->planes[s][p].buffer = Block((width + extra) * rows);
      }
    }
    return movie::RegisterMovieFrameBuffers(m, d);
  }

  std::filesystem::path root_;
  static constexpr uint32_t kDescription = 0x82100000;
};

TEST_F(MovieKitTest, OpensAMovieAndFillsItsHandle) {
  MovieShape shape = ZeroMovie(5, 2);
  shape.width = 320;
  shape.height = 176;
  shape.rate_numerator = 25;
  const vdk::GuestPtr<MovieHandle> m = Open(shape);
  ASSERT_TRUE(m);
  EXPECT_EQ(m.address() % 16, 0u);
  const uint32_t h = m.address();
  EXPECT_EQ(ReadU32(h + 0), 320u);  // width
  EXPECT_EQ(ReadU32(h + 4), 176u);  // height
  EXPECT_EQ(ReadU32(h + 8), 5u);    // frame count
  EXPECT_EQ(ReadU32(h + 12), 1u);   // current frame
  EXPECT_EQ(ReadU32(h + 16), 0u);   // nothing decoded yet
  EXPECT_EQ(ReadU32(h + 20), 25u);  // rate
  EXPECT_EQ(ReadU32(h + 24), 1u);
  EXPECT_EQ(ReadU32(h + 28), 2u);  // sound tracks in the file
  EXPECT_EQ(ReadU32(h + 32), 1u);  // track 1 opened by default
  EXPECT_EQ(ReadU32(h + 40), 0u);  // no alpha
  EXPECT_EQ(movie::OpenMovieCount(), 1u);
  // The game writing the handle changes nothing the kit keeps.
  PlantU32(h + 8, 99);
  movie::NextMovieFrame(m);
  EXPECT_EQ(ReadU32(h + 8), 5u);
  EXPECT_EQ(ReadU32(h + 12), 2u);
  movie::CloseMovie(m);
  EXPECT_EQ(movie::OpenMovieCount(), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, 0u) << "the handle is freed";
}

TEST_F(MovieKitTest, RefusesFilesItCannotOpenOrDecode) {
  MovieShape too_wide = ZeroMovie(2);
  too_wide.width = 1921;
  std::vector<uint8_t> second_generation = BuildMovie(ZeroMovie(2));
  std::memcpy(second_generation.data(), "KB2g", 4);
  std::vector<uint8_t> no_frames = BuildMovie(ZeroMovie(2));
  movie_test::PutLe32(no_frames, 8, 0);
  const std::vector<uint8_t> whole = BuildMovie(ZeroMovie(2));
  const std::vector<uint8_t> cut_in_index(whole.begin(), whole.begin() + 50);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"second generation", second_generation},
      {"larger than the kit's limit", BuildMovie(too_wide)},
      {"no frames", no_frames},
      {"cut inside the index", cut_in_index},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(movie::OpenMovie(Write("bad.bik", c.bytes), movie::kMovieOpenFlags)) << c.name;
  }
  EXPECT_FALSE(movie::OpenMovie("game:\\movies\\absent.bik", movie::kMovieOpenFlags));
  EXPECT_FALSE(movie::OpenMovie("game:\\..\\escape.bik", movie::kMovieOpenFlags));
  EXPECT_FALSE(movie::OpenMovie("/etc/passwd", movie::kMovieOpenFlags));
  EXPECT_EQ(movie::OpenMovieCount(), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, 0u);
  // The guest-text form reads the path from guest memory.
  Write("ok.bik", BuildMovie(ZeroMovie(1)));
  PlantString(0x82100400, "GAME:\\MOVIES\\OK.BIK");
  const vdk::GuestPtr<MovieHandle> m = movie::OpenMovieAt(0x82100400, movie::kMovieOpenFlags);
  EXPECT_TRUE(m);
  movie::CloseMovie(m);
}

TEST_F(MovieKitTest, DescribesTwoSetsOfPlanesAlphaOnlyWhenTheMovieHasIt) {
  for (const bool alpha : {false, true}) {
    MovieShape shape = ZeroMovie(1);
    shape.width = 101;
    shape.height = 37;
    shape.video_flags = alpha ? 0x00100000 : 0;
    const vdk::GuestPtr<MovieHandle> m = Open(shape);
    ASSERT_TRUE(m);
    PlantBytes(kDescription, std::vector<uint8_t>(120, 0x5C));
    movie::GetMovieFrameBuffers(m, vdk::GuestPtr<movie::MovieFrameBuffers>(kDescription));
    EXPECT_EQ(ReadU32(kDescription + 0), 2u);    // sets
    EXPECT_EQ(ReadU32(kDescription + 4), 101u);  // luma
    EXPECT_EQ(ReadU32(kDescription + 8), 37u);
    EXPECT_EQ(ReadU32(kDescription + 12), 51u);  // chroma: half, rounded up
    EXPECT_EQ(ReadU32(kDescription + 16), 19u);
    EXPECT_EQ(ReadU32(kDescription + 20), 0u);  // current set
    for (uint32_t s = 0; s < 2; ++s) {
      for (uint32_t p = 0; p < 4; ++p) {
        const uint32_t plane = kDescription + 24 + 48 * s + 12 * p;
        EXPECT_EQ(ReadU32(plane), p < 3 || alpha ? 1u : 0u) << alpha << s << p;
        EXPECT_EQ(ReadU32(plane + 4), 0u);
        EXPECT_EQ(ReadU32(plane + 8), 0u);
      }
    }
    EXPECT_EQ(ReadU32(m.address() + 40), alpha ? 1u : 0u);
    movie::CloseMovie(m);
  }
}

TEST_F(MovieKitTest, RefusesPlanesThatCannotHoldTheFrame) {
  const vdk::GuestPtr<MovieHandle> m = Open(ZeroMovie(1));
  ASSERT_TRUE(m);
  const vdk::GuestPtr<movie::MovieFrameBuffers> d(kDescription);
  struct Case {
    const char* name;
    uint32_t set, plane;
    uint32_t pitch;   // 0: the good one
    uint32_t buffer;  // 0: the good one; 1: none
    uint32_t set_count;
  };
  const Case cases[] = {
      {"pitch below the width", 0, movie::kPlaneY, 63, 0, 2},
      {"chroma pitch below the chroma width", 1, movie::kPlaneCb, 31, 0, 2},
      {"pitch past the limit", 0, movie::kPlaneCr, 0x10001, 0, 2},
      {"no buffer", 1, movie::kPlaneY, 0, 1, 2},
      {"rows in uncommitted memory", 0, movie::kPlaneY, 0, 0x7F000000, 2},
      {"rows across the physical view", 1, movie::kPlaneCr, 0, 0xDFFFFF00, 2},
      {"no sets", 0, 0, 0, 0, 0},
      {"three sets", 0, 0, 0, 0, 3},
  };
  // Good planes: Y 64 bytes a row, cR and cB 32, in the image's committed range.
  auto describe_good_planes = [&] {
    movie::GetMovieFrameBuffers(m, d);
    for (uint32_t s = 0; s < 2; ++s) {
      for (uint32_t p = 0; p < 3; ++p) {
        d->planes[s][p].pitch = p == 0 ? 64 : 32;
        d->planes[s][p].buffer = 0x82200000 + 0x4000 * (3 * s + p);
      }
    }
  };
  for (const Case& c : cases) {
    describe_good_planes();
    if (c.pitch != 0) d->planes[c.set][c.plane].pitch = c.pitch;
    if (c.buffer != 0) d->planes[c.set][c.plane].buffer = c.buffer == 1 ? 0 : c.buffer;
    d->set_count = c.set_count;
    EXPECT_EQ(movie::RegisterMovieFrameBuffers(m, d), 0u) << c.name;
  }
  // The same planes with every value good are taken.
  describe_good_planes();
  EXPECT_EQ(movie::RegisterMovieFrameBuffers(m, d), 1u);
  movie::CloseMovie(m);
}

TEST_F(MovieKitTest, DecodesIntoTheCurrentSetBoundedByEachPlane) {
  MovieShape shape = ZeroMovie(3, 1);
  shape.video_flags = 0x00100000;  // with alpha: four planes a set
  const vdk::GuestPtr<MovieHandle> m = Open(shape);
  ASSERT_TRUE(m);
  ASSERT_EQ(RegisterPlanes(m, kDescription, 16), 1u);
  const vdk::GuestPtr<movie::MovieFrameBuffers> d(kDescription);
  // Each plane: the first width bytes of every row written with the decoder's zero samples, the
  // 16 bytes of pitch past them and nothing else touched.
  auto expect_set = [&](uint32_t s, bool written) {
    for (uint32_t p = 0; p < 4; ++p) {
      const uint32_t width = p == 1 || p == 2 ? 32 : 64, rows = p == 1 || p == 2 ? 24 : 48;
      const std::vector<uint8_t> bytes = ReadBytes(d->planes[s][p].buffer, (width + 16) * rows);
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t x = 0; x < width + 16; ++x) {
          const uint8_t expected = written && x < width ? 0 : kUnwritten;
          ASSERT_EQ(bytes[r * (width + 16) + x], expected)
              << s << " plane " << p << " row " << r << " x " << x;
        }
      }
    }
  };
  EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 1u);
  EXPECT_EQ(ReadU32(m.address() + 16), 1u);
  expect_set(0, true);
  expect_set(1, false);
  EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 0u) << "a frame decoded already is not again";
  movie::NextMovieFrame(m);
  EXPECT_EQ(ReadU32(kDescription + 20), 1u) << "the next frame goes to set 1";
  EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 1u);
  EXPECT_EQ(ReadU32(m.address() + 16), 2u);
  expect_set(1, true);
  movie::NextMovieFrame(m);
  EXPECT_EQ(ReadU32(kDescription + 20), 0u);
  movie::CloseMovie(m);
}

TEST_F(MovieKitTest, APlaneDecommittedAfterRegistrationIsNotWrittenTo) {
  const vdk::GuestPtr<MovieHandle> m = Open(ZeroMovie(2));
  ASSERT_TRUE(m);
  vdk::memory::GuestMemory* memory = vdk::memory::GuestMemory::Active();
  ASSERT_NE(memory, nullptr);
  // Each plane in its own 64 KB of memory committed for the test, 16 bytes of pitch over the
  // width, filled with kUnwritten.
  constexpr uint32_t kPlaneMemory = 0x61000000;
  constexpr uint32_t kPlaneStride = 0x10000;
  const vdk::GuestPtr<movie::MovieFrameBuffers> d(kDescription);
  movie::GetMovieFrameBuffers(m, d);
  for (uint32_t s = 0; s < 2; ++s) {
    for (uint32_t p = 0; p < 3; ++p) {
      const uint32_t at = kPlaneMemory + kPlaneStride * (3 * s + p);
      ASSERT_FALSE(vdk::guest::HoldsBytes(at, kPlaneStride));
      ASSERT_TRUE(memory->Commit(at, kPlaneStride));
      PlantBytes(at, std::vector<uint8_t>(kPlaneStride, kUnwritten));
      d->planes[s][p].buffer = at;
      d->planes[s][p].pitch = (p == 0 ? 64 : 32) + 16;
    }
  }
  ASSERT_EQ(movie::RegisterMovieFrameBuffers(m, d), 1u);
  // The guest gives set 0's cR plane back while the movie is open.
  const uint32_t gone = kPlaneMemory + kPlaneStride * movie::kPlaneCr;
  ASSERT_TRUE(memory->Decommit(gone, kPlaneStride));

  EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 1u) << "the frame decodes";
  EXPECT_FALSE(vdk::guest::HoldsBytes(gone, 1)) << "nothing committed the plane again";
  // The planes still held are written: Y's first row and cB's.
  EXPECT_EQ(ReadBytes(kPlaneMemory, 64), std::vector<uint8_t>(64, 0));
  EXPECT_EQ(ReadBytes(kPlaneMemory + 64, 16), std::vector<uint8_t>(16, kUnwritten));
  EXPECT_EQ(ReadBytes(kPlaneMemory + kPlaneStride * movie::kPlaneCb, 32),
            std::vector<uint8_t>(32, 0));
  movie::CloseMovie(m);
  for (uint32_t i = 0; i < 6; ++i) {
    if (kPlaneMemory + kPlaneStride * i != gone)
      memory->Decommit(kPlaneMemory + kPlaneStride * i, kPlaneStride);
  }
}

TEST_F(MovieKitTest, TheEndIsReachedWhenAFrameCannotBeDecoded) {
  // The player's loop: decode, leave when the frame decoded last is the frame count, next frame.
  auto passes_to_end = [](vdk::GuestPtr<MovieHandle> m, uint32_t frames) {
    for (uint32_t pass = 1; pass <= 4 * frames + 4; ++pass) {
      movie::DecodeMovieFrame(m, 0x303);
      if (m->last_decoded == m->frame_count) return pass;
      movie::NextMovieFrame(m);
    }
    return 0u;
  };
  MovieShape garbage = ZeroMovie(6, 1);
  garbage.frames[2] = Frame(1, 0xFF);  // the decoder refuses frame 3
  MovieShape bad_sound = ZeroMovie(6, 1);
  bad_sound.frames[1][1] = 0x10;  // frame 2's sound packet of 4,096 bytes runs past the frame
  std::vector<uint8_t> truncated = BuildMovie(ZeroMovie(6, 1));
  truncated.resize(truncated.size() - 700);  // frames 5 and 6 cut off
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t passes;
  };
  const Case cases[] = {
      {"every frame decodes", BuildMovie(ZeroMovie(6, 1)), 6},
      {"a frame the decoder refuses", BuildMovie(garbage), 3},
      {"a sound packet past its frame", BuildMovie(bad_sound), 2},
      {"the file cut before the last frames", truncated, 5},
  };
  for (const Case& c : cases) {
    const vdk::GuestPtr<MovieHandle> m =
        movie::OpenMovie(Write("end.bik", c.bytes), movie::kMovieOpenFlags);
    ASSERT_TRUE(m) << c.name;
    ASSERT_EQ(RegisterPlanes(m, kDescription), 1u) << c.name;
    EXPECT_EQ(passes_to_end(m, 6), c.passes) << c.name;
    EXPECT_EQ(ReadU32(m.address() + 44), c.passes == 6 ? 0u : 1u) << c.name << ": failures";
    movie::CloseMovie(m);
  }
}

TEST_F(MovieKitTest, AFileCutAtEveryByteIsRefusedOrPlaysItsWholeFramesToTheEnd) {
  MovieShape shape = ZeroMovie(3, 1);
  shape.width = 33;
  shape.height = 17;
  shape.video_flags = 0x00100000;
  const std::vector<uint8_t> whole = BuildMovie(shape);
  const size_t index_end = movie_test::IndexOffset(1) + 4 * 4;  // 72
  const size_t frame_bytes = 4 + 512;
  for (size_t cut = 0; cut <= whole.size(); cut += 1) {
    const std::vector<uint8_t> file(whole.begin(), whole.begin() + cut);
    const vdk::GuestPtr<MovieHandle> m =
        movie::OpenMovie(Write("cut.bik", file), movie::kMovieOpenFlags);
    if (cut < index_end) {
      EXPECT_FALSE(m) << cut;
      continue;
    }
    ASSERT_TRUE(m) << cut;
    const uint32_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
    ASSERT_EQ(RegisterPlanes(m, kDescription, 3), 1u) << cut;
    // Frames wholly in the file decode; the first one past it ends the movie.
    const uint32_t whole_frames = static_cast<uint32_t>((cut - index_end) / frame_bytes);
    uint32_t decoded = 0;
    for (uint32_t pass = 0; pass < 8 && m->last_decoded != 3; ++pass) {
      decoded += movie::DecodeMovieFrame(m, 0x303);
      movie::NextMovieFrame(m);
    }
    EXPECT_EQ(m->last_decoded, 3u) << cut;
    EXPECT_EQ(decoded, std::min(whole_frames, 3u)) << cut;
    movie::CloseMovie(m);
    const vdk::GuestPtr<movie::MovieFrameBuffers> d(kDescription);
    for (uint32_t s = 0; s < 2; ++s) {
      for (uint32_t p = 0; p < 4; ++p)
        vdk::heap::ProcessHeap()->Free(d->planes[s][p].buffer);
    }
    EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks + 1, before) << "planes and handle";
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty()) << cut << ": no plane written past";
  }
}

TEST_F(MovieKitTest, AfterTheLastFrameTheMovieStartsAgain) {
  const vdk::GuestPtr<MovieHandle> m = Open(ZeroMovie(2));
  ASSERT_TRUE(m);
  for (uint32_t expected : {2u, 1u, 2u}) {
    EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 1u);
    movie::NextMovieFrame(m);
    EXPECT_EQ(m->frame_number, expected);
  }
  movie::CloseMovie(m);
}

TEST_F(MovieKitTest, PacesFramesOnTheMoviesClockWhichStopsWhilePaused) {
  MovieShape shape = ZeroMovie(4);
  shape.rate_numerator = 30000;
  shape.rate_denominator = 1001;  // a frame every 33,366.67 microseconds
  const vdk::GuestPtr<MovieHandle> m = Open(shape);
  ASSERT_TRUE(m);
  movie::PauseMovie(m, 1);
  EXPECT_EQ(m->paused, 1u);
  g_now_us += 5'000'000;  // paused: no movie time passes
  movie::PauseMovie(m, 0);
  EXPECT_EQ(movie::MovieFrameNotDue(m), 0u) << "frame 1 is due at once";
  // Frame 2 is due 1 * 1001 / 30000 s after the start (33,366 whole microseconds), frame 3
  // at 66,733; running time is counted from the resume.
  movie::NextMovieFrame(m);
  g_now_us += 33'365;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 1u);
  g_now_us += 1;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 0u);
  movie::NextMovieFrame(m);
  EXPECT_EQ(movie::MovieFrameNotDue(m), 1u);
  movie::PauseMovie(m, 1);
  g_now_us += 1'000'000;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 1u) << "paused time does not count";
  movie::PauseMovie(m, 0);
  g_now_us += 66'733 - 33'366 - 1;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 1u);
  g_now_us += 1;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 0u);
  movie::CloseMovie(m);
}

TEST_F(MovieKitTest, SelectedTracksApplyToTheNextOpenAndTakeVolumes) {
  const std::string path = Write("tracks.bik", BuildMovie(ZeroMovie(1, 5)));
  struct Case {
    const char* name;
    std::vector<uint32_t> selected;
    uint32_t opened;
  };
  const Case cases[] = {
      {"German only", {5}, 1},
      {"two tracks", {2, 4}, 2},
      {"a track the file lacks", {6}, 0},
      {"a track given twice", {3, 3}, 1},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.selected.size(); ++i)
      PlantU32(0x82100800 + 4 * i, c.selected[i]);
    movie::SelectMovieSoundTracks(static_cast<uint32_t>(c.selected.size()),
                                  vdk::GuestPtr<vdk::be_u32>(0x82100800));
    const vdk::GuestPtr<MovieHandle> m = movie::OpenMovie(path, movie::kMovieOpenFlags);
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->sound_track_count, 5u) << c.name;
    EXPECT_EQ(m->opened_track_count, c.opened) << c.name;
    EXPECT_TRUE(movie::MovieSoundOn(m));
    for (uint32_t t = 0; t < 5; ++t)
      movie::SetMovieTrackVolume(m, t, 2060);
    for (uint32_t t = 0; t < 5; ++t)
      EXPECT_EQ(movie::MovieTrackVolume(m, t), t < c.opened ? 2060u : 0u) << c.name << t;
    movie::SetMovieSound(m, 0);
    EXPECT_FALSE(movie::MovieSoundOn(m));
    movie::CloseMovie(m);
    // The selection was the open's: the next open has track 1 at unity gain.
    const vdk::GuestPtr<MovieHandle> again = movie::OpenMovie(path, movie::kMovieOpenFlags);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->opened_track_count, 1u);
    EXPECT_EQ(movie::MovieTrackVolume(again, 0), 32768u);
    movie::CloseMovie(again);
  }
  movie::UseMovieAudioEngine(0x40001000);
  EXPECT_EQ(movie::MovieAudioEngine(), 0x40001000u);
  movie::UseMovieAudioEngine(0);
}

// Sound through an audio engine whose passes the test runs (no processing thread, a silent
// output): each opened track is a voice fed by the frames' packets, and while sound plays the
// movie's clock is the track's played time, held within 250 ms of the running time.
class MovieKitSoundTest : public MovieKitTest {
 protected:
  static constexpr uint32_t kOut = 0x82100C00;

  void SetUp() override {
    MovieKitTest::SetUp();
    xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
    xa::SetProcessingThreads(false);
    ASSERT_EQ(xa::XAudio2Create(kOut, 0, 1), 0);
    engine_ = ReadU32(kOut);
    ASSERT_EQ(xa::EngineCreateMasteringVoice(engine_, kOut + 4, 2, 48000, 0, 0, 0), 0);
    movie::UseMovieAudioEngine(engine_);
  }
  void TearDown() override {
    movie::UseMovieAudioEngine(0);
    xa::VoiceDestroy(ReadU32(kOut + 4));
    xa::EngineRelease(engine_);
    EXPECT_EQ(xa::EngineCount(), 0u);
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    MovieKitTest::TearDown();
  }
  // A 30 frames-a-second movie with one 48 kHz mono track: every frame's sound packet 512 zero
  // bytes after its decoded-size word.
  vdk::GuestPtr<MovieHandle> OpenSoundMovie(int frames = 4) {
    MovieShape shape = ZeroMovie(0);
    shape.tracks = {{48000, 0, 0}};
    for (int f = 0; f < frames; ++f) {
      std::vector<uint8_t> frame(4 + 516 + 512, 0);
      movie_test::PutLe32(frame, 0, 516);
      movie_test::PutLe32(frame, 4, 4096);
      shape.frames.push_back(frame);
    }
    return Open(shape);
  }

  uint32_t engine_ = 0;
};

TEST_F(MovieKitSoundTest, TheClockFollowsTheSoundWithinTheLagLimit) {
  const vdk::GuestPtr<MovieHandle> m = OpenSoundMovie();
  ASSERT_TRUE(m);
  EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 1u);  // frame 1's samples queued
  movie::NextMovieFrame(m);
  // Frame 2 is due at 33,333 microseconds: a pass plays 256 samples, 5,333 microseconds.
  for (int pass = 1; pass <= 6; ++pass) {
    ASSERT_TRUE(xa::RunPass(engine_));
    EXPECT_EQ(movie::MovieFrameNotDue(m), 1u) << pass;
  }
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(movie::MovieFrameNotDue(m), 0u) << "37,333 microseconds of sound played";
  // Paused, the voice plays nothing.
  movie::NextMovieFrame(m);  // frame 3: 66,666
  movie::PauseMovie(m, 1);
  for (int pass = 0; pass < 10; ++pass)
    ASSERT_TRUE(xa::RunPass(engine_));
  movie::PauseMovie(m, 0);
  EXPECT_EQ(movie::MovieFrameNotDue(m), 1u);
  // No sound played: the running time decides, 250 ms behind.
  g_now_us += 250'000 + 66'665;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 1u);
  g_now_us += 1;
  EXPECT_EQ(movie::MovieFrameNotDue(m), 0u) << "the sound may not hold the frame back longer";
  // Sound off: the running time alone.
  movie::NextMovieFrame(m);  // frame 4: 100,000
  movie::SetMovieSound(m, 0);
  EXPECT_EQ(movie::MovieFrameNotDue(m), 0u);
  movie::CloseMovie(m);
}

TEST_F(MovieKitSoundTest, PlayedBuffersAreFreedAndTheVoiceGoesWithTheMovie) {
  const uint32_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
  const vdk::GuestPtr<MovieHandle> m = OpenSoundMovie();
  ASSERT_TRUE(m);
  for (int f = 0; f < 4; ++f) {
    movie::DecodeMovieFrame(m, 0x303);
    movie::NextMovieFrame(m);
  }
  for (int pass = 0; pass < 400; ++pass)
    ASSERT_TRUE(xa::RunPass(engine_));
  movie::SetMovieTrackVolume(m, 0, 2060);
  EXPECT_EQ(movie::MovieTrackVolume(m, 0), 2060u);
  movie::CloseMovie(m);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, before)
      << "voice, buffers, handle freed";
}

TEST_F(MovieKitSoundTest, AVoiceThatPlaysNothingHoldsAtMost64Buffers) {
  const uint32_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
  const vdk::GuestPtr<MovieHandle> m = OpenSoundMovie(80);
  ASSERT_TRUE(m);
  const uint32_t opened = vdk::heap::ProcessHeap()->Stats().live_blocks;
  for (int f = 0; f < 80; ++f) {
    EXPECT_EQ(movie::DecodeMovieFrame(m, 0x303), 1u);
    movie::NextMovieFrame(m);
  }
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, opened + 64) << "no pass ran";
  movie::CloseMovie(m);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, before);
}

}  // namespace
