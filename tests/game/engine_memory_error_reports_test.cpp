// The memory manager's error reports from another thread (the sound engine allocates from its
// own threads) while the main thread works on the error records: neither loses the other's record.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <vdk/trace.h>
#include <vdkruntime/guest_thread.h>

#include "engine/memory/memory_internal.h"
#include "error_records_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using script::errors::test::ErrorRecordsTest;
using script::errors::test::kFree;
using script::errors::test::Slot;

// The main thread, inside ClearError between freeing the record and closing the gap behind it,
// waits there until the other thread has recorded its report (its report print follows the
// record), or, when it cannot record while the clear goes on, a while longer. Installed as the
// trace probe.
thread_local bool tls_hold = false;
thread_local bool tls_reporter = false;
std::atomic<bool> g_reported{false};

void HoldInsideClear(const char* name, vdk::PPCContext*) {
  if (std::strcmp(name, "DebugPrint") != 0) return;
  if (tls_reporter) {
    g_reported = true;
    return;
  }
  if (!tls_hold) return;
  tls_hold = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (!g_reported.load() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
}

class ErrorReportsTest : public ErrorRecordsTest {
 protected:
  void SetUp() override {
    ErrorRecordsTest::SetUp();
    script::errors::kInitErrorRecords();
    *kHeapModule = 4;
    g_reported = false;
    vdk::trace::SetProbeHook(&HoldInsideClear);
  }
  void TearDown() override {
    vdk::trace::SetProbeHook(nullptr);
    ErrorRecordsTest::TearDown();
  }
};

TEST_F(ErrorReportsTest, AReportFromAnotherThreadDuringAClearIsKept) {
  Raise(1, 7, 1, 5);  // two records of another module, contexts 1 and 2
  Raise(1, 7, 2, 6);
  auto sound = vdk::runtime::GuestThread::Create(memory());
  ASSERT_NE(sound, nullptr);
  std::thread reporter([&] {
    sound->Bind();
    tls_reporter = true;
    RaiseHeapError(kGeneralOutOfMemory);  // context 0, not fatal
    vdk::runtime::GuestThread::Unbind();
  });
  tls_hold = true;
  script::errors::kClearError(1);
  reporter.join();
  // On a loaded machine the report may be recorded before the clear begins; the freed last slot
  // then keeps the moved record's module byte (a free slot keeps its module), so only its code and
  // context say it is free.
  std::vector<Slot> table = Table();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (Slot{6, 7, 2}));
  EXPECT_EQ(table[1], (Slot{32, 4, 0}));
  EXPECT_EQ(table[2].code, kFree.code);
  EXPECT_EQ(table[2].context, kFree.context);
}

}  // namespace
}  // namespace tavo::engine::memory::test
