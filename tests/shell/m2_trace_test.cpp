// The shell's probe routine for the trace hook and the marker reader's object hook.
#include "m2_trace.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <support/guest_test.h>
#include <support/log_capture.h>

#include <vdk/trace.h>
#include <vdkruntime/logging.h>

namespace {

using vdk::trace::SubTraceName;

// Names with static storage, so their c_str() pointers stay valid after Enter returns, unlike the
// temporary names built in EnterAddress.
constexpr auto kObjectTraceStart = SubTraceName(0x823E4AC8);
constexpr auto kOrdinary = SubTraceName(0x8228AED8);

const std::vector<uint32_t> kProbeTable = {
    0x822019E0, 0x822065D8, 0x82204830, 0x822308E0, 0x822309F0, 0x82230A58, 0x82230C18, 0x82366910,
    0x823681C0, 0x823C2D08, 0x82550FF0, 0x826B8650, 0x826B8A30, 0x826BF880, 0x826CAB60, 0x8249E3C0,
};

// Gives the guest context recognisable register values, so the expected log lines can be written
// out in full, and captures the "core" category at info level.
class M2TraceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Counts and once-only lines outlive a single test. Without the reset, a line already written
    // by an earlier test would be missing here.
    tavo::testing::ResetProbeState();
    ctx().r1.u64 = 0x7000FF00;
    ctx().r31.u64 = 0x40001234;
    ctx().r3.u64 = 0x00000055;
    ctx().lr = 0x1'8200ABCDull;  // only the low half is printed
  }
  void TearDown() override {
    // The hook is global to the trace module, so it has to be cleared or later tests would run
    // with probes they did not install.
    vdk::trace::SetProbeHook(nullptr);
    GuestTest::TearDown();
  }

  // Left to each test to call, because some check what happens with no hook set.
  static void InstallProbes() { vdk::trace::SetProbeHook(&tavo::ProbeEntry); }
  // Takes the same entry point that traced functions use, so the tests cover the hook call as well
  // as the probe routine.
  void Enter(const char* name) { vdk::trace::M2Enter(name, &ctx()); }
  void EnterAddress(uint32_t address, int times = 1) {
    // The hook receives the name's pointer; the probes read it only during the call.
    const auto name = SubTraceName(address);
    for (int i = 0; i < times; ++i)
      Enter(name.c_str());
  }

  // Captured lines holding the text, without the "[core] [info] " prefix.
  std::vector<std::string> LinesWith(std::string_view text) const {
    std::vector<std::string> found;
    for (const std::string& line : capture_.Lines()) {
      if (line.find(text) == std::string::npos) continue;
      // The inner find locates the first "] " and the outer one the second. In "[core] [info] M2
      // x" they are at 5 and 12, so the message starts at 14. With no "] " at all, npos + 2 wraps
      // round to 1, the second search fails as well and the whole line is kept.
      const size_t message = line.find("] ", line.find("] ") + 2);
      found.push_back(message == std::string::npos ? line : line.substr(message + 2));
    }
    return found;
  }
  // All M2 lines come first, then the M3 lines, so the result does not show how the two kinds were
  // interleaved.
  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines = LinesWith("M2 ");
    for (std::string& line : LinesWith("M3 "))
      lines.push_back(std::move(line));
    return lines;
  }

  // Declared before level_, whose initialiser uses it.
  const vdk::LogCategoryId core_ = vdk::RegisterLogCategory("core");
  tavo::test::ScopedLogLevel level_{core_, spdlog::level::info};
  tavo::test::LogCapture capture_;
};

TEST_F(M2TraceTest, WithoutTheProbeRoutineNothingIsLoggedButTheLastFunctionIsKept) {
  // Each of these entries except the last would write a line with the probes installed: the object
  // trace, the guest entry, the video kit range and a counted probe.
  Enter(kObjectTraceStart.c_str());
  Enter("__imp__xstart");
  EnterAddress(0x8280C600);
  EnterAddress(0x822019E0);
  Enter(kOrdinary.c_str());
  EXPECT_TRUE(TraceLines().empty());
  // The last entry uses kOrdinary because its text outlives the call; a name from EnterAddress
  // would be gone by now.
  EXPECT_EQ(vdk::trace::LastFunction(), kOrdinary.c_str());
  EXPECT_EQ(vdk::trace::LastContext(), &ctx());

  // The object trace went on only if the probe routine saw the first-marker routine.
  InstallProbes();
  Enter(kOrdinary.c_str());
  EXPECT_TRUE(LinesWith("M2 object_call").empty());
}

