// The movie frame buffers: plane textures over page-rounded physical memory, a failed allocation
// at every plane of both sets freeing what was made, the set the wait chooses, the release, and
// the preparation against the real kit on a hand-built movie file.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/movie/movie_container.h>
#include <vdkruntime/movie/movie_kit.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_player_records.h"
#include "runtime/movie_file_builder.h"
#include "support/guest_test.h"

namespace {

namespace movie = tavo::frontend::movie;
namespace kit = vdk::movie;

// The frame block's words at their literal offsets (the record at 0x82B90400).
constexpr uint32_t kFrames = 0x82B90400;
// A set takes 32 bytes, four sizes and then four texture words, so two sets fill +0 to +63 and the
// set count follows at +64.
constexpr uint32_t kPlaneSize = kFrames + 0;       // + 32 * set + 4 * plane
constexpr uint32_t kPlaneTexture = kFrames + 16;   // + 32 * set + 4 * plane
// The kit's description starts at this word. Its address is what the kit's calls receive, which
// the kit doubles below check.
constexpr uint32_t kSetCount = kFrames + 64;
constexpr uint32_t kLumaWidth = kFrames + 68;
constexpr uint32_t kLumaHeight = kFrames + 72;
constexpr uint32_t kChromaWidth = kFrames + 76;
constexpr uint32_t kChromaHeight = kFrames + 80;
constexpr uint32_t kCurrentSet = kFrames + 84;
// Four records of 12 bytes make the 48 of a set, and two sets take 96 bytes, so the ready word
// follows directly at 88 + 96 = 184.
constexpr uint32_t kPlaneRecords = kFrames + 88;   // + 48 * set + 12 * plane: allocate, buffer, pitch
constexpr uint32_t kTexturesReady = kFrames + 184;
constexpr uint32_t kPlayerMovie = 0x82B8F800;      // the player's movie handle word
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kPage = 4096;
constexpr uint32_t kL8Linear = 0x28000002;

uint32_t SizeAt(uint32_t set, uint32_t plane) { return kPlaneSize + 32 * set + 4 * plane; }
uint32_t TextureAt(uint32_t set, uint32_t plane) { return kPlaneTexture + 32 * set + 4 * plane; }
// For set 1, plane 2 this gives 88 + 48 + 24, the record at +160; its buffer word is 4 further on
// and its pitch 8.
uint32_t RecordAt(uint32_t set, uint32_t plane) { return kPlaneRecords + 48 * set + 12 * plane; }

class MovieFrameBuffersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, 0x10000);
    StartCheckingHeaps(8, 8);
  }
  void TearDown() override {
    // A test that opens a movie has to close it before it ends. The count is taken while the heaps
    // are still being checked.
    EXPECT_EQ(kit::OpenMovieCount(), 0u);
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  static vdk::heap::GuestHeap& Process() { return *vdk::heap::ProcessHeap(); }
  static vdk::heap::GuestHeap& Physical() { return *vdk::heap::PhysicalHeap(); }

  // A description as the kit fills it: sets, sizes, current set 0, allocate for Y, cR, cB and A.
  void PlantDescription(uint32_t sets, uint32_t luma_w, uint32_t luma_h, uint32_t chroma_w,
                        uint32_t chroma_h, bool alpha) {
    PlantU32(kSetCount, sets);
    PlantU32(kLumaWidth, luma_w);
    PlantU32(kLumaHeight, luma_h);
    PlantU32(kChromaWidth, chroma_w);
    PlantU32(kChromaHeight, chroma_h);
    PlantU32(kCurrentSet, 0);
    // Both sets are written whatever the count says, so no buffer or pitch of an earlier case
    // remains. The size and texture words at +0 to +63 are left alone, and some tests depend on
    // finding old values there.
    for (uint32_t s = 0; s < 2; ++s) {
      for (uint32_t p = 0; p < 4; ++p) {
        PlantU32(RecordAt(s, p), p < 3 || alpha ? 1 : 0);
        PlantU32(RecordAt(s, p) + 4, 0);
        PlantU32(RecordAt(s, p) + 8, 0);
      }
    }
  }

  // The bytes the graphics library's header routine says an 8-bit linear plane needs.
  uint32_t HeaderBytes(uint32_t width, uint32_t height) {
    // The header goes to scratch memory at +0x100, clear of the results the first test keeps at
    // +0x200. The return value is the byte count before it is rounded to pages.
    return vdk::graphics::SetTextureHeader(width, height, 1, 4, kL8Linear, 0, 0, 0xFFFFFFFF, 0,
                                           kScratch + 0x100, 0, 0);
  }
};

