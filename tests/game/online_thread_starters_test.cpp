// The two starters that store a thread's run target: the bound (member-function) thread and the
// function thread. Each stores its words, starts the thread, runs the target with the stored
// values, and a second start of the same object while its cell holds the handle is refused with
// 0xE000000E and creates nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connections/core/priority_shuffler.h"
#include "online/connections/core/worker_pool.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"
#include "support/test_gate.h"

namespace {

namespace conn = tavo::online::connections;
namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

constexpr vdk::own::Block kRun = tavo::online::MethodRun(49, tavo::online::MethodGroup::kTasks);
constexpr uint32_t kBody = kRun.Address(63);
constexpr uint32_t kThread = 0x82760000;  // 48 bytes: the larger of the two records
constexpr uint32_t kName = 0x82760100;
constexpr uint32_t kNameText = 0x82760110;

struct Starter {
  const char* what;
  std::function<void()> init;
  std::function<bool()> start;
  std::vector<std::pair<uint32_t, uint32_t>> words;  // (offset, value) after the start
  uint32_t flag_offset;
  uint32_t first, second;  // what the body is called with
  std::function<void()> destroy;
};

class OnlineThreadStartersTest : public OnlineTest {};

TEST_F(OnlineThreadStartersTest, AStarterStoresItsTargetRunsItAndRefusesASecondStart) {
  PlantString(kNameText, "starter");
  tavo::online::strings::StringFromCString(kName, kNameText);
  const Starter starters[] = {
      {"bound", [] { so::MethodThreadInit(kThread, kName, 0); },
       [] { return conn::StartBoundThread(kThread, 0x1000, kBody, 8, 0x55, 1); },
       {{28, kBody}, {32, 8}, {36, 0x1000}, {40, 0x55}}, 44,
       0x1008, 0x55,  // the target plus the this-adjustment, the argument
       [] { so::MethodThreadDestroy(kThread); }},
      {"function", [] { so::FunctionThreadInit(kThread, kName, 0); },
       [] { return conn::StartFunctionThread(kThread, 0xA1, kBody, 0xE2, 1); },
       {{28, kBody}, {32, 0xA1}, {36, 0xE2}}, 40,
       0xA1, 0xE2,  // the argument, the extra word
       [] { so::DeleteFunctionThread(kThread, 0); }},
  };
  for (const Starter& s : starters) {
    SCOPED_TRACE(s.what);
    TestGate release;
    uint32_t seen_first = 0;
    uint32_t seen_second = 0;
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t first, uint32_t second) {
      seen_first = first;
      seen_second = second;
      release.WaitOpen();
      return 0u;
    });
    s.init();
    ASSERT_TRUE(s.start());
    for (const auto& [offset, value] : s.words)
      EXPECT_EQ(ReadU32(kThread + offset), value) << offset;
    EXPECT_EQ(ReadU8(kThread + s.flag_offset), 1u);
    ser::ClearSystemError();
    const uint32_t handle = ReadU32(ReadU32(kThread + 12));
    EXPECT_FALSE(s.start());
    EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
    EXPECT_EQ(ReadU32(ReadU32(kThread + 12)), handle);
    release.Open();
    ASSERT_TRUE(so::JoinThread(kThread, 20000));
    EXPECT_EQ(seen_first, s.first);
    EXPECT_EQ(seen_second, s.second);
    s.destroy();
  }
  tavo::online::strings::StringDestroy(kName);
}

}  // namespace