TEST_F(M2TraceTest, ObjectTraceListsTheFirst128EntriesFromTheFirstMarkerRoutineOn) {
  InstallProbes();
  Enter(kOrdinary.c_str());
  EXPECT_TRUE(LinesWith("M2 object_call").empty());

  Enter(kObjectTraceStart.c_str());
  // With the start itself and the repeat below that makes 302 entries, of which 128 are listed:
  // the start and the first 127 ordinary ones. A restart would add more lines.
  for (int i = 0; i < 300; ++i)
    Enter(kOrdinary.c_str());
  Enter(kObjectTraceStart.c_str());  // entering it again does not restart the listing

  const std::vector<std::string> lines = LinesWith("M2 object_call");
  // Must be an assert, since front() and back() on an empty vector are undefined.
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines.front(),
            "M2 object_call function=__imp__sub_823E4AC8 sp=7000FF00 r31=40001234 lr=8200ABCD");
  EXPECT_EQ(lines.back(),
            "M2 object_call function=__imp__sub_8228AED8 sp=7000FF00 r31=40001234 lr=8200ABCD");
}

TEST_F(M2TraceTest, ObjectTraceIsPerThread) {
  InstallProbes();
  Enter(kObjectTraceStart.c_str());
  // Joined at once, so its five entries are complete before the lines are counted. The one line
  // expected is the start routine on the main thread.
  std::thread([] {
    vdk::PPCContext other{};
    for (int i = 0; i < 5; ++i)
      vdk::trace::M2Enter(kOrdinary.c_str(), &other);
  }).join();
  EXPECT_EQ(LinesWith("M2 object_call").size(), 1u);
}

TEST_F(M2TraceTest, EveryProbeFunctionLogsItsCountAtPowersOfTwo) {
  InstallProbes();
  for (uint32_t address : kProbeTable) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    const std::string expected_prefix = fmt::format("M3 probe function={:08X} ", address);
    // Ten entries pass the counts 1, 2, 4 and 8 but not 16, so four lines are due and counts such
    // as 3 or 10 stay silent.
    EnterAddress(address, 10);
    EXPECT_EQ(
        LinesWith(expected_prefix),
        (std::vector<std::string>{
            expected_prefix + "count=1 lr=8200ABCD", expected_prefix + "count=2 lr=8200ABCD",
            expected_prefix + "count=4 lr=8200ABCD", expected_prefix + "count=8 lr=8200ABCD"}));
  }
}

TEST_F(M2TraceTest, ProbeCountsAreSharedByAllThreads) {
  InstallProbes();
  constexpr auto kProbe = SubTraceName(0x826CAB60);
  std::vector<std::thread> threads;
  // 4 * 64 = 256 = 2^8, giving nine powers from 2^0 to 2^8. Counts kept per thread would give
  // seven lines each, 28 in all, and never reach 256.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      vdk::PPCContext other{};
      for (int i = 0; i < 64; ++i)
        vdk::trace::M2Enter(kProbe.c_str(), &other);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // 256 entries: counts 1, 2, 4, ..., 256, each logged once.
  EXPECT_EQ(LinesWith("M3 probe function=826CAB60").size(), 9u);
  EXPECT_EQ(LinesWith("count=256 ").size(), 1u);
}

struct TailCase {
  const char* name;
  uint32_t address;
};

TEST_F(M2TraceTest, TheNameTailIsReadAsAGuestAddressOnlyWhenItIsHexadecimal) {
  // Address 0 stands for "no address". The last eight characters must all be hex digits: "2019E0"
  // is too short, and "-822019E", "+822019E", "0x2019E0" and " 822019E" are exactly eight long but
  // hold a sign, a prefix or a space that a lenient number parser would accept.
  const TailCase cases[] = {
      {"__imp__sub_822019E0", 0x822019E0},
      {"sub_826cab60", 0x826CAB60},
      {"822019E0", 0x822019E0},
      {"__imp____savegprlr_24", 0},
      {"__imp____restfpr_14", 0},
      {"xstart", 0},
      {"2019E0", 0},
      {"", 0},
      {"__imp__-822019E", 0},
      {"__imp__0x2019E0", 0},
      {"__imp__+822019E", 0},
      {"__imp__ 822019E", 0},
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(tavo::TraceNameAddress(c.name), c.address) << '"' << c.name << '"';
  }
}

TEST_F(M2TraceTest, RegisterSaveRoutinesMatchNothing) {
  InstallProbes();
  Enter("__imp____savegprlr_24");
  Enter("__imp____restgprlr_24");
  EXPECT_TRUE(TraceLines().empty());
}

TEST_F(M2TraceTest, TheVideoKitLineCoversExactlyItsCodeRange) {
  InstallProbes();
  // Both ends are tested on each side: 8280C600 is the first address that counts and 828225E3 the
  // last.
  const std::pair<uint32_t, bool> cases[] = {
      {0x8280C5FF, false}, {0x8280C600, true},  {0x82815000, true},
      {0x828225E3, true},  {0x828225E4, false},
  };
  for (const auto& [address, logged] : cases) {
    // The line is written once only, so without a reset the second address inside the range would
    // stay silent and look as if it were outside.
    tavo::testing::ResetProbeState();
    tavo::test::LogCapture capture;
    EnterAddress(address);
    EXPECT_EQ(capture.Contains(fmt::format("M2 bink_code_entered function={:08X}", address)),
              logged)
        << std::hex << address;
  }
}

