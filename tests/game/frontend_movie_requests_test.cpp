// Movie requests and the movie table on a planted request block, with a double of the player.
//   Request block 0x82C60680: entry count +0, capacity +4, id-name capacity +8, entries +12,
//   id names +16, selected entry +20, skippable +21, extra option +22, pending +23 (0x82C60697),
//   requested name +24 (256 bytes). A table entry: key text, file name text (8 bytes).
//   The player 0x8222D178 (name, stop sounds, volume, skippable); default volume word 0x82B3C3A8.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/movie/movie_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace movie = tavo::frontend::movie;

constexpr uint32_t kRequest = 0x82C60680;
// These byte fields sit side by side at +20 to +23, so tests read and plant them with the U8
// helpers. A wider write at +20 would also change the options and the pending flag.
constexpr uint32_t kSelected = kRequest + 20;
constexpr uint32_t kSkippable = kRequest + 21;
constexpr uint32_t kExtra = kRequest + 22;
constexpr uint32_t kPending = 0x82C60697;
constexpr uint32_t kRequestedName = kRequest + 24;
constexpr uint32_t kDefaultVolume = 0x82B3C3A8;

constexpr uint32_t kPlayMovie = 0x8222D178;
constexpr uint32_t kEngineAlloc = 0x82189610;
constexpr uint32_t kClearError = 0x82296400;
constexpr uint32_t kRaiseError = 0x82296510;

constexpr uint32_t kEntries = 0x82A10000;
// The stride leaves 1023 characters for a key and as many for a file name, enough for the
// 600-letter key used below. Fourteen entries fit before the texts would run into kName.
constexpr uint32_t kTexts = 0x82A11000;  // 0x800 bytes an entry: key, file name at +0x400
constexpr uint32_t kName = 0x82A18000;
constexpr uint32_t kHeap = 0x82A20000;
// A small region of its own, with nothing committed after it.
constexpr uint32_t kEdge = 0x40000000;
constexpr uint32_t kEdgeSize = 0x10000;
// Used as a pointer to memory that is not there. No test here commits it, unlike kEdge.
constexpr uint32_t kUncommitted = 0x30000000;

// One call to the player double. Tests compare whole lists of these, so a missing, extra or
// reordered call fails as well as a wrong argument.
struct Played {
  uint32_t name;
  uint8_t stop_sounds;
  int32_t volume;
  uint8_t skippable;
  // Not an argument of the player: the selection byte as it stood during the call. A queued movie
  // arrives with name 0, so this is what tells which entry was meant.
  uint8_t selected;
  bool operator==(const Played&) const = default;
};

class MovieRequestsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t, uint8_t, int32_t, uint8_t)>(
        kPlayMovie, [this](uint32_t name, uint8_t stop, int32_t volume, uint8_t skippable) {
          played_.push_back({name, stop, volume, skippable, ReadU8(kSelected)});
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t) {
      // The size is recorded as asked for, before rounding, so tests can check exact byte counts.
      allocations_.push_back(size);
      const uint32_t block = next_block_;
      // Blocks are handed out upwards in steps of 16: a request for 9 bytes moves the next block
      // by 16. For 0xFFFFFFF8 the sum wraps to 7 and rounds to 0, so a next block of 0 stays 0.
      next_block_ += (size + 15) & ~15u;
      return block;
    });
  }

  // A table of the keys (file names "<key>.bik"), entry count and capacity as given.
  void PlantTable(const std::vector<std::string>& keys, uint32_t count, uint32_t capacity) {
    // Count and capacity are planted as given, not taken from the keys, so a test can claim more
    // or fewer entries than exist. The selection, options, pending flag and id-name fields are
    // left alone; tests that depend on them plant them separately.
    PlantU32(kRequest, count);
    PlantU32(kRequest + 4, capacity);
    PlantU32(kRequest + 12, kEntries);
    for (uint32_t i = 0; i < keys.size(); ++i) {
      PlantString(kTexts + 0x800 * i, keys[i]);
      PlantString(kTexts + 0x800 * i + 0x400, keys[i] + ".bik");
      // Entry 1, for example, lies at kEntries + 8 and points to its key at 0x82A11800 and its
      // file name at 0x82A11C00.
      PlantU32(kEntries + 8 * i, kTexts + 0x800 * i);
      PlantU32(kEntries + 8 * i + 4, kTexts + 0x800 * i + 0x400);
    }
  }
  // The movie code takes a guest address, so the text is planted at kName first. A later call
  // overwrites the earlier name there.
  void Queue(const std::string& name, uint8_t skippable = 1, uint8_t extra = 0) {
    PlantString(kName, name);
    movie::kQueueMovie(kName, skippable, extra);
  }
  // The record expected when a queued movie plays: name address 0, sounds stopped, volume -1 and
  // skippable 1, which matches the default of Queue. A test that queues with skippable 0 needs its
  // own record.
  static Played Queued(uint8_t selected) { return {0, 1, -1, 1, selected}; }

  std::vector<Played> played_;
  std::vector<uint32_t> allocations_;
  uint32_t next_block_ = kHeap;
};

