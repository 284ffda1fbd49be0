// The console overlay's capture ring: wrap-around, counters, line clean-up and concurrent writers.
#include <vdkglue/log_capture_sink.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <vdkruntime/logging.h>
#include <vdkruntime/ui/log_line_source.h>

namespace {

using vdk::LogCaptureSink;
using vdk::ui::CapturedLogLine;

// A sink behind a logger of its own, formatting the bare message so tests see their own text.
class LogCaptureSinkTest : public ::testing::Test {
 protected:
  // The sink is held jointly by the fixture and the logger, so the tests read the same ring the
  // logger writes to.
  LogCaptureSinkTest() : sink_(std::make_shared<LogCaptureSink>()), logger_("capture_test", sink_) {
    sink_->set_pattern("%v");
    // An spdlog logger starts at info, which would drop the trace and debug messages before they
    // reached the sink.
    logger_.set_level(spdlog::level::trace);
  }

  // Each call returns a fresh snapshot, so lines logged afterwards do not show up in a vector
  // taken earlier.
  std::vector<CapturedLogLine> Recent() const {
    std::vector<CapturedLogLine> lines;
    sink_->CopyRecentLines(lines);
    return lines;
  }

  // Must stay declared before logger_: members are initialised in declaration order, and the
  // logger's constructor is handed this pointer.
  std::shared_ptr<LogCaptureSink> sink_;
  spdlog::logger logger_;
};

TEST_F(LogCaptureSinkTest, StartsEmpty) {
  const LogCaptureSink::RingState state = sink_->State();
  EXPECT_EQ(state.write_index, 0u);
  EXPECT_EQ(state.count, 0u);
  EXPECT_EQ(state.total, 0u);
  EXPECT_EQ(sink_->total_captured(), 0u);

  // Three elements to begin with, so a copy that appended or did nothing on an empty ring would
  // leave them visible.
  std::vector<CapturedLogLine> lines(3);
  sink_->CopyRecentLines(lines);
  EXPECT_TRUE(lines.empty()) << "the copy replaces the vector's contents";
}

TEST_F(LogCaptureSinkTest, KeepsLevelLoggerAndLineOldestFirst) {
  // Listed in the order of spdlog's numeric values, trace 0 to critical 5, so the loop index below
  // doubles as the expected level and as the number in the text.
  const spdlog::level::level_enum levels[] = {spdlog::level::trace, spdlog::level::debug,
                                              spdlog::level::info,  spdlog::level::warn,
                                              spdlog::level::err,   spdlog::level::critical};
  for (spdlog::level::level_enum level : levels) {
    logger_.log(level, "line at {}", static_cast<int>(level));
  }

  const LogCaptureSink::RingState state = sink_->State();
  EXPECT_EQ(state.count, 6u);
  EXPECT_EQ(state.write_index, 6u);
  EXPECT_EQ(state.total, 6u);
  const std::vector<CapturedLogLine> lines = Recent();
  ASSERT_EQ(lines.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[i].level, i);
    EXPECT_EQ(lines[i].logger, "capture_test");
    EXPECT_EQ(lines[i].line, fmt::format("line at {}", i));
  }
}

TEST_F(LogCaptureSinkTest, WrapKeepsNewestLinesInOrder) {
  // One message past capacity is the smallest number that overwrites an entry. The literals below
  // also pin the capacity at 2048: 2049 messages leave count at 2048 and write_index at 2049 %
  // 2048 = 1.
  const size_t messages = LogCaptureSink::kCapacity + 1;
  for (size_t i = 1; i <= messages; ++i) {
    logger_.info("message {}", i);
  }

  const LogCaptureSink::RingState state = sink_->State();
  EXPECT_EQ(state.count, 2048u);
  EXPECT_EQ(state.total, 2049u);
  EXPECT_EQ(state.write_index, 1u);
  EXPECT_EQ(sink_->total_captured(), 2049u);

  // The last message took the first one's entry: message 1 is gone, 2..2049 remain in order.
  const std::vector<CapturedLogLine> lines = Recent();
  ASSERT_EQ(lines.size(), LogCaptureSink::kCapacity);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Asserts rather than expects, so one shifted entry stops the loop instead of reporting up to
    // 2048 failures. Index 0 must hold message 2 and index 2047 message 2049.
    ASSERT_EQ(lines[i].line, fmt::format("message {}", i + 2)) << "at " << i;
  }
}

