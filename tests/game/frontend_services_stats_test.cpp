// The statistics manager's rows and reads on planted results and a console double: row accessors
// past the rows, a refused synchronous own-row read, a refused enumerator resuming around the
// user, and a page read whose task the console refuses while it is made.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/completions.h>

#include "frontend/services/services_api.h"
#include "support/guest_test.h"

namespace svc = tavo::frontend::services;

namespace {

// The manager's words the tests plant and read.
constexpr uint32_t kOwnResultsReady = 4;
// Nonzero while a read is under way. Tests plant it to enter the middle of a request, and expect 0
// once the reader can take another.
constexpr uint32_t kBusy = 8;
// Guest address of the results buffer, 0 when the manager holds none.
constexpr uint32_t kResults = 172;
// Set while a request for the rows around the user still needs the user's own rank; the page
// itself is read afterwards.
constexpr uint32_t kAroundUserPending = 176;
// Number of leading stored rows the accessors step over: with 1 here, row 0 is the second stored
// row.
constexpr uint32_t kSkippedRows = 192;
constexpr uint32_t kParkedFlag = 200;  // then the parked start, tag and rows
// A vector of 4-byte entry addresses; it is empty when first equals last.
constexpr uint32_t kWriteQueue = 160;  // first, last, end of storage
// Byte size of the results buffer, the limit that a row count in the header cannot exceed.
constexpr uint32_t kResultsSize = 224;
// Handle of the page's enumeration, 0 when none is open.
constexpr uint32_t kPageEnumeration = 228;
constexpr uint32_t kManagerSize = 232;

// Results of one view: header +0, view +8, rows from +24 (48 bytes each), then one score column
// (24 bytes) per row.
constexpr uint32_t kRowsAt = 24;
// Within a row: online id at +0, rank at +8, a 64-bit value at +16, the gamertag at +24, the
// column count at +40 and the address of the columns at +44.
constexpr uint32_t kRowSize = 48;
constexpr uint32_t kColumnSize = 24;

// The sign-in block: the active user at +320, the online ids at +352 (the default, then 0..3).
constexpr uint32_t kActiveUser = 0x82B62000 + 320;
// The id of user n is at 8 * (n + 1) from here; the entry of user 2 is at +24.
constexpr uint32_t kXuidTable = 0x82B62000 + 352;

// Answer to a request that passes no results buffer: the size is filled in and the reader has to
// ask again with memory of that size.
constexpr uint32_t kInsufficientBuffer = 122;
constexpr uint32_t kRefused = 0x80004005;

// What a test states about a row; PlantResults works out the rest. A rank of 0 means the user is
// unranked.
struct PlantedRow {
  uint64_t xuid;
  uint32_t rank;
  int64_t score;
  const char* gamertag;
};

// Works on a manager in guest memory whose words are planted and read by offset, so a test can
// start in the middle of a request without playing through what leads there. The console doubles
// record what is asked and decide the answer. Tests that go through the front end's own calls use
// the manager of the platform services and not manager_.
class StatsManagerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    // The online services the front end's reads reach are built without achievements.
    if (const auto services = svc::GetPlatformServices(); services.address() != 0)
      services->achievement_capacity = 0;
    manager_ = vdk::crt::OperatorNew(kManagerSize);
    ASSERT_NE(manager_, 0u);
    svc::ConstructStatsManager(Manager());
  }
  void TearDown() override {
    // The doubles in the tests mostly capture locals of the test body by reference. Those are gone
    // by now, so both consoles are emptied before anything else is torn down.
    svc::SetStatsConsole({});
    svc::SetTaskConsole({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  vdk::GuestPtr<svc::StatsManager> Manager() const {
    return vdk::GuestPtr<svc::StatsManager>(manager_);
  }

  // Plants one view whose header claims `claimed_rows` rows, holding the given ones, and hands
  // the buffer to the manager.
  uint32_t PlantResults(const std::vector<PlantedRow>& rows, uint32_t claimed_rows) {
    const uint32_t count = static_cast<uint32_t>(rows.size());
    // The rows stand together and their columns follow. Two rows put the columns at 24 + 2 * 48 =
    // 120 and make the buffer 120 + 2 * 24 = 168 bytes.
    const uint32_t columns_at = kRowsAt + count * kRowSize;
    const uint32_t size = columns_at + count * kColumnSize;
    // Comes from the guest heap because the manager takes it over; ClearStatsResults releases it.
    const uint32_t results = vdk::crt::OperatorNewArray(size);
    EXPECT_NE(results, 0u);
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(results + i, 0);
    PlantU32(results + 0, 1);
    // The header refers to its view by address, and the view to its rows at +20 likewise, so the
    // buffer cannot be moved once filled.
    PlantU32(results + 4, results + 8);
    PlantU32(results + 8, 0x11);
    PlantU32(results + 12, 1000);
    // Taken from the test and not from count, so a header can claim more rows than the buffer
    // holds.
    PlantU32(results + 16, claimed_rows);
    PlantU32(results + 20, results + kRowsAt);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t row = results + kRowsAt + i * kRowSize;
      const uint32_t column = results + columns_at + i * kColumnSize;
      PlantU64(row + 0, rows[i].xuid);
      PlantU32(row + 8, rows[i].rank);
      // Three times the score, so an accessor that took this word for the column's value would be
      // noticed: 700 is stored here as 2100.
      PlantU64(row + 16, static_cast<uint64_t>(rows[i].score) * 3);
      PlantString(row + 24, rows[i].gamertag);
      PlantU32(row + 40, 1);
      // Every row has its own column record. Sorting rows must carry this address along or the
      // scores end up with the wrong users.
      PlantU32(row + 44, column);
      PlantU16(column + 0, 1);
      PlantU8(column + 8, 2);
      PlantU64(column + 16, static_cast<uint64_t>(rows[i].score));
    }
    PlantU32(manager_ + kResults, results);
    // The size is handed over with the address, because the accessors measure the claimed rows
    // against it.
    PlantU32(manager_ + kResultsSize, size);
    return results;
  }

  // A console whose statistics enumerator only counts the requests made of it.
  void CountEnumerators() {
    // Writes neither a size nor a handle, which is enough for the tests that expect no enumerator
    // to be asked for. The count is a member, so the callback does not depend on a test's locals.
    svc::StatsConsole console;
    console.create_stats_enumerator = [this](uint32_t, uint32_t, uint64_t, uint32_t, uint32_t,
                                             uint32_t, vdk::GuestPtr<vdk::be_u32>,
                                             vdk::GuestPtr<vdk::be_u32>) {
      ++enumerators_;
      return 0u;
    };
    svc::SetStatsConsole(console);
  }

  uint32_t manager_ = 0;
  uint32_t enumerators_ = 0;
};

TEST_F(StatsManagerTest, RowAccessorsGiveNothingPastTheRows) {
  const uint32_t results = PlantResults(
      {{0x9000000000000001ull, 4, 700, "first"}, {0x9000000000000002ull, 9, -5, "second"}}, 2);
  EXPECT_EQ(svc::GetStatsRowCount(Manager()), 2u);
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 1), 9u);
  EXPECT_EQ(svc::GetStatsRowScore(Manager(), 1), -5);
  EXPECT_EQ(svc::GetStatsRowXuid(Manager(), 0), 0x9000000000000001ull);
  // Gives a guest address inside the results, not a copy: 24 + 48 + 24 = 96 bytes into the buffer
  // for row 1.
  EXPECT_EQ(svc::GetStatsRowGamertag(Manager(), 1), results + kRowsAt + kRowSize + 24);
  // Starts right at the end and goes on to indexes whose product with 48 no longer fits in 32
  // bits, so the index itself has to be checked, not the address computed from it.
  for (const uint32_t row : {2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(svc::GetStatsRowRank(Manager(), row), 0u);
    EXPECT_EQ(svc::GetStatsRowScore(Manager(), row), 0);
    EXPECT_EQ(svc::GetStatsRowXuid(Manager(), row), 0u);
    EXPECT_EQ(svc::GetStatsRowGamertag(Manager(), row), 0u);
  }
  // One skipped row: the page's last row is the stored second one, and the row after it is gone.
  PlantU32(manager_ + kSkippedRows, 1);
  EXPECT_EQ(svc::GetStatsRowCount(Manager()), 1u);
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 0), 9u);
  EXPECT_EQ(svc::GetStatsRowGamertag(Manager(), 1), 0u);
  EXPECT_EQ(svc::GetStatsRowXuid(Manager(), 1), 0u);
}

