// The online game session over a scripted console: the conditions of each step, the requests it
// sends, the flags and events that follow the completions, the facade, and the destruction that
// ends and deletes a session still held, and the steps refused when the heap has no room.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend_services_tasks_console_fixture.h"
#include "support/log_capture.h"

namespace {

namespace svc = tavo::frontend::services;
using Words = std::vector<uint32_t>;

constexpr uint32_t kH = ConsoleTaskTest::kConsoleHandle;
constexpr uint32_t kObj = ConsoleTaskTest::kSessionObject;
constexpr uint32_t kSignIn = 0x82B62000;
constexpr uint32_t kActiveUser = kSignIn + 320;
constexpr uint32_t kXuidTable = kSignIn + 352;
constexpr uint32_t kListener = 0x82100040;
constexpr uint32_t kNone = 0xFFFFFFFF;

class GameSessionTest : public ConsoleTaskTest {
 protected:
  void SetUp() override {
    ConsoleTaskTest::SetUp();
    svc::GetPlatformServices()->task_manager = kManager;
    session_ = svc::GetGameSession();
    ASSERT_NE(session_, 0u);
    PlantU32(kActiveUser, 1);
    PlantU64(kXuidTable + 16, 0x0009000000000002ull);
    RegisterDouble<void(uint32_t)>(kListener,
                                   [this](uint32_t argument) { heard_.push_back(argument); });
  }
  vdk::GuestPtr<svc::GameSession> Session() const {
    return vdk::GuestPtr<svc::GameSession>{session_};
  }
  uint32_t InSession() const { return Word(session_ + 84); }
  uint32_t Started() const { return Word(session_ + 88); }
  uint32_t Handle() const { return Word(session_ + 160); }
  // The console completes the last request.
  void CompleteLast(uint32_t status = 0) {
    Complete(requests_.back().overlapped, status);
    svc::UpdateTasks(Manager());
  }
  Words Messages() const {
    Words messages;
    for (const Request& r : requests_)
      messages.push_back(r.message);
    return messages;
  }

  uint32_t session_ = 0;
  Words heard_;
};

TEST_F(GameSessionTest, ANewSessionHoldsNothing) {
  EXPECT_EQ(Handle(), kNone);
  EXPECT_EQ(InSession(), 0u);
  EXPECT_EQ(Started(), 0u);
  for (uint32_t offset = 4; offset < 84; offset += 4) {
    if (offset % 16 != 0) { EXPECT_EQ(Word(session_ + offset), 0u) << offset; }
  }
}

TEST_F(GameSessionTest, StepsWithoutAConsoleSessionAreRefusedAndSendNothing) {
  EXPECT_FALSE(svc::kGameSessionJoin(session_));
  EXPECT_FALSE(svc::kGameSessionStart(session_));
  EXPECT_FALSE(svc::kGameSessionEnd(session_));
  EXPECT_FALSE(svc::kGameSessionLeave(session_));
  EXPECT_FALSE(svc::kGameSessionDelete(session_));
  EXPECT_FALSE(svc::kGameSessionFinish(session_));
  EXPECT_FALSE(svc::kGameSessionLiveLost(session_));
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(Word(kManager + 4), 0u);
}

TEST_F(GameSessionTest, CreateNeedsAnActiveUserAndNoSession) {
  PlantU32(kActiveUser, kNone);
  EXPECT_FALSE(svc::kGameSessionCreate(session_));
  EXPECT_TRUE(requests_.empty());
  PlantU32(kActiveUser, 1);
  PlantU32(session_ + 160, kH);
  EXPECT_FALSE(svc::kGameSessionCreate(session_));
  EXPECT_TRUE(requests_.empty());
}

TEST_F(GameSessionTest, TheWholeChainFollowsTheCompletions) {
  ASSERT_TRUE(svc::kGameSessionCreate(session_));
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].message, 0x000B0010u);
  EXPECT_EQ(requests_[0].words, (Words{kObj, 4, 1, 8, 8, session_ + 152, session_ + 92}));
  EXPECT_EQ(Handle(), kH);
  EXPECT_EQ(InSession(), 0u);
  CompleteLast();
  EXPECT_EQ(InSession(), 1u);

  ASSERT_TRUE(svc::kGameSessionJoin(session_));
  EXPECT_EQ(requests_.back().message, 0x000B0012u);
  ASSERT_EQ(requests_.back().words.size(), 5u);
  EXPECT_EQ(requests_.back().words[1], 1u);
  EXPECT_EQ(requests_.back().words[2], kXuidTable + 16);
  EXPECT_EQ(Word(requests_.back().words[3]), 0u);
  CompleteLast();

  ASSERT_TRUE(svc::kGameSessionStart(session_));
  EXPECT_EQ(requests_.back().words, (Words{kObj, 0, 0, 0}));
  CompleteLast();
  EXPECT_EQ(Started(), 1u);
  EXPECT_TRUE(svc::kGameSessionIsStarted(session_));

  ASSERT_TRUE(svc::kGameSessionEnd(session_));
  CompleteLast();
  EXPECT_EQ(Started(), 0u);

  ASSERT_TRUE(svc::kGameSessionLeave(session_));
  EXPECT_EQ(requests_.back().words[2], kXuidTable + 16);
  CompleteLast();
  EXPECT_EQ(InSession(), 0u);
  EXPECT_EQ(Handle(), kNone);
  // The handle is forgotten, so there is nothing left to delete.
  EXPECT_FALSE(svc::kGameSessionDelete(session_));
  EXPECT_EQ(Messages(), (Words{0x000B0010, 0x000B0012, 0x000B0014, 0x000B0015, 0x000B0013}));
  EXPECT_EQ(Word(kManager + 4), 0u);
}