TEST_F(MovieFrameBuffersTest, APlaneGetsZeroedPageAlignedMemoryOfWholePages) {
  struct Case {
    uint32_t width, height;
  };
  for (const Case c : {Case{100, 30}, Case{64, 64}, Case{1, 1}, Case{1280, 720}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const uint32_t needed = HeaderBytes(c.width, c.height);
    ASSERT_NE(needed, 0u);
    // Rounds up to whole pages: 4097 bytes would become 8192, while 4096 stay 4096.
    const uint32_t raised = (needed + kPage - 1) / kPage * kPage;
    const uint32_t out = kScratch + 0x200;
    // The four result words start with a value that is neither 0 nor a plausible result, so one
    // that is left unwritten shows up in the checks.
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(out + 4 * i, 0xDEADBEEF);
    ASSERT_EQ(movie::CreatePhysicalTexture(c.width, c.height, kL8Linear, out, out + 4, out + 8,
                                           out + 12),
              1u);
    const uint32_t texture = ReadU32(out);
    const uint32_t memory = ReadU32(out + 4);
    // The texture object and the pixels it samples are two blocks from two heaps, which is why
    // they are freed by two different calls at the end.
    EXPECT_TRUE(Process().IsLive(texture));
    EXPECT_TRUE(Physical().IsLive(memory));
    EXPECT_EQ(memory % kPage, 0u);
    EXPECT_EQ(ReadU32(out + 12), raised) << "the size is raised to the next multiple of 4096";
    // The heap may give a larger block than was asked for, so the size is only a lower bound here;
    // the exact figure is the one reported at +12.
    EXPECT_GE(Physical().Size(memory), raised);
    EXPECT_GE(ReadU32(out + 8), c.width) << "the locked row pitch";
    EXPECT_EQ(vdk::graphics::LevelAddress(texture, 0), memory) << "the texture samples the memory";
    const std::vector<uint8_t> bytes = ReadBytes(memory, raised);
    // The count covers the rounded size, so the padding after the last row has to be zero as well
    // as the picture.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(raised));
    vdk::kernel::FreePhysicalMemory(0, memory);
    vdk::crt::OperatorDelete(texture);
  }
}

TEST_F(MovieFrameBuffersTest, EveryNeededPlaneOfEverySetGetsItsTexture) {
  struct Case {
    const char* name;
    uint32_t sets;
    bool alpha;
    uint32_t made;  // textures
  };
  // Two sets make 2 x 4 textures with alpha and 2 x 3 without. A count of 0xFFFFFFFF makes none,
  // so it is taken as -1 and not as a huge number, and a count of 3 stops at the two sets the
  // record has room for.
  for (const Case c : {Case{"two sets with alpha", 2, true, 8}, Case{"two sets", 2, false, 6},
                       Case{"one set", 1, false, 3}, Case{"no set", 0, true, 0},
                       Case{"a negative count", 0xFFFFFFFF, true, 0},
                       Case{"three sets: the record holds two", 3, true, 8}}) {
    SCOPED_TRACE(c.name);
    PlantDescription(c.sets, 100, 30, 50, 15, c.alpha);
    // The process heap can already hold blocks of its own, so textures are counted as a
    // difference. The physical heap is expected to be wholly empty once the planes are gone.
    const uint32_t live = Process().Stats().live_blocks;
    ASSERT_EQ(movie::CreateMovieFrameTextures(movie::kMovieFrameSet), 1u);
    EXPECT_EQ(Process().Stats().live_blocks - live, c.made);
    uint32_t made = 0;
    for (uint32_t s = 0; s < 2; ++s) {
      for (uint32_t p = 0; p < 4; ++p) {
        const uint32_t texture = ReadU32(TextureAt(s, p));
        const bool wanted = texture != 0;
        // Releasing leaves the old texture words in place, so this total also shows that creation
        // clears them: after the eight of the first case, the second must find six and the third
        // three.
        made += wanted ? 1 : 0;
        if (!wanted) {
          EXPECT_EQ(ReadU32(SizeAt(s, p)), 0u) << s << "/" << p;
          continue;
        }
        // Planes 0 and 3, Y and A, have the luma size; planes 1 and 2, cR and cB, have the chroma
        // size.
        const bool luma = p == 0 || p == 3;
        const uint32_t needed = luma ? HeaderBytes(100, 30) : HeaderBytes(50, 15);
        EXPECT_EQ(ReadU32(SizeAt(s, p)), (needed + kPage - 1) / kPage * kPage) << s << "/" << p;
        const uint32_t buffer = ReadU32(RecordAt(s, p) + 4);
        // The kit writes through the buffer word and the draw samples through the texture, so both
        // must name the same memory.
        EXPECT_EQ(vdk::graphics::LevelAddress(texture, 0), buffer);
        EXPECT_GE(ReadU32(RecordAt(s, p) + 8), luma ? 100u : 50u);
      }
      if (!c.alpha) {
        EXPECT_EQ(ReadU32(TextureAt(s, 3)), 0u);
      }
    }
    EXPECT_EQ(made, c.made);
    movie::FreeMovieFrameTextures(movie::kMovieFrameSet);
    EXPECT_EQ(Process().Stats().live_blocks, live);
  }
  EXPECT_EQ(Physical().Stats().live_blocks, 0u);
}

// A failure at the texture object or at the memory of any plane of either set: 0, and every
// texture and memory block made before it freed.
TEST_F(MovieFrameBuffersTest, AFailureAtAnyPlaneOfEitherSetFreesEverythingMade) {
  for (const bool memory : {false, true}) {
    // Each plane takes one block from either heap, so the number of the failing allocation is also
    // the number of the plane, counted from 1. Number 6 is set (6 - 1) / 4 = 1, second plane.
    for (uint32_t plane = 1; plane <= 8; ++plane) {
      SCOPED_TRACE(std::string(memory ? "memory" : "texture object") + " of plane " +
                   std::to_string(plane) + " (set " + std::to_string((plane - 1) / 4) + ")");
      PlantDescription(2, 320, 240, 160, 120, true);
      PlantU32(kTexturesReady, 0);
      const uint32_t live = Process().Stats().live_blocks;
      (memory ? Physical() : Process()).FailNthAllocation(plane);
      EXPECT_EQ(movie::CreateMovieFrameTextures(movie::kMovieFrameSet), 0u);
      (memory ? Physical() : Process()).FailNthAllocation(0);
      EXPECT_EQ(Process().Stats().live_blocks, live);
      EXPECT_EQ(Physical().Stats().live_blocks, 0u);
      // An empty report list shows that the cleanup freed no block wrongly, which the live counts
      // alone would not tell.
      EXPECT_TRUE(Process().TakeReports().empty());
      EXPECT_TRUE(Physical().TakeReports().empty());
    }
  }
}

// A plane the header routine refuses (a size of 0, or past the library's limit) fails as an
// allocation does.
TEST_F(MovieFrameBuffersTest, APlaneTheHeaderRoutineRefusesFreesEverythingMade) {
  // Just the chroma width is bad. The 64 x 48 luma size remains valid, so the refusal concerns the
  // chroma planes alone.
  for (const uint32_t chroma_width : {0u, 0x10000u}) {
    SCOPED_TRACE(chroma_width);
    PlantDescription(2, 64, 48, chroma_width, 24, true);
    const uint32_t live = Process().Stats().live_blocks;
    EXPECT_EQ(movie::CreateMovieFrameTextures(movie::kMovieFrameSet), 0u);
    EXPECT_EQ(Process().Stats().live_blocks, live);
    EXPECT_EQ(Physical().Stats().live_blocks, 0u);
  }
}

// A failure in the first set after a movie whose textures were released: the second set's
// entries still named the released textures, which were freed a second time.
TEST_F(MovieFrameBuffersTest, AFailureAfterAnEarlierMovieFreesNothingOfThatMovie) {
  // The first movie fills all eight entries, alpha included, so that the second movie, which has
  // no alpha, starts over a full set of old texture words.
  PlantDescription(2, 64, 48, 32, 24, true);
  ASSERT_EQ(movie::CreateMovieFrameTextures(movie::kMovieFrameSet), 1u);
  movie::FreeMovieFrameTextures(movie::kMovieFrameSet);
  // The rest of the test means something only while the old words are still there; were they zero,
  // a second free could not happen.
  ASSERT_NE(ReadU32(TextureAt(1, 0)), 0u) << "the entries are left as they are";
  PlantDescription(2, 64, 48, 32, 24, false);
  // The second plane belongs to set 0, so the failure comes before anything of set 1 has been made
  // for this movie.
  Physical().FailNthAllocation(2);
  EXPECT_EQ(movie::CreateMovieFrameTextures(movie::kMovieFrameSet), 0u);
  Physical().FailNthAllocation(0);
  EXPECT_TRUE(Process().TakeReports().empty()) << "no texture object freed twice";
  EXPECT_TRUE(Physical().TakeReports().empty()) << "no plane memory freed twice";
  EXPECT_EQ(ReadU32(SizeAt(0, 3)), 0u) << "the alpha plane's size of the earlier movie is gone";
  EXPECT_EQ(Physical().Stats().live_blocks, 0u);
}

TEST_F(MovieFrameBuffersTest, TheWaitTakesTheNextSetThatHasALumaTexture) {
  struct Case {
    uint32_t current, sets;
    bool second_luma;
    uint32_t next;
  };
  // The next index is the current one plus 1, or 0 when that is past the count, past the two sets
  // of the record, or has no luma texture. So 0 of 3 gives 1, 1 of 3 gives 0, 7 gives 0, and
  // 0xFFFFFFFF wraps round to 0.
  for (const Case c : {Case{0, 2, true, 1}, Case{1, 2, true, 0}, Case{0, 1, true, 0},
                       Case{0, 2, false, 0}, Case{0, 3, true, 1}, Case{1, 3, true, 0},
                       Case{7, 2, true, 0}, Case{0xFFFFFFFF, 2, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.sets));
    PlantDescription(c.sets, 64, 48, 32, 24, false);
    ASSERT_EQ(movie::CreateMovieFrameTextures(movie::kMovieFrameSet), 1u);
    // The word is kept because clearing it hides the texture from the release.
    const uint32_t second = ReadU32(TextureAt(1, 0));
    if (!c.second_luma) PlantU32(TextureAt(1, 0), 0);
    PlantU32(kCurrentSet, c.current);
    EXPECT_EQ(movie::NextMovieFrameSetIndex(movie::kMovieFrameSet), c.next);
    // Neither call has a result to compare. They have to return for every case, including a
    // missing luma texture and a current index such as 7.
    movie::WaitForNextFrameBuffers(movie::kMovieFrameSet);
    movie::FlushMovieFramePlanes(movie::kMovieFrameSet);
    // Put back before the release; otherwise the texture and its plane memory would stay live and
    // the count after the loop would not be 0.
    PlantU32(TextureAt(1, 0), second);
    movie::FreeMovieFrameTextures(movie::kMovieFrameSet);
  }
  EXPECT_EQ(Physical().Stats().live_blocks, 0u);
}

// Through the kit's table: the description asked of the open movie, the planes registered only
// when every needed plane of both sets has its memory; a failure at any plane registers nothing.
TEST_F(MovieFrameBuffersTest, TheKitIsGivenOnlyAWhollyFilledDescription) {
  // No movie stands behind this address. The doubles merely compare it with the handle they are
  // given.
  constexpr uint32_t kHandle = 0x38001000;
  for (uint32_t failing = 0; failing <= 8; ++failing) {
    SCOPED_TRACE(failing == 0 ? std::string("no failure") : "plane " + std::to_string(failing));
    std::vector<std::string> calls;
    uint32_t filled_at_registration = 0;
    movie::MovieKit double_kit;
    double_kit.get_frame_buffers = [&](uint32_t m, uint32_t buffers) {
      // The text ends in 1 when both the handle and the description's address are the expected
      // ones, so the later comparison of the calls checks the arguments too.
      calls.push_back("get " + std::to_string(m == kHandle && buffers == kSetCount));
      PlantDescription(2, 64, 48, 32, 24, true);
    };
    double_kit.register_frame_buffers = [&](uint32_t m, uint32_t buffers) {
      calls.push_back("register " + std::to_string(m == kHandle && buffers == kSetCount));
      for (uint32_t s = 0; s < 2; ++s) {
        for (uint32_t p = 0; p < 4; ++p) {
          // A plane counts when both its buffer and its pitch are set. The count is taken inside
          // the call, so words filled in after registration would be missed.
          const bool ok = ReadU32(RecordAt(s, p) + 4) != 0 && ReadU32(RecordAt(s, p) + 8) != 0;
          filled_at_registration += ok ? 1 : 0;
        }
      }
      return 1u;
    };
    movie::SetMovieKit(double_kit);
    PlantU32(kPlayerMovie, kHandle);
    // The ready word starts as the opposite of what the case expects, so a preparation that never
    // writes it fails either way.
    PlantU32(kTexturesReady, failing == 0 ? 0 : 1);
    if (failing != 0) Physical().FailNthAllocation(failing);
    const uint32_t result = movie::PrepareMovieFrameBuffers();
    Physical().FailNthAllocation(0);
    // The doubles hold references to this round's locals, so they are taken out before those go
    // out of scope.
    movie::SetMovieKit({});
    if (failing == 0) {
      EXPECT_EQ(result, 1u);
      EXPECT_EQ(calls, (std::vector<std::string>{"get 1", "register 1"}));
      EXPECT_EQ(filled_at_registration, 8u);
      EXPECT_EQ(ReadU32(kTexturesReady), 1u);
      movie::ReleaseMovieFrameBuffers();
    } else {
      EXPECT_EQ(result, 0u);
      // The description is asked for before any plane is made, so that call is still recorded, but
      // no registration may follow it.
      EXPECT_EQ(calls, (std::vector<std::string>{"get 1"}));
      EXPECT_EQ(ReadU32(kTexturesReady), 0u);
    }
    EXPECT_EQ(Physical().Stats().live_blocks, 0u);
  }
}

// Each preparation first writes the subtitle overlay's records (the screen record at 0x82B8F000,
// the text record at +112 with no text), before the kit is asked for the movie's description.
TEST_F(MovieFrameBuffersTest, ThePreparationFirstWritesTheSubtitleRecords) {
  constexpr uint32_t kScreenRecord = 0x82B8F000;
  constexpr uint32_t kTextRecord = kScreenRecord + 112;
  // Every word read below lies within these 149 bytes, the last at 112 + 20 = 132, so a word the
  // preparation skips still reads as 0x5A5A5A5A.
  PlantBytes(kScreenRecord, std::vector<uint8_t>(149, 0x5A));
  std::vector<uint32_t> at_get;
  movie::MovieKit double_kit;
  double_kit.get_frame_buffers = [&](uint32_t, uint32_t) {
    // The words are copied while the kit is being asked, which proves the order: records written
    // later would not be in the copy.
    at_get = {ReadU32(kScreenRecord),       ReadU32(kScreenRecord + 4),
              ReadU32(kScreenRecord + 100), ReadU32(kScreenRecord + 104),
              ReadU32(kTextRecord),         ReadU32(kTextRecord + 20)};
    // With no sets there are no planes to make, and the preparation still succeeds.
    PlantDescription(0, 64, 48, 32, 24, false);
  };
  double_kit.register_frame_buffers = [](uint32_t, uint32_t) { return 1u; };
  movie::SetMovieKit(double_kit);
  PlantU32(kPlayerMovie, 0x38001000);
  EXPECT_EQ(movie::PrepareMovieFrameBuffers(), 1u);
  movie::SetMovieKit({});
  EXPECT_EQ(at_get, (std::vector<uint32_t>{720, 1280, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF}));
  movie::ReleaseMovieFrameBuffers();
}

class MovieFramePreparationTest : public MovieFrameBuffersTest {
 protected:
  void SetUp() override {
    MovieFrameBuffersTest::SetUp();
    InstallRegisteredFunctions();
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    root_ = std::filesystem::temp_directory_path() /
            ("movie_frame_buffers_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "movies");
    vdk::files::DataRoots roots;
    roots.game_data = root_;
    vdk::files::FileSystem::Get().Configure(roots);
  }
  void TearDown() override {
    // The file system lets go of the directory before it is deleted, and the base class comes last
    // with its check for open movies.
    vdk::files::FileSystem::Get().Configure({});
    std::filesystem::remove_all(root_);
    MovieFrameBuffersTest::TearDown();
  }
  uint32_t Open(bool alpha) {
    movie_test::MovieShape shape = movie_test::ZeroMovie(2);
    shape.width = 64;
    shape.height = 48;
    if (alpha) shape.video_flags = kit::kMovieAlphaFlag;
    const std::vector<uint8_t> bytes = movie_test::BuildMovie(shape);
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before the kit opens it.
    std::ofstream(root_ / "movies" / "m.bik", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return kit::OpenMovie("game:\\movies\\m.bik", kit::kMovieOpenFlags).address();
  }
  std::filesystem::path root_;
};

TEST_F(MovieFramePreparationTest, ThePlanesAreRegisteredWithTheKitAndReleasedOnce) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "alpha" : "no alpha");
    const uint32_t handle = Open(alpha);
    ASSERT_NE(handle, 0u);
    PlantU32(kPlayerMovie, handle);
    PlantU32(kTexturesReady, 0);
    // Taken after the movie is opened, so blocks the kit made for it are in the baseline and not
    // mistaken for textures.
    const uint32_t live = Process().Stats().live_blocks;
    ASSERT_EQ(movie::PrepareMovieFrameBuffers(), 1u);
    EXPECT_EQ(ReadU32(kTexturesReady), 1u);
    EXPECT_EQ(ReadU32(kSetCount), 2u);
    EXPECT_EQ(ReadU32(kLumaWidth), 64u);
    EXPECT_EQ(ReadU32(kChromaWidth), 32u);
    EXPECT_EQ(ReadU32(TextureAt(0, 3)) != 0, alpha);
    EXPECT_EQ(ReadU32(TextureAt(1, 3)) != 0, alpha);
    EXPECT_EQ(Physical().Stats().live_blocks, alpha ? 8u : 6u);
    // The kit decodes into the registered set 0 and the next frame moves to set 1.
    const uint32_t y0 = ReadU32(RecordAt(0, 0) + 4);
    // Plane memory starts out zeroed and the movie decodes to zeros, so without this fill the
    // check after the decode would pass even if nothing had been written.
    PlantBytes(y0, std::vector<uint8_t>(64, 0x5A));
    EXPECT_EQ(kit::DecodeMovieFrame(vdk::GuestPtr<kit::MovieHandle>(handle), 0), 1u);
    EXPECT_EQ(ReadBytes(y0, 64), std::vector<uint8_t>(64, 0)) << "decoded into our plane";
    kit::NextMovieFrame(vdk::GuestPtr<kit::MovieHandle>(handle));
    EXPECT_EQ(ReadU32(kCurrentSet), 1u);
    // From set 1 of 2 the next index goes back to 0, using the current set the kit itself has just
    // moved.
    EXPECT_EQ(movie::NextMovieFrameSetIndex(movie::kMovieFrameSet), 0u);
    movie::ReleaseMovieFrameBuffers();
    EXPECT_EQ(ReadU32(kTexturesReady), 0u);
    // The ready word is 0 by now, so a second release must free nothing; the counts below stay
    // exact.
    movie::ReleaseMovieFrameBuffers();
    EXPECT_EQ(Physical().Stats().live_blocks, 0u);
    EXPECT_EQ(Process().Stats().live_blocks, live);
    kit::CloseMovie(vdk::GuestPtr<kit::MovieHandle>(handle));
  }
}

TEST_F(MovieFramePreparationTest, AFailedPreparationLeavesNothingAndTheTexturesNotReady) {
  const uint32_t handle = Open(true);
  ASSERT_NE(handle, 0u);
  PlantU32(kPlayerMovie, handle);
  // A ready word left at 1 from before has to be cleared by the failure, or a later release would
  // take the freed textures for live ones.
  PlantU32(kTexturesReady, 1);
  Physical().FailNthAllocation(7);  // the second set's cB plane
  EXPECT_EQ(movie::PrepareMovieFrameBuffers(), 0u);
  Physical().FailNthAllocation(0);
  EXPECT_EQ(ReadU32(kTexturesReady), 0u);
  EXPECT_EQ(Physical().Stats().live_blocks, 0u);
  // A failed preparation does not close the movie, so the handle is still the test's to close.
  kit::CloseMovie(vdk::GuestPtr<kit::MovieHandle>(handle));
}

}  // namespace