TEST_F(LogCaptureSinkTest, ManyWrapsKeepCountsConsistent) {
  // 3 * 2048 + 5 = 6149 messages, numbered 0 to 6148. After three full rounds the next write goes
  // to entry 5, the oldest line left is 6149 - 2048 = 4101 and the newest is 6148.
  const size_t messages = 3 * LogCaptureSink::kCapacity + 5;
  for (size_t i = 0; i < messages; ++i) {
    logger_.info("{}", i);
  }
  const LogCaptureSink::RingState state = sink_->State();
  EXPECT_EQ(state.count, LogCaptureSink::kCapacity);
  EXPECT_EQ(state.total, messages);
  EXPECT_EQ(state.write_index, 5u);
  const std::vector<CapturedLogLine> lines = Recent();
  ASSERT_EQ(lines.size(), LogCaptureSink::kCapacity);
  EXPECT_EQ(lines.front().line, std::to_string(messages - LogCaptureSink::kCapacity));
  EXPECT_EQ(lines.back().line, std::to_string(messages - 1));
}

// One input and the line expected in the ring. The pointers refer to string literals, so copies of
// a case stay valid for the whole run.
struct TrailingBreakCase {
  const char* name;
  const char* message;
  const char* stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be described by its raw bytes.
void PrintTo(const TrailingBreakCase& c, std::ostream* os) {
  *os << c.name;
}

// Only LogCaptureSinkTest brings in testing::Test; WithParamInterface adds just the parameter, so
// there is a single Test base.
class LogCaptureSinkLineTest : public LogCaptureSinkTest,
                               public ::testing::WithParamInterface<TrailingBreakCase> {};

TEST_P(LogCaptureSinkLineTest, StripsTrailingLineBreaksOnly) {
  // A lone argument is logged as plain text, not parsed as a format string.
  logger_.info(GetParam().message);
  const std::vector<CapturedLogLine> lines = Recent();
  // A message made of nothing but line breaks, or an empty one, still takes an entry; its stored
  // line is just empty.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, GetParam().stored);
}

// Stripping runs from the end and stops at the first character that is neither CR nor LF.
// "mixed\n\r\r\n" loses all four in whatever order they come, while in "space after \n " the final
// space protects the break before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogCaptureSinkLineTest,
    ::testing::Values(TrailingBreakCase{"Plain", "plain", "plain"},
                      TrailingBreakCase{"TwoBreaks", "two breaks\n\n", "two breaks"},
                      TrailingBreakCase{"CrLf", "crlf\r\n", "crlf"},
                      TrailingBreakCase{"Mixed", "mixed\n\r\r\n", "mixed"},
                      TrailingBreakCase{"OnlyBreaks", "\r\n\n\r", ""},
                      TrailingBreakCase{"Empty", "", ""},
                      TrailingBreakCase{"InnerBreak", "inner\nbreak", "inner\nbreak"},
                      TrailingBreakCase{"LeadingBreak", "\nleading", "\nleading"},
                      TrailingBreakCase{"SpaceAfterBreak", "space after \n ", "space after \n "}),
    [](const ::testing::TestParamInfo<TrailingBreakCase>& case_info) {
      // The name becomes part of the test's name, so it must be unique and hold only letters,
      // digits and underscores.
      return case_info.param.name;
    });

TEST_F(LogCaptureSinkTest, CapturesLinesLongerThanTheInlineBufferWhole) {
  // The lengths sit just below, at and just above 250, the inline size of spdlog's memory buffer,
  // where formatting moves to the heap; 4000 is far beyond it.
  for (size_t length : {249u, 250u, 251u, 4000u}) {
    const std::string text(length, 'x');
    logger_.info(text);
    const std::vector<CapturedLogLine> lines = Recent();
    ASSERT_FALSE(lines.empty());
    // The ring keeps the lines of earlier rounds, so only the last one belongs to this length.
    EXPECT_EQ(lines.back().line, text) << "length " << length;
  }
}

TEST_F(LogCaptureSinkTest, UsesTheSinksPattern) {
  // Replaces the fixture's bare pattern. %n is the logger name and %l the full level name, hence
  // "warning" and not "warn".
  sink_->set_pattern("<%n|%l> %v");
  logger_.warn("careful");
  const std::vector<CapturedLogLine> lines = Recent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "<capture_test|warning> careful");
}

