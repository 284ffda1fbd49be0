// The statistics manager's rows and reads on planted results and a console double: row accessors
// past the rows, a refused synchronous own-row read, a refused enumerator resuming around the
// user, and a page read whose task the console refuses while it is made.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "frontend/services/services_api.h"
#include "support/guest_test.h"

namespace svc = tavo::frontend::services;

namespace {

// The manager's words the tests plant and read.
constexpr uint32_t kOwnResultsReady = 4;
constexpr uint32_t kBusy = 8;
constexpr uint32_t kResults = 172;
constexpr uint32_t kAroundUserPending = 176;
constexpr uint32_t kSkippedRows = 192;
constexpr uint32_t kResultsSize = 224;
constexpr uint32_t kManagerSize = 228;

// Results of one view: header +0, view +8, rows from +24 (48 bytes each), then one score column
// (24 bytes) per row.
constexpr uint32_t kRowsAt = 24;
constexpr uint32_t kRowSize = 48;
constexpr uint32_t kColumnSize = 24;

constexpr uint32_t kInsufficientBuffer = 122;
constexpr uint32_t kRefused = 0x80004005;

struct PlantedRow {
  uint64_t xuid;
  uint32_t rank;
  int64_t score;
  const char* gamertag;
};

class StatsManagerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    manager_ = vdk::crt::OperatorNew(kManagerSize);
    ASSERT_NE(manager_, 0u);
    svc::ConstructStatsManager(Manager());
  }
  void TearDown() override {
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
    const uint32_t columns_at = kRowsAt + count * kRowSize;
    const uint32_t size = columns_at + count * kColumnSize;
    const uint32_t results = vdk::crt::OperatorNewArray(size);
    EXPECT_NE(results, 0u);
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(results + i, 0);
    PlantU32(results + 0, 1);
    PlantU32(results + 4, results + 8);
    PlantU32(results + 8, 0x11);
    PlantU32(results + 12, 1000);
    PlantU32(results + 16, claimed_rows);
    PlantU32(results + 20, results + kRowsAt);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t row = results + kRowsAt + i * kRowSize;
      const uint32_t column = results + columns_at + i * kColumnSize;
      PlantU64(row + 0, rows[i].xuid);
      PlantU32(row + 8, rows[i].rank);
      PlantU64(row + 16, static_cast<uint64_t>(rows[i].score) * 3);
      PlantString(row + 24, rows[i].gamertag);
      PlantU32(row + 40, 1);
      PlantU32(row + 44, column);
      PlantU16(column + 0, 1);
      PlantU8(column + 8, 2);
      PlantU64(column + 16, static_cast<uint64_t>(rows[i].score));
    }
    PlantU32(manager_ + kResults, results);
    PlantU32(manager_ + kResultsSize, size);
    return results;
  }

  uint32_t manager_ = 0;
};

TEST_F(StatsManagerTest, RowAccessorsGiveNothingPastTheRows) {
  const uint32_t results = PlantResults(
      {{0x9000000000000001ull, 4, 700, "first"}, {0x9000000000000002ull, 9, -5, "second"}}, 2);
  EXPECT_EQ(svc::GetStatsRowCount(Manager()), 2u);
  EXPECT_EQ(svc::GetStatsRowRank(Manager(), 1), 9u);
  EXPECT_EQ(svc::GetStatsRowScore(Manager(), 1), -5);
  EXPECT_EQ(svc::GetStatsRowXuid(Manager(), 0), 0x9000000000000001ull);
  EXPECT_EQ(svc::GetStatsRowGamertag(Manager(), 1), results + kRowsAt + kRowSize + 24);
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
  struct Case {
    uint32_t read_answer;
    bool result;
    uint32_t ready;
  };
  for (const Case c : {Case{0, true, 1}, Case{kRefused, false, 0}, Case{87, false, 0}}) {
    SCOPED_TRACE(c.read_answer);
    svc::ConstructStatsManager(Manager());
    std::vector<uint32_t> sizes;
    svc::StatsConsole console;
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
      sizes.push_back(ReadU32(size_cell));
      return c.read_answer;
    };
    svc::SetStatsConsole(console);
    EXPECT_EQ(svc::ReadOwnStats(Manager(), true), c.result);
    EXPECT_EQ(ReadU32(manager_ + kOwnResultsReady), c.ready);
    EXPECT_EQ(sizes, std::vector<uint32_t>{96});
    svc::ClearStatsResults(Manager());
  }
}

TEST_F(StatsManagerTest, RefusedEnumeratorAroundTheUserEndsTheRequest) {
  struct Case {
    uint32_t own_rank;
    uint32_t rows_above;
    uint32_t start;
  };
  for (const Case c : {Case{20, 3, 17}, Case{2, 5, 1}}) {
    SCOPED_TRACE(c.own_rank);
    svc::ConstructStatsManager(Manager());
    PlantResults({{0x9000000000000001ull, c.own_rank, 10, "me"}}, 1);
    PlantU32(manager_ + kBusy, 1);
    PlantU32(manager_ + kAroundUserPending, 1);
    std::vector<uint32_t> starts;
    svc::StatsConsole console;
    console.create_stats_enumerator = [&](uint32_t, uint32_t rank_start, uint64_t pivot,
                                          uint32_t rows, uint32_t, uint32_t,
                                          vdk::GuestPtr<vdk::be_u32>, vdk::GuestPtr<vdk::be_u32>) {
      starts.push_back(rank_start);
      EXPECT_EQ(pivot, 0u);
      EXPECT_EQ(rows, 10u);
      return kRefused;
    };
    svc::SetStatsConsole(console);
    EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 0, 0x77, 0, 10, c.rows_above));
    EXPECT_EQ(starts, std::vector<uint32_t>{c.start});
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
  services->task_manager = tasks;
  uint32_t enumerators = 0;
  svc::StatsConsole console;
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
  task_console.enumerate = [](uint32_t handle, uint32_t, uint32_t, uint32_t size, uint32_t,
                              vdk::GuestPtr<vdk::files::XOverlapped>) {
    EXPECT_EQ(handle, 0x00DEAD01u);
    EXPECT_EQ(size, 64u);
    return 87u;
  };
  svc::SetTaskConsole(task_console);
  EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 5, 0, 0, 10, 0));
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  EXPECT_EQ(ReadU32(manager_ + kAroundUserPending), 0u);
  // Not busy: the next request is made, not refused.
  EXPECT_FALSE(svc::ReadLeaderboardPage(Manager(), 5, 0, 0, 10, 0));
  EXPECT_EQ(enumerators, 2u);
  EXPECT_EQ(ReadU32(manager_ + kBusy), 0u);
  svc::ClearStatsResults(Manager());
  svc::DestroyTaskManager(vdk::GuestPtr<svc::TaskManager>(tasks));
  services->task_manager = 0;
}

}  // namespace