TEST_F(MovieRequestsTest, AQueuedNameSelectsItsEntryIgnoringLetterCase) {
  PlantTable({"Intro", "OUTRO", "credits"}, 3, 4);
  // Set beforehand so that the 0 checked below shows that queueing clears a schedule left from
  // before.
  PlantU8(kPending, 1);
  Queue("outro", 0, 7);
  EXPECT_EQ(ReadU8(kSelected), 1);
  EXPECT_EQ(ReadU8(kSkippable), 0);
  EXPECT_EQ(ReadU8(kExtra), 7);
  EXPECT_EQ(ReadU8(kPending), 0);
  EXPECT_EQ(ReadString(kRequestedName), "outro");
  // Queueing stores the request and selects the entry, but does not start the player.
  EXPECT_TRUE(played_.empty());
}

TEST_F(MovieRequestsTest, SelectionCases) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    uint32_t count;
    // Some cases start from a selection beyond the table, such as 9 with one entry, so an unwanted
    // reset to 0 or a false match on entry 0 would show.
    uint8_t before;
    std::string name;
    uint8_t after;
  };
  // In the case of several matches, entries 0, 1 and 3 match and 3 is expected, so the search must
  // not stop at the first. '@' is 0x40 and '`' is 0x60: they differ by the same bit as 'A' and
  // 'a', so folding case by that bit without checking for a letter would match them wrongly.
  const Case cases[] = {
      {"no match keeps the selection", {"a", "b", "c"}, 3, 2, "zzz", 2},
      {"no match, never selected: entry 0", {"a", "b"}, 2, 0, "zzz", 0},
      {"the last of several matches wins", {"x", "X", "y", "x"}, 4, 0, "x", 3},
      {"a prefix is no match", {"intro"}, 1, 5, "intr", 5},
      {"a longer key is no match", {"intro2"}, 1, 5, "intro", 5},
      {"letters only: '@' is not '`'", {"@"}, 1, 9, "`", 9},
      {"entries past the count are not visited", {"a", "b"}, 1, 4, "b", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Capacity 8 is above each count used here, so the count is what ends the search.
    PlantTable(c.keys, c.count, 8);
    PlantU8(kSelected, c.before);
    Queue(c.name);
    EXPECT_EQ(ReadU8(kSelected), c.after);
  }
}

TEST_F(MovieRequestsTest, ANoMatchPlaysThePreviousSelectionAtTheLevelEnd) {
  PlantTable({"a", "b", "c"}, 3, 3);
  // Selects entry 2. The unknown name queued next leaves that selection in place, so the level end
  // plays "c.bik" and not nothing.
  Queue("c");
  Queue("none");
  movie::kStartQueuedMovie();
  EXPECT_EQ(ReadU8(kPending), 1);
  movie::kMovieLevelChange();
  EXPECT_EQ(played_, std::vector<Played>{Queued(2)});
  EXPECT_EQ(movie::SelectedMovieFileName(), std::optional<std::string>("c.bik"));
}

