// The event record file: record layout, batches of 64, flushing, and the process's writer as
// TAVO_M24_EVENTS names it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "hooks/event_log.h"
#include "hooks/performance_counter.h"
#include "hooks_test_support.h"

namespace {

namespace hooks = tavo::hooks;
using tavo::test::FileBytes;
using tavo::test::LittleEndianAt;
using tavo::test::ScopedEnvironment;

// A record is 24 bytes without padding. The test values have different bytes in each position, so
// a swapped byte order or a shifted field shows up.
TEST(EventRecordTest, FieldsAreLittleEndianAtTheirOffsets) {
  const hooks::EventRecord record{0x0000000A, 0x11223344, 0x0102030405060708ull, 0xAABBCCDD,
                                  0x55667788};
  const std::vector<uint8_t> expected = {
      0x0A, 0x00, 0x00, 0x00,                          // kind
      0x44, 0x33, 0x22, 0x11,                          // thread
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // A
      0xDD, 0xCC, 0xBB, 0xAA,                          // B
      0x88, 0x77, 0x66, 0x55,                          // C
  };
  const auto bytes = hooks::EncodeEventRecord(record);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

class EventWriterTest : public ::testing::Test {
 protected:
  // Every field follows from n, so a record can be checked from its kind alone. For n = 5 it is
  // thread 1005, A 0x500000000, B 10 and C 15; A needs more than 32 bits, so a cut-off upper half
  // would be noticed.
  static hooks::EventRecord Numbered(uint32_t n) {
    return hooks::EventRecord{n, 1000 + n, 0x1'0000'0000ull * n, 2 * n, 3 * n};
  }
  // The records of the file, decoded.
  std::vector<hooks::EventRecord> Records() const {
    const std::vector<uint8_t> bytes = FileBytes(path_);
    // A size that is no multiple of the record size means that a record was written in part.
    EXPECT_EQ(bytes.size() % hooks::kEventRecordSize, 0u);
    std::vector<hooks::EventRecord> records;
    // The bound stops before a partial record at the end, so the decoding never reads past the
    // bytes.
    for (size_t at = 0; at + hooks::kEventRecordSize <= bytes.size();
         at += hooks::kEventRecordSize) {
      records.push_back(hooks::EventRecord{
          static_cast<uint32_t>(LittleEndianAt(bytes, at, 4)),
          static_cast<uint32_t>(LittleEndianAt(bytes, at + 4, 4)), LittleEndianAt(bytes, at + 8, 8),
          static_cast<uint32_t>(LittleEndianAt(bytes, at + 16, 4)),
          static_cast<uint32_t>(LittleEndianAt(bytes, at + 20, 4))});
    }
    return records;
  }
  static bool Same(const hooks::EventRecord& x, const hooks::EventRecord& y) {
    return x.kind == y.kind && x.thread == y.thread && x.a == y.a && x.b == y.b && x.c == y.c;
  }

  // Must stay declared before path_, which is built from it; members are initialised in the order
  // of their declaration.
  const tavo::test::ScopedTempFolder folder_;
  const std::filesystem::path path_ = folder_.path() / "events.bin";
};

TEST_F(EventWriterTest, RecordsGoToTheFileInBatchesOf64) {
  std::unique_ptr<hooks::EventWriter> writer = hooks::EventWriter::Open(path_);
  ASSERT_NE(writer, nullptr);
  for (uint32_t n = 0; n < 63; ++n)
    writer->Append(Numbered(n));
  // 63 records are still held in memory, and the 64th writes the whole batch at once.
  EXPECT_EQ(FileBytes(path_).size(), 0u);
  writer->Append(Numbered(63));
  EXPECT_EQ(FileBytes(path_).size(), 64 * hooks::kEventRecordSize);
  for (uint32_t n = 64; n < 70; ++n)
    writer->Append(Numbered(n));
  // The six records from 64 to 69 wait in the buffer until the flush.
  EXPECT_EQ(FileBytes(path_).size(), 64 * hooks::kEventRecordSize);

  // The repeated flushes, one of them from another thread, have nothing left to write. The count
  // of 70 below would show a record written twice.
  writer->Flush();
  writer->Flush();
  std::thread([&] { writer->Flush(); }).join();
  const std::vector<hooks::EventRecord> records = Records();
  ASSERT_EQ(records.size(), 70u);
  for (uint32_t n = 0; n < 70; ++n)
    EXPECT_TRUE(Same(records[n], Numbered(n))) << "record " << n;
}

TEST_F(EventWriterTest, DestroyingTheWriterFlushesIt) {
  // The writer is a temporary, destroyed at the end of this statement, so the file is complete
  // when it is read in the next one.
  hooks::EventWriter::Open(path_)->Append(Numbered(5));
  const std::vector<hooks::EventRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(Same(records[0], Numbered(5)));
}

TEST_F(EventWriterTest, AnExistingFileIsAppendedTo) {
  // The stream is a temporary too and closes here, before the writer opens the file.
  std::ofstream(path_, std::ios::binary) << "earlier!";
  hooks::EventWriter::Open(path_)->Append(Numbered(1));
  const std::vector<uint8_t> bytes = FileBytes(path_);
  // Read as raw bytes because Records() expects a file of whole records, and the 8 bytes in front
  // shift everything.
  ASSERT_EQ(bytes.size(), 8 + hooks::kEventRecordSize);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "earlier!");
  EXPECT_EQ(LittleEndianAt(bytes, 8, 4), 1u);
}

TEST_F(EventWriterTest, AFileThatCannotBeOpenedGivesNoWriter) {
  // A missing parent folder is not created, and a path that is itself a folder can't be opened as
  // a file. Both give a null pointer, not an exception.
  EXPECT_EQ(hooks::EventWriter::Open(folder_.path() / "missing" / "events.bin"), nullptr);
  EXPECT_EQ(hooks::EventWriter::Open(folder_.path()), nullptr);
}

TEST_F(EventWriterTest, RecordsOfManyThreadsStayWhole) {
  std::unique_ptr<hooks::EventWriter> writer = hooks::EventWriter::Open(path_);
  ASSERT_NE(writer, nullptr);
  constexpr uint32_t kThreads = 4;
  constexpr uint32_t kPerThread = 100;
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, as the loop changes t while the threads run.
    threads.emplace_back([&, t] {
      for (uint32_t i = 0; i < kPerThread; ++i)
        writer->Append(Numbered(t * kPerThread + i));
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // 400 records make six full batches and leave 16 in the buffer. All threads are joined first, so
  // nothing is appended after this flush.
  writer->Flush();
  const std::vector<hooks::EventRecord> records = Records();
  ASSERT_EQ(records.size(), kThreads * kPerThread);
  std::vector<bool> seen(kThreads * kPerThread, false);
  // The order between threads is not fixed, so each record is checked against its own kind.
  for (const hooks::EventRecord& record : records) {
    ASSERT_LT(record.kind, seen.size());
    EXPECT_TRUE(Same(record, Numbered(record.kind)));
    seen[record.kind] = true;
  }
  // With exactly 400 records and all 400 kinds seen, none is missing and none is there twice.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(seen.size()));
}

// The process's writer: TAVO_M24_EVENTS is read once, at the first event, so every case runs in a
// fresh process.
constexpr int64_t kOpeningCounter = 0x0123'4567'89AB'CDEF;
// A fixed counter value, so that the opening record can be compared exactly.
int64_t OpeningCounter() {
  return kOpeningCounter;
}

class ProcessEventLogTest : public EventWriterTest {
 protected:
  void SetUp() override { hooks::testing::SetPerformanceCounter(&OpeningCounter); }
  void TearDown() override { hooks::testing::SetPerformanceCounter(nullptr); }

  // The ids of the child, which writes them to a file of the test folder.
  void WriteIds() const {
    // Must be called on the thread that writes the events, since gettid names the calling thread.
    // The stream closes at the end of the statement, so the ids are in the file even if the child
    // then exits at once.
    std::ofstream(folder_.path() / "ids.txt") << getpid() << ' ' << gettid();
  }
  std::pair<uint32_t, uint32_t> Ids() const {
    // Stays 0 if the child left no file, which the caller checks before comparing anything.
    uint32_t pid = 0;
    uint32_t tid = 0;
    std::ifstream(folder_.path() / "ids.txt") >> pid >> tid;
    return {pid, tid};
  }
  // The file the child wrote: the kind-0 record and then records 1 to `count`, written by the
  // child's test thread.
  void ExpectOpeningRecordAnd(uint32_t count) const {
    const auto [pid, tid] = Ids();
    ASSERT_NE(pid, 0u);
    const std::vector<hooks::EventRecord> records = Records();
    ASSERT_EQ(records.size(), count + 1);
    // The opening record differs from the rest: its thread field holds the process id and A the
    // performance counter.
    EXPECT_TRUE(Same(records[0], hooks::EventRecord{0, pid, kOpeningCounter, 1'000'000'000u, 0}));
    for (uint32_t n = 1; n <= count; ++n) {
      hooks::EventRecord expected = Numbered(n);
      // WriteEvent is not given a thread, so the log fills in the id of the thread that called it.
      expected.thread = tid;
      EXPECT_TRUE(Same(records[n], expected)) << "record " << n;
    }
  }
  static void WriteNumbered(uint32_t first, uint32_t last) {
    for (uint32_t n = first; n <= last; ++n) {
      const hooks::EventRecord record = Numbered(n);
      hooks::WriteEvent(record.kind, record.a, record.b, record.c);
    }
  }
};

TEST_F(ProcessEventLogTest, RecordsStillBufferedAreWrittenAtNormalExit) {
  const ScopedEnvironment variable{{"TAVO_M24_EVENTS", path_.string()}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        WriteIds();
        WriteNumbered(1, 3);
        // Measured while the child still runs. Four records, the opening one included, don't fill
        // a batch, so the file is empty until the exit handlers write them.
        return fmt::format("bytes={}", FileBytes(path_).size());
      },
      "bytes=0", tavo::test::ChildEnd::kExitHandlers);
  ExpectOpeningRecordAnd(3);
}

TEST_F(ProcessEventLogTest, FlushingBeforeAnImmediateExitKeepsEveryRecord) {
  const ScopedEnvironment variable{{"TAVO_M24_EVENTS", path_.string()}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        WriteIds();
        WriteNumbered(1, 100);  // the opening record and 63 more make the first batch
        // 101 records were made, so 64 are in the file now and 37 in the buffer.
        const size_t first_batch = FileBytes(path_).size();
        // Another thread flushes first and must write the records that the test thread left in the
        // buffer. The later flushes must add nothing.
        std::thread([] {
          hooks::FlushEventRecords();
          hooks::FlushEventRecords();
        }).join();
        hooks::FlushEventRecords();
        return fmt::format("first_batch={}", first_batch);
      },
      fmt::format("first_batch={}", 64 * hooks::kEventRecordSize));
  ExpectOpeningRecordAnd(100);
}

TEST_F(ProcessEventLogTest, FlushingBeforeAnyEventCreatesNoFile) {
  const ScopedEnvironment variable{{"TAVO_M24_EVENTS", path_.string()}};
  // The file is opened by the first event; a flush alone must not open it.
  tavo::test::ExpectInFreshProcess(
      [] {
        hooks::FlushEventRecords();
        return std::string("flushed");
      },
      "flushed");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

struct EventSwitchCase {
  const char* name;
  std::optional<std::string> value;  // "<folder>" stands for the test folder
};
void PrintTo(const EventSwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class EventSwitchTest : public ProcessEventLogTest,
                        public ::testing::WithParamInterface<EventSwitchCase> {};

TEST_P(EventSwitchTest, EventsAreOffForTheProcess) {
  std::optional<std::string> value = GetParam().value;
  // The test folder's path is known only at run time, so the placeholder's 8 characters are
  // replaced here and the rest of the value is kept.
  if (value.has_value() && value->starts_with("<folder>")) {
    value = folder_.path().string() + value->substr(8);
  }
  const ScopedEnvironment variable{{"TAVO_M24_EVENTS", value}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        // This first call settles for the process whether events are on.
        const bool off = hooks::OpenEventLog() == nullptr;
        // Read once: naming a file afterwards does not turn events on.
        vdk::platform::env::set("TAVO_M24_EVENTS", path_.string());
        // 70 events are more than a batch, so an active writer would have written to the file even
        // before the flush.
        WriteNumbered(1, 70);
        hooks::FlushEventRecords();
        return fmt::format("off={} writer={}", off, hooks::OpenEventLog() != nullptr);
      },
      "off=true writer=false");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// A file that can't be opened turns events off just as an unset variable does, and the writes are
// then dropped without an error.
INSTANTIATE_TEST_SUITE_P(
    Values, EventSwitchTest,
    ::testing::Values(EventSwitchCase{"Unset", std::nullopt}, EventSwitchCase{"Empty", ""},
                      EventSwitchCase{"MissingFolder", "<folder>/missing/events.bin"},
                      EventSwitchCase{"Folder", "<folder>"}),
    [](const ::testing::TestParamInfo<EventSwitchCase>& param_info) {
      return param_info.param.name;
    });

}  // namespace