TEST_F(StatsManagerTest, RowsTheHeaderClaimsBeyondTheBufferAreNotRead) {
  // One row makes a buffer of 24 + 48 + 24 = 96 bytes. Row 1 would start at 72 and run to 120,
  // past the end, although the header claims 50 rows.
  PlantResults({{0x9000000000000001ull, 1, 10, "only"}}, 50);
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 0), 1u);
  for (const uint32_t row : {1u, 2u, 49u}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(svc::GetStatsRowRank(Manager(), row), 0u);
    EXPECT_EQ(svc::GetStatsRowScore(Manager(), row), 0);
    EXPECT_EQ(svc::GetStatsRowGamertag(Manager(), row), 0u);
  }
}

TEST_F(StatsManagerTest, SynchronousOwnReadReportsTheConsoleAnswer) {
  // The console's answer to the actual read, what ReadOwnStats returns for it, and the ready word
  // left behind.
  struct Case {
    uint32_t read_answer;
    bool result;
    uint32_t ready;
  };
  for (const Case c : {Case{0, true, 1}, Case{kRefused, false, 0}, Case{87, false, 0}}) {
    SCOPED_TRACE(c.read_answer);
    // Constructs again over the same memory, so the ready word of one case cannot pass for the
    // result of the next.
    svc::ConstructStatsManager(Manager());
    std::vector<uint32_t> sizes;
    svc::StatsConsole console;
    // Plays both halves of the read. The block has the number of users at +4, the address of the
    // size cell at +20 and the results buffer at +24; a zero buffer marks the first half, which
    // asks for the size.
    console.start_io_request = [&](uint32_t service, uint32_t message,
                                   vdk::GuestPtr<vdk::files::XOverlapped> overlapped,
                                   uint32_t block, uint32_t) {
      EXPECT_EQ(service, 0xFBu);
      EXPECT_EQ(message, 0x000B0021u);
      EXPECT_EQ(overlapped.address(), 0u);
      EXPECT_EQ(ReadU32(block + 4), 1u);
      const uint32_t size_cell = ReadU32(block + 20);
      if (ReadU32(block + 24) == 0) {
        PlantU32(size_cell, 96);
        return kInsufficientBuffer;
      }
      // Reached once a buffer is supplied. The cell must still say 96, the size announced in the
      // first half.
      sizes.push_back(ReadU32(size_cell));
      return c.read_answer;
    };
    svc::SetStatsConsole(console);
    EXPECT_EQ(svc::ReadOwnStats(Manager(), true), c.result);
    EXPECT_EQ(ReadU32(manager_ + kOwnResultsReady), c.ready);
    // One element means one real read per call: a refusal is reported and not tried again.
    EXPECT_EQ(sizes, std::vector<uint32_t>{96});
    // Releases the buffer before the next pass constructs the manager over the words that refer to
    // it.
    svc::ClearStatsResults(Manager());
  }
}