TEST(LogCaptureSinkLogging, AddSinkCapturesCategoriesInTheSharedLayout) {
  const vdk::LogCategoryId category = vdk::RegisterLogCategory("capture_sink_test");
  vdk::logging::SetCategoryLevel(category, spdlog::level::info);
  auto sink = std::make_shared<LogCaptureSink>();
  // No pattern is set on the sink here, as the layout checked below is the one shared by the log
  // categories.
  vdk::logging::AddSink(sink);
  VDK_LOG_INFO(category, "hello {}", 42);
  // The local pointer keeps the sink alive after removal, so its ring can still be read. The
  // single line expected below shows both that the first message arrived and that the second did
  // not.
  vdk::logging::RemoveSink(sink);
  VDK_LOG_INFO(category, "after removal");

  std::vector<CapturedLogLine> lines;
  sink->CopyRecentLines(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].logger, "capture_sink_test");
  EXPECT_EQ(lines[0].level, static_cast<int>(spdlog::level::info));
  // Searches for fragments because the full line also holds text this test leaves open, such as
  // what follows the colon after the file name.
  EXPECT_NE(lines[0].line.find("[capture_sink_test] [info] ["), std::string::npos) << lines[0].line;
  EXPECT_NE(lines[0].line.find("log_capture_sink_test.cpp:"), std::string::npos) << lines[0].line;
  EXPECT_TRUE(lines[0].line.ends_with("] hello 42")) << lines[0].line;
}

TEST(LogCaptureSinkSource, ServesTheConsoleThroughLogLineSource) {
  auto sink = std::make_shared<LogCaptureSink>();
  sink->set_pattern("%v");
  // The same object seen through the interface: what the logger writes via the sink must be
  // readable through this pointer.
  std::shared_ptr<vdk::ui::LogLineSource> source = sink;
  spdlog::logger logger("console_source", sink);
  logger.info("seen by the console");
  EXPECT_EQ(source->total_captured(), 1u);
  std::vector<CapturedLogLine> lines;
  source->CopyRecentLines(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "seen by the console");
}

// Several writers and a reader at once: no line is lost from the count, every snapshot keeps each
// writer's lines in the order it wrote them, and the bookkeeping always agrees with itself.
TEST_F(LogCaptureSinkTest, ConcurrentWritersLoseNoCount) {
  // 8 * 3000 = 24000 messages wrap the 2048 entries eleven times, so the reader also sees the ring
  // while old lines are being overwritten. The final write_index is 24000 % 2048 = 1472.
  constexpr int kWriters = 8;
  constexpr int kPerWriter = 3000;
  std::atomic<bool> writing{true};
  // The reader only counts what it finds wrong; the main thread checks the sum once all threads
  // have ended.
  std::atomic<int> bad_snapshots{0};

  std::thread reader([&] {
    std::vector<CapturedLogLine> lines;
    while (writing.load(std::memory_order_acquire)) {
      const LogCaptureSink::RingState state = sink_->State();
      // Holds both before and after the first wrap: a total of 100 gives count 100 and index 100,
      // a total of 2049 gives 2048 and 1. It needs all three values from one moment, which is why
      // State() returns them together.
      if (state.count != std::min<uint64_t>(state.total, LogCaptureSink::kCapacity) ||
          state.write_index != state.total % LogCaptureSink::kCapacity) {
        bad_snapshots.fetch_add(1);
      }
      // A separate call from State(), so writers may add lines between the two. The lines are
      // therefore checked only against each other, not against the state above.
      sink_->CopyRecentLines(lines);
      // Rebuilt for each snapshot, because successive snapshots overlap and a writer's indices
      // start lower again.
      std::map<int, int> last_of_writer;
      for (const CapturedLogLine& line : lines) {
        int writer = 0;
        int index = 0;
        // sscanf returns the number of fields it converted, so an empty or mangled line gives
        // fewer than 2.
        if (std::sscanf(line.line.c_str(), "w%d %d", &writer, &index) != 2) {
          bad_snapshots.fetch_add(1);
          continue;
        }
        // A writer's first line in the snapshot only sets the starting point. It may have any
        // index, since its earlier lines may already be overwritten.
        auto [it, inserted] = last_of_writer.try_emplace(writer, index);
        if (!inserted) {
          // Equal counts as bad too: a line that appears twice is as wrong as one out of order.
          if (index <= it->second) {
            bad_snapshots.fetch_add(1);
          }
          it->second = index;
        }
      }
    }
  });

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop goes on changing it while the threads run.
    writers.emplace_back([this, w] {
      for (int i = 0; i < kPerWriter; ++i) {
        logger_.info("w{} {}", w, i);
      }
    });
  }
  for (std::thread& writer : writers) {
    writer.join();
  }
  // The order matters: the flag drops only after the writers are done, so the reader overlaps them
  // throughout, and it must drop before the reader is joined, or that join would never return.
  writing.store(false, std::memory_order_release);
  reader.join();

  EXPECT_EQ(bad_snapshots.load(), 0);
  const LogCaptureSink::RingState state = sink_->State();
  EXPECT_EQ(state.total, static_cast<uint64_t>(kWriters) * kPerWriter);
  EXPECT_EQ(state.count, LogCaptureSink::kCapacity);
  EXPECT_EQ(state.write_index, state.total % LogCaptureSink::kCapacity);
  EXPECT_EQ(Recent().size(), LogCaptureSink::kCapacity);
}

}  // namespace
