// Trace lines and log levels (lines of the runtime's log, category online), the stream, file and
// debugger sinks (a file of the utility drive over a temporary tree), and the logger's ownership
// of its three members and its call sequence (doubles behind the slots, recording the calls).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

#include "game/online_fixture.h"
#include "online/foundation/diagnostics/diagnostics_methods.h"
#include "online/foundation/diagnostics/diagnostics_records.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/online_methods.h"
#include "platform/files_temp_tree.h"
#include "support/log_capture.h"

namespace {

namespace fnd = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Fixed guest addresses, spaced so that planted values do not overlap: the text has 0x400 bytes
// before kMessage, and kBuffer comes last, so the 300 characters planted there run into nothing
// else.
constexpr uint32_t kText = 0x82600000;
constexpr uint32_t kMessage = 0x82600400;  // a word holding the text's address
constexpr uint32_t kSink = 0x82600500;
constexpr uint32_t kLogger = 0x82600600;
constexpr uint32_t kMembers = 0x82600700;  // three member objects, 16 bytes apart
constexpr uint32_t kPath = 0x82600800;
constexpr uint32_t kBuffer = 0x82600900;

// The last entries of the foundation's diagnostics run: free for the doubles here.
constexpr uint32_t Double(uint32_t i) {
  // Called with 0 to 5 in this file, which gives entries 48 to 53 of the run. Two doubles
  // registered at the same index would share one address.
  return MethodRun(42, MethodGroup::kDiagnostics).Address(48 + i);
}

// Nests the log level inside the base fixture's lifetime: it is set after the base's SetUp and
// dropped before the base's TearDown. The optional makes that possible, as a plain member would
// live from construction to destruction.
class DiagnosticTraceTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    level_.emplace(fnd::OnlineLog(), spdlog::level::info);
  }
  void TearDown() override {
    level_.reset();
    OnlineTest::TearDown();
  }

  // The messages of the captured lines of category online.
  std::vector<std::string> OnlineLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : capture_.Lines()) {
      const std::string prefix = "[online] [info] ";
      // A match at position 0 is required, so lines of another category or level are dropped.
      // "[online] [info] left" comes back as "left".
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
  }
  // A sink's write takes the address of a word that holds the text's address, not the text's
  // address itself, hence the two plants. Each call overwrites the previous message.
  void PlantMessage(const std::string& text) {
    PlantString(kText, text);
    PlantU32(kMessage, kText);
  }

  tavo::test::LogCapture capture_;
  std::optional<tavo::test::ScopedLogLevel> level_;
};

TEST_F(DiagnosticTraceTest, TraceFormatsItsArgumentsIntoOneLine) {
  PlantString(kText, "%s has %d peers (%.1f%%)\n");
  PlantString(kBuffer, "session");
  // The string argument is passed as its guest address. The format's %% gives a single percent
  // sign, and its final newline does not appear in the captured line.
  fnd::FrameworkTrace(kText, vdk::guest::VarArgs::FromHost({kBuffer, 3, 37.5}));
  EXPECT_EQ(OnlineLines(), std::vector<std::string>{"session has 3 peers (37.5%)"});
}

TEST_F(DiagnosticTraceTest, ATraceLongerThanItsBufferIsCutInsideIt) {
  PlantString(kText, "%s");
  PlantString(kBuffer, std::string(300, 'x'));
  fnd::FrameworkTrace(kText, vdk::guest::VarArgs::FromHost({kBuffer}));
  ASSERT_EQ(OnlineLines().size(), 1u);
  // 255 characters plus a terminator make 256 bytes; the remaining 45 of the 300 are dropped, not
  // carried into a second line.
  EXPECT_EQ(OnlineLines()[0], std::string(255, 'x'));
}

TEST_F(DiagnosticTraceTest, TraceTextPrintsTheTextAsItIs) {
  // Taken as a format, "% d" would be a conversion that reads an argument nobody passed. The
  // unchanged text shows that no formatting takes place.
  PlantString(kText, "100% done");
  fnd::FrameworkTraceText(kText);
  EXPECT_EQ(OnlineLines(), std::vector<std::string>{"100% done"});
}