TEST_F(StatsManagerTest, RefusedEnumeratorAroundTheUserEndsTheRequest) {
  struct Case {
    uint32_t own_rank;
    uint32_t rows_above;
    uint32_t start;
  };
  // The page starts rows_above ranks before the user's own: 20 - 3 = 17. For rank 2 with 5 rows
  // above the difference is negative, and the start is held at 1, the first rank.
  for (const Case c : {Case{20, 3, 17}, Case{2, 5, 1}}) {
    SCOPED_TRACE(c.own_rank);
    svc::ConstructStatsManager(Manager());
    // The single own row is what the first step of an around-user request leaves; with both flags
    // set below, ReadLeaderboardPage takes up the second step.
    PlantResults({{0x9000000000000001ull, c.own_rank, 10, "me"}}, 1);
    PlantU32(manager_ + kBusy, 1);
    PlantU32(manager_ + kAroundUserPending, 1);
    std::vector<uint32_t> starts;
    svc::StatsConsole console;
    console.create_stats_enumerator = [&](uint32_t, uint32_t rank_start, uint64_t pivot,
                                          uint32_t rows, uint32_t, uint32_t,
                                          vdk::GuestPtr<vdk::be_u32>, vdk::GuestPtr<vdk::be_u32>) {
      starts.push_back(rank_start);
      // Once the rank is known the page is asked for by its start, so no pivot user is passed.
      EXPECT_EQ(pivot, 0u);
      EXPECT_EQ(rows, 10u);
      return kRefused;
    };
    svc::SetStatsConsole(console);
    EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 0, 0x77, 0, 10, c.rows_above));
    EXPECT_EQ(starts, std::vector<uint32_t>{c.start});
    // A refusal has to clear both flags; a busy word left set would turn away the requests that
    // follow.
    EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
    EXPECT_EQ(ReadU32(manager_ + kAroundUserPending), 0u);
    svc::ClearStatsResults(Manager());
  }
}

TEST_F(StatsManagerTest, PageReadWhoseTaskIsRefusedWhileMadeLeavesTheReaderIdle) {
  const vdk::GuestPtr<svc::PlatformServices> services = svc::GetPlatformServices();
  ASSERT_NE(services.address(), 0u);
  const uint32_t tasks = vdk::crt::OperatorNew(8);
  ASSERT_NE(tasks, 0u);
  svc::ConstructTaskManager(vdk::GuestPtr<svc::TaskManager>(tasks));
  // The page read finds its task manager through the platform services, so the test's own is hung
  // in there and taken out again at the end.
  services->task_manager = tasks;
  uint32_t enumerators = 0;
  svc::StatsConsole console;
  // The enumerator is granted, with a size and a made-up handle, so that the refusal comes one
  // step later, from the task.
  console.create_stats_enumerator = [&](uint32_t, uint32_t rank_start, uint64_t, uint32_t, uint32_t,
                                        uint32_t, vdk::GuestPtr<vdk::be_u32> size,
                                        vdk::GuestPtr<vdk::be_u32> handle) {
    ++enumerators;
    EXPECT_EQ(rank_start, 5u);
    *size = 64;
    *handle = 0x00DEAD01;
    return 0u;
  };
  svc::SetStatsConsole(console);
  // The console refuses the enumeration at once, while the task is made.
  svc::TaskConsole task_console;
  // The handle and size from the enumerator must arrive here unchanged.
  task_console.enumerate = [](uint32_t handle, uint32_t, uint32_t, uint32_t size, uint32_t,
                              vdk::GuestPtr<vdk::files::XOverlapped>) {
    EXPECT_EQ(handle, 0x00DEAD01u);
    EXPECT_EQ(size, 64u);
    return 87u;
  };
  svc::SetTaskConsole(task_console);
  // The refusal arrives before the call returns, so the busy word has to be cleared within that
  // same call.
  EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 5, 0, 0, 10, 0));
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  EXPECT_EQ(ReadU32(manager_ + kAroundUserPending), 0u);
  // Not busy: the next request is made, not refused.
  EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 5, 0, 0, 10, 0));
  // A second enumerator request shows that the repeated call got as far as the console; a reader
  // still busy would also return false.
  EXPECT_EQ(enumerators, 2u);
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  svc::ClearStatsResults(Manager());
  svc::DestroyTaskManager(vdk::GuestPtr<svc::TaskManager>(tasks));
  // The services outlive the destroyed task manager in this test and must not keep its address.
  services->task_manager = 0;
}