TEST_F(MovieRequestsTest, PendingOrderCases) {
  struct Case {
    const char* what;
    std::vector<char> steps;      // q queue, s schedule, e level end, n play now, i play queued now
    std::vector<uint32_t> names;  // of the movies played, in order
  };
  // Queued movies reach the player with name 0 and play-now passes kName, so the list of names
  // shows which path started each movie. In 'q', 's', 'n', 'e' the result is kName alone: the
  // level end adds nothing.
  constexpr uint32_t kQ = 0;
  const Case cases[] = {
      {"scheduled then played at the level end", {'q', 's', 'e'}, {kQ}},
      {"nothing scheduled: nothing at the level end", {'q', 'e'}, {}},
      {"two level ends after one schedule play once", {'q', 's', 'e', 'e'}, {kQ}},
      {"play-now before the level end cancels it", {'q', 's', 'n', 'e'}, {kName}},
      {"a new request cancels the schedule", {'q', 's', 'q', 'e'}, {}},
      {"scheduled twice plays once", {'q', 's', 's', 'e', 'e'}, {kQ}},
      {"play queued now cancels the schedule", {'q', 's', 'i', 'e'}, {kQ}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantTable({"a"}, 1, 1);
    // The cases share one request block and one list of calls, so both are reset here; otherwise a
    // schedule or a call from the previous case would leak in.
    PlantU8(kPending, 0);
    played_.clear();
    for (const char step : c.steps) {
      switch (step) {
        case 'q':
          Queue("a");
          break;
        case 's':
          movie::kStartQueuedMovie();
          break;
        case 'e':
          movie::kMovieLevelChange();
          break;
        case 'n':
          movie::kPlayMovieNow(kName, 0, 0, 0, 0x4000);
          break;
        case 'i':
          movie::kRunMoviePlayerAtOnce();
          break;
      }
    }
    std::vector<uint32_t> names;
    for (const Played& p : played_)
      names.push_back(p.name);
    EXPECT_EQ(names, c.names);
    // Each sequence must end with nothing pending, including the ones in which no movie plays.
    EXPECT_EQ(ReadU8(kPending), 0);
  }
}

TEST_F(MovieRequestsTest, PlayNowStoresTheOptionsAndPassesThemOn) {
  PlantTable({"a"}, 1, 1);
  PlantString(kName, "opening");
  // The third argument, 9, lands in the extra byte and does not reach the player. The last is the
  // volume, handed on unchanged.
  movie::kPlayMovieNow(kName, 1, 9, 1, 0x4000);
  // "opening" is not in the table and the selection still reads 0: play-now hands over the name
  // address itself.
  EXPECT_EQ(played_, (std::vector<Played>{{kName, 1, 0x4000, 1, 0}}));
  EXPECT_EQ(ReadU8(kSkippable), 1);
  EXPECT_EQ(ReadU8(kExtra), 9);
  // A volume of -1 also goes through as it is; it is not replaced by the default volume word at
  // this point.
  movie::kPlayMovieNow(kName, 0, 0, 0, -1);
  EXPECT_EQ(played_.back(), (Played{kName, 0, -1, 0, 0}));
}

// A name of 254 characters takes 255 bytes with its terminator. One of 255 would fill the 256-byte
// field exactly, yet it is already refused, and a refused name leaves the old text whole instead
// of a cut-off copy.
TEST_F(MovieRequestsTest, OnlyNamesUnder255CharactersAreKept) {
  struct Case {
    uint32_t length;
    bool kept;
  };
  for (const Case c : {Case{254, true}, Case{255, false}, Case{600, false}}) {
    SCOPED_TRACE(c.length);
    const std::string name(c.length, 'k');
    // The long name is entry 1 and the selection is planted as 0, so reading 1 later proves a
    // match on the full text, even when that text was too long to keep.
    PlantTable({"other", name}, 2, 2);
    PlantString(kRequestedName, "before");
    PlantU8(kSelected, 0);
    PlantU8(kPending, 1);
    Queue(name);
    // The limit of 300 is larger than the field, so text running past its 256 bytes would show up
    // as a mismatch.
    EXPECT_EQ(ReadString(kRequestedName, 300), c.kept ? name : std::string("before"));
    EXPECT_EQ(ReadU8(kSelected), 1);  // selected by the name all the same
    EXPECT_EQ(ReadU8(kPending), 0);
  }
}

TEST_F(MovieRequestsTest, TheVolumeIsKeptAsLevelTimes206) {
  // Level 127 is stored as 26162, and reading the volume back must return 127, so the getter has
  // to undo the factor exactly.
  for (const uint32_t level : {0u, 1u, 10u, 127u}) {
    SCOPED_TRACE(level);
    movie::kSetMovieVolume(level);
    EXPECT_EQ(ReadU32(kDefaultVolume), level * 206);
    EXPECT_EQ(movie::GetMovieVolume(), level);
  }
}

TEST_F(MovieRequestsTest, TheTableKeepsOwnedCopiesAndAFullTableRaisesError4) {
  // Both doubles write to one list, so the order of clearing and raising is checked too. 0xC1EA
  // merely marks the records of the clear call.
  std::vector<std::vector<uint32_t>> errors;
  RegisterDouble<void(uint32_t)>(kClearError, [&](uint32_t context) {
    errors.push_back({0xC1EA, context});
  });
  RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                      uint32_t)>(
      kRaiseError, [&](uint16_t threshold, uint8_t module, uint32_t context, uint16_t code,
                       uint32_t, uint32_t, uint32_t, uint32_t) {
        errors.push_back({threshold, module, context, code});
      });
  movie::InitMovieTable(2);
  EXPECT_EQ(ReadU32(kRequest), 0u);
  EXPECT_EQ(ReadU32(kRequest + 4), 2u);
  EXPECT_EQ(ReadU32(kRequest + 12), kHeap);
  // Two entries of 8 bytes, in one block.
  EXPECT_EQ(allocations_, std::vector<uint32_t>{16});
  PlantString(kTexts, "Key");
  PlantString(kTexts + 0x40, "file.bik");
  movie::AddMovieTableEntry(kTexts, kTexts + 0x40);
  // The same key is accepted twice and gets its own copies: "Key" takes 4 bytes and "file.bik" 9
  // with their terminators, hence 4, 9, 4, 9 after the 16 of the table.
  movie::AddMovieTableEntry(kTexts, kTexts + 0x40);
  EXPECT_EQ(ReadU32(kRequest), 2u);
  EXPECT_EQ(allocations_, (std::vector<uint32_t>{16, 4, 9, 4, 9}));
  // Overwriting the source text shows that the entry points to a copy and not to the caller's
  // buffer.
  PlantString(kTexts, "changed");
  // The table is the first block handed out, so the word at kHeap is entry 0's key pointer and the
  // next word its file name pointer.
  EXPECT_EQ(ReadString(ReadU32(kHeap)), "Key");
  EXPECT_EQ(ReadString(ReadU32(kHeap + 4)), "file.bik");
  EXPECT_TRUE(errors.empty());
  movie::AddMovieTableEntry(kTexts, kTexts + 0x40);  // full
  EXPECT_EQ(ReadU32(kRequest), 2u);
  // A full table leaves the count at 2, clears the error for context 0 and then raises code 4 with
  // threshold 6 and module 255. The earlier adds made no error calls.
  EXPECT_EQ(errors, (std::vector<std::vector<uint32_t>>{{0xC1EA, 0}, {6, 255, 0, 4}}));
}