TEST_F(M2TraceTest, TheVideoKitLineIsWrittenOnceForTheFirstFunctionEntered) {
  InstallProbes();
  // Not the start of the range, so the line must name the function actually entered. The later
  // entries, one of them on another thread, show that once means once for all threads.
  EnterAddress(0x82815000);
  EnterAddress(0x8280C600, 3);
  std::thread([] {
    vdk::PPCContext other{};
    // The temporary name lives until the end of the full expression, so its pointer is valid
    // throughout the call.
    vdk::trace::M2Enter(SubTraceName(0x828225E3).c_str(), &other);
  }).join();
  EXPECT_EQ(LinesWith("M2 bink_code_entered"),
            (std::vector<std::string>{"M2 bink_code_entered function=82815000"}));
}

TEST_F(M2TraceTest, RacingThreadsWriteTheVideoKitLineOnce) {
  InstallProbes();
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      vdk::PPCContext other{};
      // The eight addresses run from 8280C600 to 8280CD00, all inside the range, so any thread may
      // win. That is why only the number of lines is checked, not the function named.
      const auto name = SubTraceName(0x8280C600 + 0x100 * t);
      vdk::trace::M2Enter(name.c_str(), &other);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(LinesWith("M2 bink_code_entered").size(), 1u);
}

TEST_F(M2TraceTest, TheGuestEntryLineIsWrittenOnceForEitherName) {
  InstallProbes();
  // Both spellings share one once-only state: whichever comes first writes the line and the other
  // adds nothing.
  Enter("__imp__xstart");
  Enter("xstart");
  Enter("__imp__xstart");
  EXPECT_EQ(
      LinesWith("M2 guest_entry_executed"),
      (std::vector<std::string>{"M2 guest_entry_executed pc=820E13F8 lr=8200ABCD sp=7000FF00"}));
  Enter("__imp__xstart_");  // only the exact names count
  EXPECT_EQ(LinesWith("M2 guest_entry_executed").size(), 1u);
}

TEST_F(M2TraceTest, TheGuestEntryLineAlsoComesFromTheShortName) {
  InstallProbes();
  Enter("xstart");
  EXPECT_EQ(LinesWith("M2 guest_entry_executed").size(), 1u);
}

TEST_F(M2TraceTest, TheObjectSitesLogTheDecompressorRegistersWithoutProbes) {
  // Called directly, with no hook installed. r3 changes after the first call, so the second line
  // shows that the registers are read at the time of each call.
  tavo::M2Object823E4BE8(ctx());
  ctx().r3.u64 = 0xFFFFFFFF'000000D8ull;  // only the low half is read
  tavo::M2Object823E4BF0(ctx());
  tavo::M2Object823E4BFC(ctx());
  EXPECT_EQ(LinesWith("M2 object_site"),
            (std::vector<std::string>{
                "M2 object_site=823E4BE8 object=40001234 r3=00000055 sp=7000FF00",
                "M2 object_site=823E4BF0 object=40001234 r3=000000D8 sp=7000FF00",
                "M2 object_site=823E4BFC object=40001234 r3=000000D8 sp=7000FF00"}));
}

TEST_F(M2TraceTest, TheObjectSitesFollowTheCoreLevel) {
  // The site lines are logged at info, so raising the category to warn over the fixture's level
  // must silence them.
  tavo::test::ScopedLogLevel quiet(core_, spdlog::level::warn);
  tavo::M2Object823E4BE8(ctx());
  EXPECT_TRUE(LinesWith("M2 object_site").empty());
}

// The switch is read during static initialisation, so each case starts a fresh process.
class ProbeSwitchTest : public ::testing::TestWithParam<std::optional<const char*>> {};

TEST_P(ProbeSwitchTest, ProbesAreInstalledExactlyWhenTheVariableIsSet) {
  // The threadsafe style runs the test binary again for the child, so static initialisation sees
  // the variable as set below. A plain fork would inherit the value this process read at its own
  // start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* previous = std::getenv("TAVO_M2_PROBES");
  // Copied into a string before any change, because setenv and unsetenv may invalidate the pointer
  // from getenv.
  const std::optional<std::string> saved =
      previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
  if (GetParam().has_value()) {
    setenv("TAVO_M2_PROBES", *GetParam(), 1);
  } else {
    unsetenv("TAVO_M2_PROBES");
  }
  // The child exits with 0 only if the probes were installed and ProbesEnabled() agrees. An empty
  // value counts as set, so it expects 0 just like "1".
  const int expected = GetParam().has_value() ? 0 : 1;
  EXPECT_EXIT(
      {
        const bool installed = tavo::InstallTraceProbes();
        std::_Exit(installed == tavo::ProbesEnabled() && installed ? 0 : 1);
      },
      testing::ExitedWithCode(expected), "");
  // Puts back the value found at the start, or its absence, so later tests see the same
  // environment.
  if (saved) {
    setenv("TAVO_M2_PROBES", saved->c_str(), 1);
  } else {
    unsetenv("TAVO_M2_PROBES");
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ProbeSwitchTest,
                         testing::Values(std::optional<const char*>(""),
                                         std::optional<const char*>("1"),
                                         std::optional<const char*>()));

}  // namespace