TEST_F(StatsManagerTest, FriendsRowsAreOrderedByRankWithTheUnrankedOnesSkipped) {
  // Ranks 0, 5, 2, 0 sort to 0, 0, 2, 5. The two unranked rows come first and are then skipped,
  // leaving rank 2 (0x13) as row 0 and rank 5 (0x12) as row 1.
  PlantResults({{0x11, 0, 1, "a"}, {0x12, 5, 2, "b"}, {0x13, 2, 3, "c"}, {0x14, 0, 4, "d"}}, 4);
  PlantU32(manager_ + kBusy, 1);
  // Called directly in place of the task manager, with a null task: the result depends on the
  // planted rows alone.
  svc::OnFriendsReadDone(Manager(), vdk::GuestPtr<svc::PlatformTask>(0));
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  EXPECT_EQ(ReadU32(manager_ + kSkippedRows), 2u);
  EXPECT_EQ(svc::GetStatsRowCount(Manager()), 2u);
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 0), 2u);
  EXPECT_EQ(svc::GetStatsRowXuid(Manager(), 0), 0x13u);
  EXPECT_EQ(svc::GetStatsRowScore(Manager(), 0), 3);  // its columns moved with it
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 1), 5u);
  EXPECT_EQ(svc::GetStatsRowXuid(Manager(), 1), 0x12u);
  // Row 2 is stored row 4 after the two skipped ones, just past the four that exist.
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 2), 0u);
  svc::ClearStatsResults(Manager());
}

TEST_F(StatsManagerTest, TheRowCountIsOneViewsRowsThatTheBufferHolds) {
  const uint32_t results = PlantResults({{0x11, 1, 1, "a"}, {0x12, 2, 2, "b"}}, 2);
  // The count is 0 for a busy reader or for any number of views but one; otherwise it is the
  // smaller of the claimed rows and the three that fit.
  struct Case {
    uint32_t views, claimed_rows, busy, count;
  };
  // From the rows at +24 to the end of the 168-byte buffer: 144 bytes, room for 3 rows.
  const Case cases[] = {{1, 2, 0, 2}, {2, 2, 0, 0},  {1, 2, 1, 0},
                        {1, 1, 0, 1}, {1, 50, 0, 3}, {1, 0xFFFFFFFF, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claimed_rows);
    PlantU32(results + 0, c.views);
    PlantU32(results + 16, c.claimed_rows);
    PlantU32(manager_ + kBusy, c.busy);
    EXPECT_EQ(svc::GetStatsRowCount(Manager()), c.count);
  }
  // The last case already leaves this at 0; writing it again keeps the release independent of the
  // order of the table.
  PlantU32(manager_ + kBusy, 0);
  svc::ClearStatsResults(Manager());
}

// The rank alone is let through because the page's start is worked out from it. The other
// accessors hold back, since the buffer has the user's own row and not yet a page.
TEST_F(StatsManagerTest, WhileAroundTheUserIsPendingOnlyTheRankIsAnswered) {
  PlantResults({{0x21, 7, 9, "me"}}, 1);
  PlantU32(manager_ + kBusy, 1);
  PlantU32(manager_ + kAroundUserPending, 1);
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 0), 7u);
  EXPECT_EQ(svc::GetStatsRowGamertag(Manager(), 0), 0u);
  EXPECT_EQ(svc::GetStatsRowScore(Manager(), 0), 0);
  EXPECT_EQ(svc::GetStatsRowCount(Manager()), 0u);
  PlantU32(manager_ + kAroundUserPending, 0);
  // With the pending flag gone but the reader still busy, the exception ends and the rank is
  // withheld too.
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 0), 0u);
  PlantU32(manager_ + kBusy, 0);
  svc::ClearStatsResults(Manager());
}