TEST_F(GameSessionTest, AStepTheConsoleFailsLaterStillSetsItsFlag) {
  PlantU32(session_ + 160, kH);
  ASSERT_TRUE(svc::kGameSessionStart(session_));
  CompleteLast(1245);
  EXPECT_EQ(Started(), 1u);
}

// With the callbacks of a refused request run (the task keeps the code), a step refused at once
// completes as one that fails later does.
TEST_F(GameSessionTest, AStepRefusedAtOnceCompletesAsAFailedOne) {
  PlantU32(session_ + 160, kH);
  answer_ = 1245;
  ASSERT_TRUE(svc::kGameSessionStart(session_));
  EXPECT_EQ(Started(), 1u);
  svc::UpdateTasks(Manager());
  EXPECT_EQ(Word(kManager + 4), 0u);
}

// A creation the console refuses before it gives a handle leaves no session: not in one, and the
// created listeners hear 0, so nothing joins.
TEST_F(GameSessionTest, ACreationRefusedBeforeAHandleLeavesNoSession) {
  create_handle_answer_ = 1627;
  ASSERT_TRUE(svc::CreateGameSession(kListener));
  EXPECT_EQ(Handle(), kNone);
  EXPECT_EQ(InSession(), 0u);
  EXPECT_FALSE(svc::IsInGameSession());
  EXPECT_EQ(heard_, Words{0});
  svc::UpdateTasks(Manager());
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(Word(kManager + 4), 0u);
}

TEST_F(GameSessionTest, TheFacadeAddsTheListenerThenTakesTheStep) {
  ASSERT_TRUE(svc::CreateGameSession(kListener));
  EXPECT_TRUE(heard_.empty());
  CompleteLast();
  EXPECT_EQ(heard_, (Words{1}));
  EXPECT_TRUE(svc::IsInGameSession());
  // StartGameSession's listener goes on the created event too.
  ASSERT_TRUE(svc::StartGameSession(kListener));
  CompleteLast();
  EXPECT_TRUE(svc::IsGameSessionStarted());
  EXPECT_EQ(heard_, (Words{1}));
  ASSERT_TRUE(svc::FinishGameSession(7));
  EXPECT_EQ(requests_.back().message, 0x000B0015u);
  CompleteLast();
  EXPECT_FALSE(svc::IsGameSessionStarted());
  ASSERT_TRUE(svc::DeleteGameSession(7));
  EXPECT_EQ(requests_.back().message, 0x000B0011u);
  CompleteLast();
  EXPECT_EQ(Handle(), kNone);
  EXPECT_FALSE(svc::IsInGameSession());
  EXPECT_FALSE(svc::LeaveGameSession(7));
}

TEST_F(GameSessionTest, LosingTheOnlineUserDeletesTheConsoleSession) {
  ASSERT_TRUE(svc::kGameSessionCreate(session_));
  CompleteLast();
  ASSERT_TRUE(svc::kGameSessionLiveLost(session_));
  EXPECT_EQ(requests_.back().message, 0x000B0011u);
  CompleteLast();
  EXPECT_EQ(Handle(), kNone);
  EXPECT_EQ(InSession(), 0u);
  EXPECT_TRUE(svc::kGameSessionCreate(session_));
}

TEST_F(GameSessionTest, DestroyingASessionThatHoldsAHandleEndsAndDeletesItAtOnce) {
  PlantU32(session_ + 160, kH);
  svc::AddEventListener(session_ + 4, kListener);
  svc::kGameSessionDestroy(session_, 0);
  EXPECT_EQ(Messages(), (Words{0x000B0015, 0x000B0011}));
  EXPECT_EQ(requests_[0].overlapped, 0u);
  EXPECT_EQ(requests_[1].overlapped, 0u);
  EXPECT_EQ(Handle(), kNone);
  EXPECT_EQ(Word(session_ + 4), 0u);
  EXPECT_EQ(Word(session_ + 12), 0u);
}

// With no room for a step's task the step is refused (logged): nothing is sent, nothing is
// listed, the flags and the handle stay, and the same step succeeds once there is room.
TEST_F(GameSessionTest, AStepWithNoRoomForItsTaskIsRefusedAndLogged) {
  PlantU32(session_ + 160, kH);
  tavo::test::LogCapture capture;
  vdk::heap::ProcessHeap()->SetFailAll(true);
  const bool started = svc::kGameSessionStart(session_);
  vdk::heap::ProcessHeap()->SetFailAll(false);
  EXPECT_FALSE(started);
  EXPECT_TRUE(capture.Contains("no memory"));
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(Word(kManager + 4), 0u);
  EXPECT_EQ(Started(), 0u);
  EXPECT_EQ(Handle(), kH);
  ASSERT_TRUE(svc::kGameSessionStart(session_));
  CompleteLast();
  EXPECT_EQ(Started(), 1u);
}

TEST_F(GameSessionTest, NoRoomForANewSessionGivesNullAndLogs) {
  tavo::test::LogCapture capture;
  vdk::heap::ProcessHeap()->SetFailAll(true);
  const uint32_t session = svc::NewGameSession();
  vdk::heap::ProcessHeap()->SetFailAll(false);
  EXPECT_EQ(session, 0u);
  EXPECT_TRUE(capture.Contains("no memory for the game session"));
}

}  // namespace
