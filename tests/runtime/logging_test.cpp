/*
 * Checks the category registry, sink delivery and level filtering of the logging library through
 * its public calls and macros. Registering a name gives an id, the macros log through that id, and
 * a capture or ring buffer collects the lines to compare. Registry, sinks and levels are shared by
 * the process, so tests use category names of their own and undo changes to sinks and the default
 * level.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <vdkruntime/logging.h>

#include "support/log_capture.h"

namespace {

using vdk::GetLoggerRaw;
using vdk::LogCategoryId;
using vdk::RegisterLogCategory;

// A literal and a std::string with the same text must reach the same entry, so names are compared
// by content.
TEST(LogCategories, RegistrationIsIdempotentByName) {
  const LogCategoryId a = RegisterLogCategory("logtest.same");
  const LogCategoryId b = RegisterLogCategory(std::string("logtest.same"));
  const LogCategoryId other = RegisterLogCategory("logtest.other");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  ASSERT_NE(GetLoggerRaw(a), nullptr);
  EXPECT_EQ(GetLoggerRaw(a)->name(), "logtest.same");
  EXPECT_EQ(GetLoggerRaw(a), GetLoggerRaw(b));
}

TEST(LogCategories, ConcurrentRegistrationAgreesOnIds) {
  constexpr int kThreads = 8;
  constexpr int kNames = 32;
  // The outer vector gets its full size before any thread starts. Each thread then appends only to
  // its own inner vector, so no lock is needed.
  std::vector<std::vector<LogCategoryId>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen] {
      for (int n = 0; n < kNames; ++n) {
        seen[t].push_back(RegisterLogCategory("logtest.race." + std::to_string(n)));
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // All threads register the names in the same order, so equal vectors mean equal ids name by
  // name: 8 * 32 = 256 calls agree on 32 results.
  for (int t = 1; t < kThreads; ++t)
    EXPECT_EQ(seen[t], seen[0]);
  // Looking each name up again catches ids that agree between threads but belong to the wrong
  // logger.
  for (int n = 0; n < kNames; ++n) {
    EXPECT_EQ(GetLoggerRaw(seen[0][n])->name(), "logtest.race." + std::to_string(n));
  }
}

TEST(LogCategories, UnknownIdHasNoLoggerAndLogsNothing) {
  // Lies beyond the category limit, so no registration made by another test can turn it into a
  // valid id.
  const auto unknown = static_cast<LogCategoryId>(vdk::logging::kMaxCategories + 1);
  EXPECT_EQ(GetLoggerRaw(unknown), nullptr);
  tavo::test::LogCapture log;
  VDK_LOG_ERROR(unknown, "dropped");
  EXPECT_TRUE(log.Lines().empty());
}

TEST(LogSinks, AddedSinkReachesEarlierAndLaterCategories) {
  const LogCategoryId earlier = RegisterLogCategory("logtest.earlier");
  // Placed between the two registrations on purpose: the sink must be added to a logger that
  // exists and handed to one created later.
  tavo::test::LogCapture log;
  const LogCategoryId later = RegisterLogCategory("logtest.later");
  VDK_LOG_INFO(earlier, "first {}", 1);
  VDK_LOG_WARN(later, "second {:08X}", 0x82000000u);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[logtest.earlier] [info] first 1",
                                                   "[logtest.later] [warning] second 82000000"}));
}

TEST(LogSinks, RemovedSinkGetsNothingMore) {
  const LogCategoryId id = RegisterLogCategory("logtest.remove");
  // There is room for 8 messages, so a single entry at the end means the second was not delivered,
  // rather than pushed out.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  vdk::logging::AddSink(sink);
  VDK_LOG_INFO(id, "kept");
  vdk::logging::RemoveSink(sink);
  VDK_LOG_INFO(id, "not kept");
  ASSERT_EQ(sink->last_raw().size(), 1u);
}

TEST(LogSinks, LinesCarrySourceFileLineAndFunction) {
  const LogCategoryId id = RegisterLogCategory("logtest.where");
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  vdk::logging::AddSink(sink);
  // Must stay directly above the log call, because the expected line number is counted from here.
  const int line = __LINE__ + 1;
  VDK_LOG_INFO(id, "here");
  vdk::logging::RemoveSink(sink);
  const std::vector<std::string> lines = sink->last_formatted();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[logtest.where] [info]"), std::string::npos) << lines[0];
  // The file appears without its folder, and TestBody is the function that the TEST macro
  // generates.
  EXPECT_NE(lines[0].find("[logging_test.cpp:" + std::to_string(line) + " TestBody] here"),
            std::string::npos)
      << lines[0];
}

TEST(LogLevels, CategoryLevelFiltersBeforeFormatting) {
  const LogCategoryId quiet = RegisterLogCategory("logtest.quiet");
  const LogCategoryId loud = RegisterLogCategory("logtest.loud");
  tavo::test::ScopedLogLevel warn_only(quiet, spdlog::level::warn);
  tavo::test::LogCapture log;
  // Counts evaluated arguments. The filtered info call must not touch it, so "loud" prints 1 and
  // the warning prints 2; evaluating before filtering would give 3.
  int formatted = 0;
  VDK_LOG_INFO(quiet, "{}", ++formatted);
  VDK_LOG_INFO(loud, "{}", ++formatted);
  VDK_LOG_WARN(quiet, "{}", ++formatted);
  EXPECT_EQ(formatted, 2);
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"[logtest.loud] [info] 1", "[logtest.quiet] [warning] 2"}));
}

TEST(LogLevels, DefaultLevelAppliesToExistingAndNewCategories) {
  const LogCategoryId existing = RegisterLogCategory("logtest.default.existing");
  vdk::logging::SetDefaultLevel(spdlog::level::debug);
  const LogCategoryId added = RegisterLogCategory("logtest.default.added");
  EXPECT_EQ(vdk::logging::CategoryLevel(existing), spdlog::level::debug);
  EXPECT_EQ(vdk::logging::CategoryLevel(added), spdlog::level::debug);
  // Also puts the process-wide default back to info for the tests that follow.
  vdk::logging::SetDefaultLevel(spdlog::level::info);
  EXPECT_EQ(vdk::logging::CategoryLevel(added), spdlog::level::info);
}

}  // namespace
