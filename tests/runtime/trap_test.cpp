/*
 * Feeds trap types and register values to vdk::ppc_trap and compares the exact log lines that come
 * out. The fixture commits a single guest page holding a text, leaves another address uncommitted
 * and lowers the cpu category to debug, the level at which service trap text is logged. A log
 * capture is opened just before each trap, so it holds that trap's lines alone.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/context.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/trap.h>

#include "support/log_capture.h"

namespace {

using vdk::PPCContext;

constexpr uint32_t kTextPage = 0x40000000;
constexpr uint32_t kText = kTextPage + 0x100;
constexpr uint32_t kUncommitted = 0x50000000;

class Trap : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_ = vdk::memory::GuestMemory::Create();
    ASSERT_NE(memory_, nullptr);
    base_ = memory_->base();
    // Only this page is committed, so a text starting at 0x40000FFC with 16 bytes runs 12 bytes
    // past its end.
    ASSERT_TRUE(memory_->Commit(kTextPage, 0x1000));
    const char text[] = "hello from the guest\n";
    // The text is 21 characters with its newline, the length passed in r4 below; the logged line
    // comes without the newline.
    std::memcpy(vdk::mem::Host(base_, kText), text, sizeof text);
  }

  std::unique_ptr<vdk::memory::GuestMemory> memory_;
  uint8_t* base_ = nullptr;
  tavo::test::ScopedLogLevel debug_{vdk::RegisterLogCategory("cpu"), spdlog::level::debug};
};

TEST_F(Trap, LogsByType) {
  struct Case {
    uint16_t type;
    uint64_t r3, r4;
    std::vector<std::string> lines;
  };
  // Types 20 and 26 log the text that r3 points to, while 25 logs nothing even for readable text.
  // In 0xABCD0005 the low half is 5, which cuts the text to "hello".
  const Case cases[] = {
      {0, 0, 0, {"[cpu] [warning] tw/td trap hit (type 0)"}},
      {22, 0, 0, {"[cpu] [warning] tw/td trap hit (type 22)"}},
      {20, kText, 21, {"[cpu] [debug] (service trap) hello from the guest"}},
      // Only the low 16 bits of r4 give the length.
      {26, kText, 0xABCD0005, {"[cpu] [debug] (service trap) hello"}},
      {25, kText, 21, {}},
      {7, 0, 0, {"[cpu] [warning] Unknown trap type 7"}},
      {0xFFFF, 0, 0, {"[cpu] [warning] Unknown trap type 65535"}},
      {20,
       kUncommitted,
       16,
       {"[cpu] [warning] (service trap) text at 50000000 (16 bytes) is not readable"}},
      // The text may run off the end of committed memory.
      {20,
       kTextPage + 0xFFC,
       0x10,
       {"[cpu] [warning] (service trap) text at 40000FFC (16 bytes) is not readable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    PPCContext ctx{};
    ctx.r3.u64 = c.r3;
    ctx.r4.u64 = c.r4;
    PPCContext before;
    // Copied as raw bytes because memcmp below also compares any padding, which a plain assignment
    // need not carry over.
    std::memcpy(&before, &ctx, sizeof ctx);
    tavo::test::LogCapture log;
    vdk::ppc_trap(ctx, base_, c.type);
    EXPECT_EQ(log.Lines(), c.lines);
    // The log line is a trap's only effect.
    EXPECT_EQ(std::memcmp(&ctx, &before, sizeof ctx), 0);
  }
}

// At debug level this address brings a warning that the text is not readable. Warnings still pass
// at info level, so an empty log shows that the read was not even tried.
TEST_F(Trap, ServiceTextIsNotReadBelowDebugLevel) {
  tavo::test::ScopedLogLevel info(vdk::RegisterLogCategory("cpu"), spdlog::level::info);
  PPCContext ctx{};
  ctx.r3.u64 = kUncommitted;
  ctx.r4.u64 = 16;
  tavo::test::LogCapture log;
  vdk::ppc_trap(ctx, base_, 20);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