TEST_F(StatsManagerTest, AroundTheUserForAnUnrankedUserReadsNoPage) {
  PlantResults({{0x21, 0, 9, "me"}}, 1);
  PlantU32(manager_ + kBusy, 1);
  PlantU32(manager_ + kAroundUserPending, 1);
  CountEnumerators();
  // Rank 0 leaves no place on the board to centre on, so the request counts as done: it returns
  // true, releases the own row and clears both flags without asking the console.
  EXPECT_TRUE(svc::ReadLeaderboardPage(Manager(), 0, 0x77, 0, 10, 3));
  EXPECT_EQ(enumerators_, 0u);
  EXPECT_EQ(ReadU32(manager_ + kResults), 0u);
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  EXPECT_EQ(ReadU32(manager_ + kAroundUserPending), 0u);
}

// A nonzero start tells a page request from the second step of the around-user one, which passes
// 0. It is stored for later, not run.
TEST_F(StatsManagerTest, APageFromARankWhileAroundTheUserIsPendingIsParked) {
  PlantU32(manager_ + kBusy, 1);
  PlantU32(manager_ + kAroundUserPending, 1);
  CountEnumerators();
  // False here means that no read was started; the request itself is kept in the parked words.
  EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 7, 0x55, 0, 20, 4));
  EXPECT_EQ(enumerators_, 0u);
  EXPECT_EQ(ReadU32(manager_ + kParkedFlag), 1u);
  EXPECT_EQ(ReadU32(manager_ + kParkedFlag + 4), 7u);
  EXPECT_EQ(ReadU32(manager_ + kParkedFlag + 8), 0x55u);
  EXPECT_EQ(ReadU32(manager_ + kParkedFlag + 12), 20u);
  // The request under way goes on undisturbed, so neither of its flags may change.
  EXPECT_EQ(ReadU32(manager_ + kBusy), 1u);
  EXPECT_EQ(ReadU32(manager_ + kAroundUserPending), 1u);
}

TEST_F(StatsManagerTest, TheOwnRowIsTheActiveUsersOrTheTablesDefaultEntry) {
  struct Case {
    uint32_t active_user;
    bool result;
    uint32_t ids;  // 0: no request
  };
  // User n is found at 8 * (n + 1), so 0 gives +8 and 2 gives +24. User 7 falls back to the
  // default entry at +0, while 0xFFFFFFFF, no active user, sends nothing.
  const Case cases[] = {{0xFFFFFFFF, false, 0},
                        {0, true, kXuidTable + 8},
                        {2, true, kXuidTable + 24},
                        {7, true, kXuidTable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active_user);
    svc::ConstructStatsManager(Manager());
    PlantU32(kActiveUser, c.active_user);
    std::vector<uint32_t> ids;
    svc::StatsConsole console;
    console.start_io_request = [&](uint32_t, uint32_t, vdk::GuestPtr<vdk::files::XOverlapped>,
                                   uint32_t block, uint32_t) {
      // The block carries the address of the id, not the id, so the table entry chosen can be
      // compared directly.
      ids.push_back(ReadU32(block + 8));
      if (ReadU32(block + 24) == 0) {
        PlantU32(ReadU32(block + 20), 96);
        return kInsufficientBuffer;
      }
      return 0u;
    };
    svc::SetStatsConsole(console);
    EXPECT_EQ(svc::ReadOwnStats(Manager(), true), c.result);
    // The address is expected twice, from the request for the size and from the read itself, which
    // must name the same user.
    const std::vector<uint32_t> expected =
        c.ids == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.ids, c.ids};
    EXPECT_EQ(ids, expected);
    svc::ClearStatsResults(Manager());
  }
}