TEST_F(MovieRequestsTest, IdNamesAtAndPastTheCapacity) {
  movie::InitMovieIdNames(4);
  EXPECT_EQ(movie::GetMovieIdNameCapacity(), 4u);
  EXPECT_EQ(ReadU32(kRequest + 16), kHeap);
  PlantString(kTexts, "first");
  PlantString(kTexts + 0x40, "second");
  // Id 3 is the last one that a capacity of 4 allows.
  movie::SetMovieIdName(3, kTexts);
  movie::SetMovieIdName(3, kTexts + 0x40);  // already named: kept
  movie::SetMovieIdName(4, kTexts);         // at the capacity: nothing
  movie::SetMovieIdName(255, kTexts);
  ASSERT_NE(movie::GetMovieIdName(3), 0u);
  EXPECT_EQ(ReadString(movie::GetMovieIdName(3)), "first");
  // An id without a name and an id past the capacity both give 0, so a caller cannot tell them
  // apart by the result.
  EXPECT_EQ(movie::GetMovieIdName(0), 0u);
  EXPECT_EQ(movie::GetMovieIdName(4), 0u);
  EXPECT_EQ(movie::GetMovieIdName(255), 0u);
}

TEST_F(MovieRequestsTest, SizesThatWrap32BitsLeaveAnEmptyTable) {
  struct Case {
    const char* what;
    // True runs the movie table case, false the id-name one. They use different fields of the
    // request block.
    bool table;
    uint32_t capacity;
    uint32_t bytes;  // allocated, 0 for none
  };
  // 0x20000001 entries of 8 bytes come to 0x100000008, which is 8 in 32 bits: a block for one
  // entry behind a huge capacity. The largest count that fits, 0x1FFFFFFF, asks for 0xFFFFFFF8
  // bytes. Id names have 4-byte cells, so their limit is 0x3FFFFFFF.
  const Case cases[] = {
      {"table x 8 wraps", true, 0x20000001, 0},
      {"table x 8 wraps to 0", true, 0x20000000, 0},
      {"table x 8 fits", true, 0x1FFFFFFF, 0xFFFFFFF8},
      {"id names x 4 wraps", false, 0x40000001, 0},
      {"id names x 4 fits", false, 0x3FFFFFFF, 0xFFFFFFFC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    allocations_.clear();
    next_block_ = 0;  // an allocator with no room gives nothing
    tavo::test::LogCapture log;
    if (c.table) {
      movie::InitMovieTable(c.capacity);
      // Capacity and pointer must be 0 both when the size wraps and when the allocator returns 0.
      // A capacity kept beside a null pointer would let later calls index from address 0.
      EXPECT_EQ(ReadU32(kRequest + 4), 0u);
      EXPECT_EQ(ReadU32(kRequest + 12), 0u);
    } else {
      movie::InitMovieIdNames(c.capacity);
      EXPECT_EQ(ReadU32(kRequest + 8), 0u);
      EXPECT_EQ(ReadU32(kRequest + 16), 0u);
    }
    EXPECT_EQ(allocations_,
              c.bytes != 0 ? std::vector<uint32_t>{c.bytes} : std::vector<uint32_t>{});
    // The message belongs to sizes that wrap; a size that fits but gets no block is not reported
    // with it.
    EXPECT_EQ(log.Contains("do not fit 32 bits"), c.bytes == 0);
  }
  movie::AddMovieTableEntry(kTexts, kTexts);  // an empty table is full, never written
  EXPECT_EQ(ReadU32(kRequest), 0u);
}

TEST_F(MovieRequestsTest, AHostileRequestBlockSelectsAndPlaysOnlyWhatIsThere) {
  Commit(kEdge, kEdgeSize);
  // The edge cases mean something only if the byte after the region is not held, so the test stops
  // here otherwise.
  ASSERT_FALSE(vdk::guest::HoldsBytes(kEdge + kEdgeSize, 1));
  struct Case {
    const char* what;
    uint32_t count;
    uint32_t capacity;
    uint32_t entries;
    uint32_t key_of_1;  // the key text of entry 1 (0: as planted)
    uint32_t file_of_1;
    uint8_t before;
    uint8_t selected;  // after queueing "b"
    bool plays;        // when scheduled and the level ends
  };
  const uint32_t edge_text = kEdge + kEdgeSize - 1;  // "b" with no terminator before the edge
  // With count 100 and capacity 1 the walk sees just "a", so "b" is not found and entry 0 plays.
  // Entries at 0xFFFFFFF8 leave room for entry 0 alone before the address wraps. Selection 2 is
  // within count 3 but not within capacity 2, so it plays nothing.
  const Case cases[] = {
      {"a sound table", 3, 3, kEntries, 0, 0, 0, 1, true},
      {"count past the capacity: walks the capacity", 100, 1, kEntries, 0, 0, 0, 0, true},
      {"entries outside guest memory", 3, 3, kUncommitted, 0, 0, 0, 0, false},
      {"entries wrapping the address space", 3, 3, 0xFFFFFFF8, 0, 0, 0, 0, false},
      {"a key outside guest memory is passed over", 3, 3, kEntries, kUncommitted, 0, 0, 0, true},
      {"an unterminated key at the edge", 3, 3, kEntries, edge_text, 0, 0, 0, true},
      {"a selection past the table plays nothing", 3, 3, kEntries, kUncommitted, 0, 7, 7, false},
      {"a selection past the capacity plays nothing", 3, 2, kEntries, kUncommitted, 0, 2, 2, false},
      {"a file name outside guest memory plays nothing", 3, 3, kEntries, 0, kUncommitted, 0, 1,
       false},
      {"an unterminated file name plays nothing", 3, 3, kEntries, 0, edge_text, 0, 1, false},
      {"count and capacity at their most", 0xFFFFFFFF, 0xFFFFFFFF, kEntries, 0, 0, 0, 1, true},
  };
  PlantU8(edge_text, 'b');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantTable({"a", "b", "c"}, c.count, c.capacity);
    // Must follow PlantTable, which sets the entries pointer to kEntries and restores the cells of
    // entry 1 that the previous case may have changed.
    PlantU32(kRequest + 12, c.entries);
    if (c.key_of_1 != 0) PlantU32(kEntries + 8, c.key_of_1);
    if (c.file_of_1 != 0) PlantU32(kEntries + 12, c.file_of_1);
    PlantU8(kSelected, c.before);
    played_.clear();
    Queue("b");
    EXPECT_EQ(ReadU8(kSelected), c.selected);
    movie::kStartQueuedMovie();
    movie::kMovieLevelChange();
    EXPECT_EQ(played_.size(), c.plays ? 1u : 0u);
    // The schedule is used up even when nothing could be played, so the next level end does not
    // try again.
    EXPECT_EQ(ReadU8(kPending), 0);
    // Playing at once applies the same checks to the selection as the level end does: a second
    // call to the player, or still none.
    movie::kRunMoviePlayerAtOnce();
    EXPECT_EQ(played_.size(), c.plays ? 2u : 0u);
  }
}

