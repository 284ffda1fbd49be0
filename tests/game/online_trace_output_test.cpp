// The framework banner on the trace output and the trace channels' destructors.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/members/class_tables.h"
#include "online/core_runtime/members/trace_output.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/online_methods.h"
#include "support/log_capture.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600400;
constexpr uint32_t kTable = 0x82610000;  // a test class's table
constexpr uint32_t kText = 0x82620000;

// Gives the guest address of method 20 + n in run 53, used here as the place to register the
// delete double.
constexpr uint32_t Method(uint32_t n) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(20 + n);
}

// Global because Deleted is registered as a plain function and has nowhere else to record. SetUp
// empties it so that calls don't leak between tests.
std::vector<std::string> g_calls;

class TraceOutputTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(TraceOutputTest, TheBannerPrintsThreeLinesOnTheTraceOutput) {
  tavo::test::LogCapture capture;
  tavo::test::ScopedLogLevel level(fw::OnlineLog(), spdlog::level::info);
  PlantString(kText, "tavo");
  core::PrintFrameworkBanner(kText);
  std::vector<std::string> lines;
  // Keeps just the info lines of the online logger and cuts their prefix, so other log output
  // can't upset the exact comparison.
  for (const std::string& line : capture.Lines()) {
    const std::string prefix = "[online] [info] ";
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"tavo 1.3.10.55159", "online framework",
                                             "online framework"}));
}

// Stands in for a member's deleting destructor. It notes the object and the flags and frees
// nothing, so the planted members need no heap memory behind them.
void Deleted(uint32_t object, uint32_t flags) {
  g_calls.push_back("delete " + std::to_string(object) + " " + std::to_string(flags));
}

TEST_F(TraceOutputTest, TraceChannelsDeleteTheirMembersHeaderFirst) {
  RegisterTyped<&Deleted>(Method(5));
  // The first word of a class table is the deleting destructor. All three members share this table
  // and are told apart by their addresses in the recorded calls.
  PlantU32(kTable, Method(5));
  for (const uint32_t member : {kOther, kOther + 0x10, kOther + 0x20})
    PlantU32(member, kTable);
  PlantU32(kObject + 4, kOther);          // output
  PlantU32(kObject + 8, kOther + 0x10);   // header
  PlantU32(kObject + 12, kOther + 0x20);  // third
  core::TraceChannelDerivedDestroy(kObject);
  // After the derived destructor the object carries the trace channel's table again, as is usual
  // when destruction reaches the base class.
  EXPECT_EQ(ReadU32(kObject), core::RuntimeSmallClassTable(core::RuntimeSmallClass::kTraceChannel));
  // The order is the header at +8, then the output at +4, then the third at +12, so it doesn't
  // follow the layout. Flag 1 asks each member to free itself as well.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + std::to_string(kOther + 0x10) + " 1",
                                               "delete " + std::to_string(kOther) + " 1",
                                               "delete " + std::to_string(kOther + 0x20) + " 1"}));
  g_calls.clear();
  // Null members must be skipped without a call, so only the third one is recorded.
  PlantU32(kObject + 4, 0);
  PlantU32(kObject + 8, 0);
  PlantU32(kObject + 12, kOther);
  core::TraceChannelDestroy(kObject);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + std::to_string(kOther) + " 1"}));
  // A trace output object goes back to the framework allocator (checked by the heap).
  const uint32_t output = core::FrameworkAllocate(4, core::AllocationCategory::kObject);
  PlantU32(output, core::RuntimeSmallClassTable(core::RuntimeSmallClass::kTraceOutput));
  // Slot 0 with flag 1 destroys and frees the object, so it must have come from FrameworkAllocate
  // and must not be used afterwards.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, output, 1u);
}

}  // namespace