TEST_F(StatsManagerTest, AFriendsReadWhoseTaskIsRefusedWhileMadeLeavesTheReaderIdle) {
  const vdk::GuestPtr<svc::PlatformServices> services = svc::GetPlatformServices();
  ASSERT_NE(services.address(), 0u);
  const uint32_t tasks = vdk::crt::OperatorNew(8);
  const uint32_t friends = vdk::crt::OperatorNew(16);
  ASSERT_NE(tasks, 0u);
  ASSERT_NE(friends, 0u);
  svc::ConstructTaskManager(vdk::GuestPtr<svc::TaskManager>(tasks));
  services->task_manager = tasks;
  // The list is made at 1000 and used at 5000, so its age is a fixed 4000 ms whatever the
  // machine's clock does.
  svc::SetPlatformTickOverride(true, 1000);
  svc::ConstructFriendList(vdk::GuestPtr<svc::FriendList>(friends));
  svc::SetPlatformTickOverride(true, 5000);
  services->friend_list = friends;
  svc::StatsConsole console;
  // Answers just the size request: the read proper goes through the task console further down, so
  // a results buffer does not arrive here.
  console.start_io_request = [&](uint32_t, uint32_t, vdk::GuestPtr<vdk::files::XOverlapped>,
                                 uint32_t block, uint32_t) {
    EXPECT_EQ(ReadU32(block + 4), 1u);  // nobody but the local user
    PlantU32(ReadU32(block + 20), 96);
    return kInsufficientBuffer;
  };
  svc::SetStatsConsole(console);
  // The console refuses the read at once, while the task is made.
  uint32_t reads = 0;
  svc::TaskConsole task_console;
  task_console.start_io_request = [&](uint32_t, uint32_t message,
                                      vdk::GuestPtr<vdk::files::XOverlapped>, uint32_t, uint32_t) {
    EXPECT_EQ(message, 0x000B0021u);
    ++reads;
    return 87u;
  };
  svc::SetTaskConsole(task_console);
  EXPECT_FALSE(svc::ReadFriendsStats(Manager(), 0, 0, 10));
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  // Not busy: the next request is made, not refused.
  EXPECT_FALSE(svc::ReadFriendsStats(Manager(), 0, 0, 10));
  // Each of the two calls reached the task console once, so the first refusal did not block the
  // second request.
  EXPECT_EQ(reads, 2u);
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  svc::ClearStatsResults(Manager());
  // Detached before it is deleted, so the services do not refer to a freed list.
  services->friend_list = 0;
  svc::DeleteFriendList(vdk::GuestPtr<svc::FriendList>(friends), 1);
  svc::SetPlatformTickOverride(false, 0);
  svc::DestroyTaskManager(vdk::GuestPtr<svc::TaskManager>(tasks));
  services->task_manager = 0;
}

TEST_F(StatsManagerTest, TheQueueKeepsOneWriteWithItsOwnCopyOfTheViews) {
  // Two properties {id, 4 pad, type byte, 7 pad, 64-bit value} of one view.
  const uint32_t properties = vdk::crt::OperatorNew(48);
  // A view record is 12 bytes: the view id, the number of properties and the address of the
  // properties.
  const uint32_t views = vdk::crt::OperatorNew(12);
  const uint32_t other = vdk::crt::OperatorNew(12);
  ASSERT_NE(properties, 0u);
  ASSERT_NE(views, 0u);
  ASSERT_NE(other, 0u);
  PlantU32(properties + 0, 0x20000003);
  PlantU8(properties + 8, 2);
  PlantU64(properties + 16, 41);
  PlantU32(properties + 24, 0x10000001);
  PlantU8(properties + 32, 1);
  PlantU64(properties + 40, 7);
  PlantU32(views + 0, 1);
  PlantU32(views + 4, 2);
  PlantU32(views + 8, properties);
  // A different view id with no properties, so it would be plain which write the queue kept.
  PlantU32(other + 0, 9);
  PlantU32(other + 4, 0);
  PlantU32(other + 8, 0);
  // No views, a negative count or no records: nothing is queued.
  svc::QueueStatsWrite(Manager(), 0, views);
  svc::QueueStatsWrite(Manager(), -1, views);
  svc::QueueStatsWrite(Manager(), 1, 0);
  // Equal ends mean an empty queue, whether or not it has storage yet.
  EXPECT_EQ(ReadU32(manager_ + kWriteQueue), ReadU32(manager_ + kWriteQueue + 4));
  svc::QueueStatsWrite(Manager(), 1, views);
  svc::QueueStatsWrite(Manager(), 1, other);  // dropped: one write at a time
  const uint32_t first = ReadU32(manager_ + kWriteQueue);
  ASSERT_NE(first, 0u);
  // The ends are one 4-byte address apart: a single entry, even after the second call.
  EXPECT_EQ(ReadU32(manager_ + kWriteQueue + 4), first + 4);
  // The entry {table, views, view count} holds copies, not the caller's records.
  const uint32_t entry = ReadU32(first);
  EXPECT_EQ(ReadU32(entry + 8), 1u);
  const uint32_t copy = ReadU32(entry + 4);
  ASSERT_NE(copy, 0u);
  // The copy reaches down to the property array as well, checked below, so the caller may free or
  // reuse its records while the write waits.
  EXPECT_NE(copy, views);
  EXPECT_EQ(ReadU32(copy + 0), 1u);
  EXPECT_EQ(ReadU32(copy + 4), 2u);
  const uint32_t copied = ReadU32(copy + 8);
  ASSERT_NE(copied, 0u);
  EXPECT_NE(copied, properties);
  EXPECT_EQ(ReadU32(copied + 0), 0x20000003u);
  EXPECT_EQ(ReadU8(copied + 8), 2u);
  EXPECT_EQ(ReadU64(copied + 16), 41u);
  EXPECT_EQ(ReadU32(copied + 24), 0x10000001u);
  EXPECT_EQ(ReadU8(copied + 32), 1u);
  EXPECT_EQ(ReadU64(copied + 40), 7u);
  // Written: the entry is deleted and the queue is empty again.
  svc::OnStatsWriteDone(Manager(), vdk::GuestPtr<svc::PlatformTask>(0));
  // The end moves back to the start and the storage stays where it was, ready for the next write.
  EXPECT_EQ(ReadU32(manager_ + kWriteQueue + 4), first);
  svc::DestroyStatsManager(Manager());
  // The caller's blocks are still its own to free, since the queue worked on copies.
  for (const uint32_t block : {properties, views, other})
    vdk::crt::OperatorDelete(block);
}