TEST_F(DiagnosticTraceTest, LevelsOneToFiveHaveDistinctNamesSixNoneAndOthersTheFallback) {
  std::vector<std::string> names;
  for (int32_t level = 1; level <= 5; ++level) {
    // The result is the guest address of the name, with 0 for no name, so it is checked before the
    // string is read.
    const uint32_t name = fnd::LogLevelName(level);
    ASSERT_NE(name, 0u) << level;
    names.push_back(ReadString(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Error", "Warning", "Info", "Debug", "Verbose"}));
  // Level 6 gives a null address, while other values outside 1 to 5 give the text "Unknown". A
  // caller has to handle both outcomes.
  EXPECT_EQ(fnd::LogLevelName(6), 0u);
  for (const int32_t level : {0, 7, -1, 1000}) {
    EXPECT_EQ(ReadString(fnd::LogLevelName(level)), "Unknown") << level;
  }
}

TEST_F(DiagnosticTraceTest, ValidLevelsAreZeroToFive) {
  // Validity and naming differ at the low end: 0 is valid here although its name is the fallback.
  // The negative cases would read as large numbers if the level were taken as unsigned.
  const struct {
    int32_t level;
    uint32_t valid;
  } cases[] = {{-1, 0}, {0, 1}, {3, 1}, {5, 1}, {6, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(fnd::IsValidLogLevel(c.level), c.valid) << c.level;
}

TEST_F(DiagnosticTraceTest, ALevelNameIsAppendedInItsFormatAndCutToTheCapacity) {
  PlantString(kBuffer, "line ");
  fnd::AppendLogLevelName(0, kBuffer, 64, 2);
  EXPECT_EQ(ReadString(kBuffer), "line [Warning] ");
  fnd::AppendLogLevelName(0, kBuffer, 64, 6);  // no name: unchanged
  EXPECT_EQ(ReadString(kBuffer), "line [Warning] ");

  PlantString(kBuffer, "ab");
  // A marker in the first byte past the capacity of 6. "ab" and "[Er" take five bytes and the
  // terminator the sixth, so the marker must survive.
  PlantU8(kBuffer + 6, 0x5A);
  fnd::AppendLogLevelName(0, kBuffer, 6, 1);  // room for three characters and the terminator
  EXPECT_EQ(ReadString(kBuffer), "ab[Er");
  EXPECT_EQ(ReadU8(kBuffer + 6), 0x5A);

  // Four 'z' bytes fill the whole capacity, so the end of the text cannot be found within it and
  // the last byte must stay as it was.
  PlantBytes(kBuffer, std::vector<uint8_t>(4, 'z'));  // no terminator within the capacity
  fnd::AppendLogLevelName(0, kBuffer, 4, 1);
  EXPECT_EQ(ReadU8(kBuffer + 3), 'z');
}

TEST_F(DiagnosticTraceTest, AStreamSinkWithoutAStreamWritesToStandardOutput) {
  EXPECT_EQ(fnd::StreamLogSinkInit(kSink, 0), kSink);
  EXPECT_EQ(ReadU32(kSink), fnd::StreamLogSinkTable());
  // The word at +4 holds the stream. The 0 passed to the init is replaced by the standard output
  // stream when the sink is made, not looked up at each write.
  EXPECT_EQ(ReadU32(kSink + 4), fnd::kStandardOutputStream);
  PlantMessage("joined\n");
  // The call goes through the table stored in the sink's first word, so it also checks that the
  // init planted a table with a working write slot.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(fnd::kLogSinkWriteSlot, kSink, kMessage);
  EXPECT_EQ(OnlineLines(), std::vector<std::string>{"joined"});
}

TEST_F(DiagnosticTraceTest, TheDebuggerSinkWritesOneLinePerMessage) {
  EXPECT_EQ(fnd::DebugLogSinkInit(kSink), kSink);
  PlantMessage("left");
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(fnd::kLogSinkWriteSlot, kSink, kMessage);
  PlantU32(kMessage, 0);  // a null text prints as printf prints it
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(fnd::kLogSinkWriteSlot, kSink, kMessage);
  EXPECT_EQ(OnlineLines(), (std::vector<std::string>{"left", "(null)"}));
}

TEST_F(DiagnosticTraceTest, ASinksDeletingDestructorLeavesTheBaseIdentity) {
  fnd::StreamLogSinkInit(kSink, 0);
  // Slot 0 is the deleting destructor. Flags are 0 because kSink is a fixed address, not a heap
  // block to be freed; the sink stays readable for the check of its table below.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kSink, 0u)), kSink);
  EXPECT_EQ(ReadU32(kSink), fnd::LogSinkBaseTable());
}

class FileLogSinkTest : public DiagnosticTraceTest {
 protected:
  void SetUp() override {
    DiagnosticTraceTest::SetUp();
    // The roots must be configured before the drive is mounted, since they decide which host
    // folder stands behind it.
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
  }
  void TearDown() override {
    // Drops the roots while the temporary tree still exists: tree_ is a member and goes only after
    // TearDown, so the global file system keeps no path into a deleted folder.
    vdk::files::FileSystem::Get().Configure({});
    DiagnosticTraceTest::TearDown();
  }
  // All names share kPath, so a returned address is good only until the next call. "a.log" becomes
  // z:\a.log, which Contents finds on the host as cache/utility/a.log.
  uint32_t Path(const std::string& name) {
    PlantString(kPath, "z:\\" + name);
    return kPath;
  }
  std::string Contents(const std::string& name) const {
    const std::string host = "cache/utility/" + name;
    // The marker keeps a file that was never created apart from an empty one, which reads as "".
    return tree_.Exists(host) ? tree_.Read(host) : std::string("<missing>");
  }
  void Write(const std::string& text) {
    PlantMessage(text);
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(fnd::kLogSinkWriteSlot, kSink, kMessage);
  }

  tavo::test::TempTree tree_;
};

TEST_F(FileLogSinkTest, WritesWithoutAFileDoNothingAndAnOpenFileTakesEachMessageAtOnce) {
  EXPECT_EQ(fnd::FileLogSinkInit(kSink), kSink);
  EXPECT_EQ(ReadU32(kSink), fnd::FileLogSinkTable());
  EXPECT_EQ(ReadU32(kSink + 4), 0u);
  // With 0 in the file word the message is dropped, not kept for later: "lost" is absent from the
  // file opened next. A flush without a file still reports 0.
  Write("lost");
  EXPECT_EQ(fnd::FileLogSinkFlush(kSink), 0);

  ASSERT_EQ(fnd::FileLogSinkOpen(kSink, Path("framework.log")), 1u);
  EXPECT_NE(ReadU32(kSink + 4), 0u);
  Write("first\n");
  Write("second\n");
  EXPECT_EQ(Contents("framework.log"), "first\nsecond\n");  // flushed after each message
  EXPECT_EQ(fnd::FileLogSinkFlush(kSink), 0);
  // Text written to a file is not repeated in the runtime's log.
  EXPECT_TRUE(OnlineLines().empty());
  fnd::FileLogSinkDestroy(kSink);
  EXPECT_EQ(ReadU32(kSink + 4), 0u);
  EXPECT_EQ(ReadU32(kSink), fnd::LogSinkBaseTable());
}

TEST_F(FileLogSinkTest, OpeningAgainClosesTheFirstFileAndAppendsToAnExistingOne) {
  tree_.Write("cache/utility/b.log", "earlier\n");
  fnd::FileLogSinkInit(kSink);
  ASSERT_EQ(fnd::FileLogSinkOpen(kSink, Path("a.log")), 1u);
  Write("to a\n");
  // The sink holds one file at a time, so "to b" reaches only the second. The text planted in
  // b.log beforehand shows that opening does not truncate.
  ASSERT_EQ(fnd::FileLogSinkOpen(kSink, Path("b.log")), 1u);
  Write("to b\n");
  EXPECT_EQ(Contents("a.log"), "to a\n");
  EXPECT_EQ(Contents("b.log"), "earlier\nto b\n");
  // The deleting destructor closes the file.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kSink, 0u)), kSink);
  EXPECT_EQ(ReadU32(kSink + 4), 0u);
}

TEST_F(FileLogSinkTest, AFailedOpenLeavesTheSinkWithoutAFile) {
  fnd::FileLogSinkInit(kSink);
  ASSERT_EQ(fnd::FileLogSinkOpen(kSink, Path("a.log")), 1u);
  EXPECT_EQ(fnd::FileLogSinkOpen(kSink, Path("missing\\folder\\x.log")), 0u);
  // The failed open has already given up a.log, so the sink does not fall back to it. That file
  // exists but stays empty, which is why "" and not "<missing>" is expected below.
  EXPECT_EQ(ReadU32(kSink + 4), 0u);
  Write("lost\n");
  EXPECT_EQ(Contents("a.log"), "");
}

// --- Logger -------------------------------------------------------------------------------------

constexpr std::array<uint32_t, 6> kMemberSlots{Double(0), Double(1), Double(2),
                                               Double(3), Double(4), Double(5)};
// A logger class of a user: the base's destructor, its own slot 3.
constexpr std::array<uint32_t, 4> kUserLoggerSlots{fnd::kLoggerDeletingDestructorEntry.kAddress, 0,
                                                   0, Double(3)};
constinit const fnd::FrameworkClass kMemberClass{"Member", kMemberSlots};
// Its slot 3 is the same double as slot 3 of the member class, so the recorded object name is what
// tells "logger.3" from "B.3".
constinit const fnd::FrameworkClass kUserLoggerClass{"UserLogger", kUserLoggerSlots};

class LoggerTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Members: slot 0 records its destruction; the formatter's slots 1 to 5 and the logger's
    // slot 3 record their calls.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(0), [this](uint32_t self, uint32_t flags) {
      // The flags are recorded too, so a test can see which value an owner passes when it destroys
      // a member.
      calls_.push_back("destroy " + Name(self) + " " + std::to_string(flags));
      return self;
    });
    for (uint32_t slot = 1; slot <= 5; ++slot) {
      RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
          Double(slot), [this, slot](uint32_t self, uint32_t a, uint32_t b, uint32_t c) {
            calls_.push_back(Name(self) + "." + std::to_string(slot) + " " + std::to_string(a) +
                             " " + std::to_string(b) + " " + std::to_string(c));
          });
    }
    member_table_ = kMemberClass.Table();
    logger_table_ = kUserLoggerClass.Table();
    for (uint32_t i = 0; i < 3; ++i)
      PlantU32(Member(i), member_table_);
    // Only the table word is planted. The member words at +4, +8 and +12 are left alone, and the
    // first test relies on their reading as 0.
    PlantU32(kLogger, logger_table_);
  }

  static uint32_t Member(uint32_t i) { return kMembers + 16 * i; }
  static std::string Name(uint32_t object) {
    if (object == kLogger) return "logger";
    // Members are named by position: 0x82600710 is 16 bytes past kMembers, so it is 'B'.
    return std::string(1, static_cast<char>('A' + (object - kMembers) / 16));
  }

  std::vector<std::string> calls_;
  uint32_t member_table_ = 0;
  uint32_t logger_table_ = 0;
};