TEST_F(MovieRequestsTest, TheOptionForwarderPassesBothValues) {
  // The 9 reads back as 4 beside a level count of 5: levels start at 0, so the highest is one
  // below the count.
  movie::kConfigureMoviePlayer(32, 9);
  EXPECT_EQ(ReadU8(0x82B3C320), 32);   // first setting
  EXPECT_EQ(ReadU8(0x82B3C322), 4);    // level, capped
  EXPECT_EQ(ReadU32(0x82B3C328), 5u);  // level count
}

}  // namespace

namespace {

TEST_F(MovieRequestsTest, AHostileIdNameTableIsNeitherReadNorWrittenOutsideGuestMemory) {
  Commit(kEdge, kEdgeSize);
  // This is 0x4000FFFC, so id 1's cell would start at 0x40010000, outside the region, although the
  // planted capacity of 4 still admits it. The capacity check alone is therefore not enough.
  const uint32_t last_cell = kEdge + kEdgeSize - 4;  // id 0's cell ends at the edge
  struct Case {
    const char* what;
    uint32_t capacity;
    uint32_t names;
    bool readable;  // id 0's cell lies in guest memory
  };
  const Case cases[] = {
      {"a table in guest memory", 4, kEntries, true},
      {"the last cell at the edge", 4, last_cell, true},
      {"names outside guest memory", 4, kUncommitted, false},
      {"names wrapping the address space", 4, 0xFFFFFFFE, false},
      {"a null table", 4, 0, false},
  };
  PlantString(kTexts, "first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kRequest + 8, c.capacity);
    PlantU32(kRequest + 16, c.names);
    // The cell has to be 0 first, because an id that already has a name keeps it and the call
    // below would store nothing.
    if (c.readable) PlantU32(c.names, 0);
    movie::SetMovieIdName(0, kTexts);
    const uint32_t stored = movie::GetMovieIdName(0);
    if (c.readable) {
      ASSERT_NE(stored, 0u);
      // The getter returns the pointer held in the cell, so both must agree.
      EXPECT_EQ(ReadU32(c.names), stored);
      EXPECT_EQ(ReadString(stored), "first");
    } else {
      EXPECT_EQ(stored, 0u);
    }
    // Ids 1 to 3 past the edge of the region: nothing held, nothing stored.
    if (c.names == last_cell) {
      movie::SetMovieIdName(1, kTexts);
      EXPECT_EQ(movie::GetMovieIdName(1), 0u);
    }
  }
}

TEST_F(MovieRequestsTest, AQueuedNameOutsideGuestMemoryKeepsTheSelection) {
  Commit(kEdge, kEdgeSize);
  // The bytes at 0x4000FFFE and 0x4000FFFF both hold 'b'. Taking the end of memory for a
  // terminator would read "bb" and wrongly select entry 1 of the table below.
  const uint32_t edge_text = kEdge + kEdgeSize - 2;  // "b" and no terminator before the edge
  PlantU8(edge_text, 'b');
  PlantU8(edge_text + 1, 'b');
  const uint32_t names[] = {kUncommitted, edge_text, 0};
  for (const uint32_t name : names) {
    SCOPED_TRACE(name);
    PlantTable({"a", "bb", "c"}, 3, 3);
    PlantString(kRequestedName, "before");
    // Starting from 2 tells an untouched selection from a reset to 0 and from a false match on
    // entry 1.
    PlantU8(kSelected, 2);
    PlantU8(kPending, 1);
    movie::kQueueMovie(name, 0, 5);
    EXPECT_EQ(ReadU8(kSelected), 2);
    EXPECT_EQ(ReadU8(kSkippable), 0);
    // The options are stored even though the name cannot be read; just the selection and the kept
    // name stay as they were.
    EXPECT_EQ(ReadU8(kExtra), 5);
    EXPECT_EQ(ReadU8(kPending), 0) << "the request still cancels the scheduled one";
    EXPECT_EQ(ReadString(kRequestedName), "before");
  }
}

}  // namespace