TEST_F(StatsManagerTest, AWriteTakesNoMoreViewsOrPropertiesThanTheConsoleDoes) {
  const uint32_t properties = vdk::crt::OperatorNew(24);
  const uint32_t views = vdk::crt::OperatorNew(12 * 65);
  ASSERT_NE(properties, 0u);
  ASSERT_NE(views, 0u);
  PlantU32(properties, 0x20000003);
  // All 65 views share one property record; what counts is their number, not their contents.
  for (uint32_t i = 0; i < 65; ++i) {
    PlantU32(views + 12 * i, 1);
    PlantU32(views + 12 * i + 4, 1);
    PlantU32(views + 12 * i + 8, properties);
  }
  // 65 views, or views that are not in guest memory: the write is dropped.
  svc::QueueStatsWrite(Manager(), 65, views);
  svc::QueueStatsWrite(Manager(), 2, 0x7FFF0000);
  EXPECT_EQ(ReadU32(manager_ + kWriteQueue), ReadU32(manager_ + kWriteQueue + 4));
  // A forged property count, and one naming memory that is not there: the view is written
  // without them.
  struct Case {
    // The count and address planted in the view, and the property count expected in the queued
    // copy.
    uint32_t count, properties, copied;
  };
  for (const Case c : {Case{1, properties, 1}, Case{65, properties, 0},
                       Case{1 << 20, properties, 0}, Case{1, 0x7FFF0000, 0}}) {
    SCOPED_TRACE(c.count);
    PlantU32(views + 4, c.count);
    PlantU32(views + 8, c.properties);
    // Passes a single view, so the first record, changed just above, is the one that matters; the
    // other 64 are ignored.
    svc::QueueStatsWrite(Manager(), 1, views);
    const uint32_t first = ReadU32(manager_ + kWriteQueue);
    ASSERT_EQ(ReadU32(manager_ + kWriteQueue + 4), first + 4);
    const uint32_t copy = ReadU32(ReadU32(first) + 4);
    EXPECT_EQ(ReadU32(copy + 4), c.copied);
    // Empties the queue for the next case; with an entry still waiting, the next write would be
    // dropped.
    svc::OnStatsWriteDone(Manager(), vdk::GuestPtr<svc::PlatformTask>(0));
  }
  svc::DestroyStatsManager(Manager());
  vdk::crt::OperatorDelete(properties);
  vdk::crt::OperatorDelete(views);
}

TEST_F(StatsManagerTest, TheFrontEndsReadsAskForTheShownColumnOfTheirView) {
  // The front end's calls take no manager and use the one of the platform services, so the words
  // are checked there and not in manager_.
  const vdk::GuestPtr<svc::StatsManager> online(svc::GetStatsManager());
  ASSERT_NE(online.address(), 0u);
  const uint32_t m = online.address();
  PlantU32(kActiveUser, 2);
  // Entry 3 of the table, the id of user 2, who was made active on the line above.
  PlantU64(kXuidTable + 24, 0x0009000000000AB2ull);
  struct Request {
    uint32_t start;
    uint64_t pivot;
    uint32_t rows;
  };
  std::vector<Request> requests;
  svc::StatsConsole console;
  console.create_stats_enumerator = [&](uint32_t, uint32_t rank_start, uint64_t pivot,
                                        uint32_t rows, uint32_t query_count, uint32_t query,
                                        vdk::GuestPtr<vdk::be_u32>, vdk::GuestPtr<vdk::be_u32>) {
    EXPECT_EQ(query_count, 1u);
    // The query lies inside the manager: view id at +24, column count at +28 and the 16-bit column
    // ids from +32.
    EXPECT_EQ(query, m + 24);
    requests.push_back({rank_start, pivot, rows});
    // Refusing ends the request at once, so the reader is idle again for the second call.
    return kRefused;
  };
  svc::SetStatsConsole(console);
  // Checks the view and query words and the one request recorded, then empties the list so the
  // next call starts from none. Both views use column id 4.
  const auto expect_request = [&](uint32_t view, uint32_t start, uint64_t pivot, uint32_t rows) {
    EXPECT_EQ(ReadU32(m + 16), view);
    EXPECT_EQ(ReadU32(m + 20), 1u);
    EXPECT_EQ(ReadU32(m + 24), view);
    EXPECT_EQ(ReadU32(m + 28), 1u);
    EXPECT_EQ(ReadU16(m + 32), 4u);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].start, start);
    EXPECT_EQ(requests[0].pivot, pivot);
    EXPECT_EQ(requests[0].rows, rows);
    requests.clear();
  };
  svc::RequestLeaderboardAroundUser(3, 10);
  // Around the user the start is 0 and the pivot is the active user's id.
  expect_request(3, 0, 0x0009000000000AB2ull, 10);
  svc::RequestLeaderboardRead(5, 21, 8);
  // By rank it is the other way round: the start is given and the pivot is 0.
  expect_request(5, 21, 0, 8);
  EXPECT_EQ(ReadU32(m + kBusy), 0u);
}