TEST_F(LoggerTest, MemberAIsDestroyedOnlyWhenAskedAndBAndCAlways) {
  fnd::LoggerSetMemberA(kLogger, Member(0), 1);  // no previous member: nothing destroyed
  // The last argument decides the fate of the member being replaced, not of the new one. With 0, A
  // is dropped without a destroy call; the next set passes 1 and destroys B.
  fnd::LoggerSetMemberA(kLogger, Member(1), 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadU32(kLogger + 4), Member(1));
  fnd::LoggerSetMemberA(kLogger, Member(2), 1);
  EXPECT_EQ(calls_, std::vector<std::string>{"destroy B 1"});

  calls_.clear();
  fnd::LoggerSetFormatter(kLogger, Member(0));
  fnd::LoggerSetFormatter(kLogger, Member(1));
  fnd::LoggerSetMemberC(kLogger, Member(2));
  fnd::LoggerSetMemberC(kLogger, 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"destroy A 1", "destroy C 1"}));
  EXPECT_EQ(ReadU32(kLogger + 8), Member(1));
  EXPECT_EQ(ReadU32(kLogger + 12), 0u);
}

TEST_F(LoggerTest, DestructionTakesBThenAThenCAndSkipsEmptyMembers) {
  PlantU32(kLogger + 4, Member(0));
  PlantU32(kLogger + 8, Member(1));
  PlantU32(kLogger + 12, Member(2));
  fnd::TripleOwnerDestroy(kLogger);
  EXPECT_EQ(calls_, (std::vector<std::string>{"destroy B 1", "destroy A 1", "destroy C 1"}));
  EXPECT_EQ(ReadU32(kLogger), fnd::LoggerTable());

  calls_.clear();
  // The destruction above left the base table in the first word, so the user class's table is
  // planted again. The word at +8 is not: the expected "destroy B 1" relies on its still holding
  // the second member.
  PlantU32(kLogger, logger_table_);
  PlantU32(kLogger + 4, 0);
  PlantU32(kLogger + 12, 0);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kLogger, 0u)), kLogger);
  EXPECT_EQ(calls_, std::vector<std::string>{"destroy B 1"});
}