TEST_F(StatsManagerTest, TheFacadeFillsTheQueryWithAtMostSixtyFourColumns) {
  const vdk::GuestPtr<svc::StatsManager> online(svc::GetStatsManager());
  ASSERT_NE(online.address(), 0u);
  const uint32_t m = online.address();
  const uint32_t ids = vdk::crt::OperatorNew(4 * 100);
  ASSERT_NE(ids, 0u);
  for (uint32_t i = 0; i < 100; ++i)
    PlantU32(ids + 4 * i, 0x00010000 + 10 + i);  // the low 16 bits are the id
  uint32_t enumerators = 0;
  svc::StatsConsole console;
  console.create_stats_enumerator = [&](uint32_t, uint32_t rank_start, uint64_t, uint32_t, uint32_t,
                                        uint32_t, vdk::GuestPtr<vdk::be_u32>,
                                        vdk::GuestPtr<vdk::be_u32>) {
    EXPECT_EQ(rank_start, 1u);
    ++enumerators;
    return kRefused;
  };
  svc::SetStatsConsole(console);
  // No columns: an empty query, and the read still starts.
  EXPECT_FALSE(svc::ReadLeaderboard(6, 0, ids, 1, 0, 10, 0, 0, 0));
  EXPECT_EQ(ReadU32(m + 24), 6u);
  EXPECT_EQ(ReadU32(m + 28), 0u);
  EXPECT_EQ(enumerators, 1u);
  EXPECT_FALSE(svc::ReadLeaderboard(6, 3, ids, 1, 0, 10, 0, 0, 0));
  EXPECT_EQ(ReadU32(m + 28), 3u);
  EXPECT_EQ(ReadU16(m + 32), 10u);
  // Ids lie 2 bytes apart, so +36 is the third one: 10 + 2 = 12.
  EXPECT_EQ(ReadU16(m + 36), 12u);
  // A hundred asked: the query holds and claims 64.
  EXPECT_FALSE(svc::ReadLeaderboard(6, 100, ids, 1, 0, 10, 0, 0, 0));
  // Column 64 would be stored at 32 + 2 * 64 = 160, where the write queue begins, so the ids have
  // to stop at 64 and the count must claim no more than were stored.
  EXPECT_EQ(ReadU32(m + 28), 64u);
  EXPECT_EQ(ReadU16(m + 32 + 2 * 63), 73u);
  vdk::crt::OperatorDelete(ids);
}

TEST_F(StatsManagerTest, APageReadClosesItsEnumerationWhenItCompletesOrIsCancelled) {
  const vdk::GuestPtr<svc::PlatformServices> services = svc::GetPlatformServices();
  ASSERT_NE(services.address(), 0u);
  const uint32_t tasks = vdk::crt::OperatorNew(8);
  ASSERT_NE(tasks, 0u);
  const vdk::GuestPtr<svc::TaskManager> manager(tasks);
  svc::ConstructTaskManager(manager);
  services->task_manager = tasks;
  // The system layer's enumerator and enumeration: the page completes at the next frame.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    ASSERT_TRUE(svc::ReadLeaderboardPage(Manager(), 5, 0, 0, 10, 0));
    const uint32_t handle = ReadU32(manager_ + kPageEnumeration);
    ASSERT_NE(handle, 0u);
    EXPECT_NE(vdk::kernel::HandleTable::Get().LookupObject(handle), nullptr);
    if (cancel) {
      svc::CancelStatsRead(Manager());
    } else {
      // Completion takes both steps: the frame finishes the enumeration, and the task update
      // passes that on to the reader.
      vdk::system::AdvanceSystemFrame();
      svc::UpdateTasks(manager);
    }
    // On either path the reader must end idle, with its handle word cleared and the handle gone
    // from the table; a cleared word alone would not show that the enumeration was closed.
    EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
    EXPECT_EQ(ReadU32(manager_ + kPageEnumeration), 0u);
    EXPECT_EQ(vdk::kernel::HandleTable::Get().LookupObject(handle), nullptr);
    // One more frame and update let a cancelled task finish before the next pass, or before the
    // task manager is destroyed.
    vdk::system::AdvanceSystemFrame();
    svc::UpdateTasks(manager);
  }
  svc::ClearStatsResults(Manager());
  svc::DestroyTaskManager(manager);
  services->task_manager = 0;
}

}  // namespace