TEST_F(LoggerTest, AWriteDrivesTheFormatterAroundTheLoggersOwnSlot) {
  PlantU32(kLogger + 8, Member(1));
  // The second value reaches the slots reduced by two, 12 becoming 10. The order is formatter
  // slots 1 and 2, the logger's own slot 3, then formatter slots 3, 4 and 5.
  fnd::LoggerWrite(kLogger, 7, 12, 9);
  // Slots with two arguments see whatever the third register held: only a and b' are checked.
  ASSERT_EQ(calls_.size(), 6u);
  EXPECT_EQ(calls_[0], "B.1 7 10 9");
  EXPECT_EQ(calls_[1].substr(0, 8), "B.2 7 10");
  EXPECT_EQ(calls_[2], "logger.3 7 10 9");
  EXPECT_EQ(calls_[3].substr(0, 8), "B.3 7 10");
  EXPECT_EQ(calls_[4].substr(0, 8), "B.4 7 10");
  EXPECT_EQ(calls_[5].substr(0, 8), "B.5 7 10");
}

TEST_F(LoggerTest, BMinusTwoWrapsAtThirtyTwoBits) {
  PlantU32(kLogger + 8, Member(1));
  // 1 - 2 is taken as unsigned, giving 4294967295; it is neither clamped to 0 nor a reason to skip
  // the write.
  fnd::LoggerWrite(kLogger, 0, 1, 0);
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_[0], "B.1 0 4294967295 0");
}

}  // namespace
