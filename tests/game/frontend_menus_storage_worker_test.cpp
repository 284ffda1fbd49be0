// The storage-dialog worker on its own guest thread, driven by scripted answers of the device
// selector and the system boxes: each of its eight states, a device removed at the states that
// look at it, the no-space box at 14 and 15 free units, a pending save written once on the main
// thread, and one worker at a time after the state was reset under a running worker.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/notifications.h>

#include "engine/game/game_api.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/storage_api.h"
#include "frontend/ui/ui_api.h"
#include "script/input/controls_api.h"
#include "game/frontend_menus_storage_fixture.h"

namespace {

namespace menus = tavo::frontend::menus;
namespace sys = vdk::system;

// The storage block's words (storage_records.h), planted and read by address.
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kDeviceId = kStorage + 16;
constexpr uint32_t kDeclined = kStorage + 21;
constexpr uint32_t kInProgress = kStorage + 28;
constexpr uint32_t kWorkerThread = kStorage + 40;
constexpr uint32_t kDeviceLost = kStorage + 48;
constexpr uint32_t kSavePending = kStorage + 52;
constexpr uint32_t kPendingName = kStorage + 59;
constexpr uint32_t kDialogState = kStorage + 0x150 + 68;
constexpr uint32_t kForgotten = kStorage + 0x1AC;
constexpr uint32_t kRunningWorker = kStorage + 0x1B0;
// The front end's text id table and the texts the double answers with.
constexpr uint32_t kTextIdTable = 0x82B58100;
constexpr uint32_t kTexts = 0x82A00000;

// The system boxes, shown by a presenter the test answers.
class ScriptedBoxes : public sys::MessageBoxPresenter {
 public:
  void Show(const sys::MessageBoxRequest& request, std::function<void(uint32_t)> answer) override {
    std::lock_guard lock(mutex_);
    pending_.push_back({request.title, std::move(answer)});
  }
  // The oldest box's title, or empty while none is shown.
  std::string Oldest() {
    std::lock_guard lock(mutex_);
    return pending_.empty() ? std::string() : pending_.front().title;
  }
  void AnswerOldest(uint32_t button) {
    std::function<void(uint32_t)> answer;
    {
      std::lock_guard lock(mutex_);
      answer = std::move(pending_.front().answer);
      pending_.pop_front();
    }
    answer(button);
  }

 private:
  struct Box {
    std::string title;
    std::function<void(uint32_t)> answer;
  };
  std::mutex mutex_;
  std::deque<Box> pending_;
};

// One scripted answer: the title of the box expected, something done before answering, the
// button.
struct Answer {
  std::string title;
  std::function<void()> before;
  uint32_t button;
};

class StorageWorkerTest : public tavo::test::StorageContentTest {
 protected:
  void SetUp() override {
    StorageContentTest::SetUp();
    boxes_ = std::make_shared<ScriptedBoxes>();
    sys::SetMessageBoxPresenter(boxes_);
    for (uint32_t entry = 160; entry < 200; ++entry) {
      PlantU32(kTextIdTable + 4 * entry, 1000 + entry);
      PlantString(kTexts + 64 * (entry - 160), "T" + std::to_string(entry));
    }
    RegisterDouble(tavo::frontend::ui::kGetLocalizedText, [](uint32_t id) -> uint32_t {
      return id >= 1160 && id < 1200 ? kTexts + 64 * (id - 1160) : 0;
    });
    RegisterDouble(tavo::engine::game::kIsGamePaused, [this]() -> uint8_t { return paused_; });
    RegisterDouble(tavo::engine::game::kPauseGame, [this]() { paused_ = 1; });
    RegisterDouble(tavo::engine::game::kResumeGame, [this]() { paused_ = 0; });
    RegisterDouble(menus::kSaveGameToStorage, [this](uint32_t name, uint8_t) -> uint8_t {
      saves_.push_back(ReadString(name, 255));
      save_threads_.push_back(std::this_thread::get_id());
      in_progress_at_save_.push_back(ReadU8(kInProgress));
      return 1;
    });
  }
  void TearDown() override {
    sys::SetMessageBoxPresenter(nullptr);
    StorageContentTest::TearDown();
  }

 public:
  void PendSave(const std::string& name) {
    PlantU32(kSavePending, 1);
    PlantString(kPendingName, name);
  }

 protected:
  // Runs the main thread's frame pass while the worker runs, answering its boxes in order;
  // the titles of the boxes shown.
  std::vector<std::string> Drive(std::vector<Answer> answers) {
    std::vector<std::string> shown;
    size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadU32(kRunningWorker) != 0 || ReadU32(kWorkerThread) != 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the worker did not end";
        break;
      }
      menus::UpdateStorageNotifications();
      const std::string title = boxes_->Oldest();
      if (!title.empty()) {
        shown.push_back(title);
        if (next >= answers.size()) {
          ADD_FAILURE() << "an unscripted box " << title;
          boxes_->AnswerOldest(1);
          continue;
        }
        const Answer& a = answers[next++];
        EXPECT_EQ(title, a.title);
        if (a.before) a.before();
        boxes_->AnswerOldest(a.button);
      }
      std::this_thread::yield();
    }
    menus::UpdateStorageNotifications();
    EXPECT_EQ(next, answers.size());
    return shown;
  }

  std::shared_ptr<ScriptedBoxes> boxes_;
  uint8_t paused_ = 0;
  std::vector<std::string> saves_;
  std::vector<std::thread::id> save_threads_;
  std::vector<uint8_t> in_progress_at_save_;
};

TEST_F(StorageWorkerTest, FlowsThroughTheStatesWithScriptedAnswers) {
  auto remove = [] { sys::SetStorageDeviceRemovedForTesting(true); };
  auto restore = [] { sys::SetStorageDeviceRemovedForTesting(false); };
  struct Case {
    const char* what;
    std::function<void(StorageWorkerTest&)> setup;
    std::vector<Answer> answers;
    uint32_t device;    // the chosen device at the end
    uint8_t declined;   // saving declined at the end
    size_t saves;       // pending saves written
  };
  const std::vector<Case> cases = {
      {"a device with room: chosen at once", [](auto&) {}, {}, 1, 0, 0},
      {"exactly 15 free units are enough", [](auto& t) { t.SetFreeUnits(15); }, {}, 1, 0, 0},
      {"14 free units: the no-space box forgets the device; declined",
       [](auto& t) { t.SetFreeUnits(14); }, {{"T184", nullptr, 1}}, 0, 1, 0},
      {"the device removed at the no-space box: reselect finds none; declined",
       [](auto& t) { t.SetFreeUnits(14); }, {{"T184", remove, 0}, {"T172", nullptr, 1}}, 0, 1, 0},
      {"the device removed at the device-removed box: reselect finds none; declined",
       [&](auto& t) { t.PlantU32(kDeviceLost, 1); }, {{"T176", remove, 0}, {"T172", nullptr, 1}},
       0, 1, 0},
      {"no device: the no-device box; declined", [&](auto&) { remove(); },
       {{"T172", nullptr, 1}}, 0, 1, 0},
      {"no device: reselect after the device is back", [&](auto&) { remove(); },
       {{"T172", restore, 0}}, 1, 0, 0},
      {"the device was lost before: the device-removed box first",
       [&](auto& t) { t.PlantU32(kDeviceLost, 1); }, {{"T176", nullptr, 0}}, 1, 0, 0},
      {"a pending save with no existing content is written", [](auto& t) { t.PendSave("NEW"); },
       {}, 1, 0, 1},
      {"a pending save over an existing one: the overwrite box; overwrite",
       [](auto& t) {
         t.PlantSave("OLD");
         t.PendSave("OLD");
       },
       {{"T181", nullptr, 0}}, 1, 0, 1},
      {"overwrite box: reselect shows the selector and the box again",
       [](auto& t) {
         t.PlantSave("OLD");
         t.PendSave("OLD");
       },
       {{"T181", nullptr, 1}, {"T181", nullptr, 0}}, 1, 0, 1},
      {"the device removed during the overwrite question: the device-removed box; declined",
       [](auto& t) {
         t.PlantSave("OLD");
         t.PendSave("OLD");
       },
       {{"T181",
         [] {
           // The removal's notice reaches the main thread before the answer, whatever the
           // threads' timing.
           sys::SetStorageDeviceRemovedForTesting(true);
           menus::UpdateStorageNotifications();
         },
         0},
        {"T176", nullptr, 1}},
       0, 1, 1},
      {"a pending save after the decline is still written once", [&](auto& t) {
         remove();
         t.PendSave("LATE");
       },
       {{"T172", nullptr, 1}}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetContent();
    saves_.clear();
    save_threads_.clear();
    in_progress_at_save_.clear();
    for (uint32_t a = kStorage; a < kStorage + 0x1B8; a += 4) {
      if (a != kStorage + 36) PlantU32(a, 0);  // the listener is made once and kept
    }
    c.setup(*this);
    menus::EnsureNotificationListener();
    const size_t handles = vdk::kernel::HandleTable::Get().size();
    EXPECT_EQ(menus::StartStorageDeviceSelection(1), 0u);
    Drive(c.answers);
    EXPECT_EQ(ReadU32(kDialogState), 7u);
    EXPECT_EQ(ReadU32(kDeviceId), c.device);
    EXPECT_EQ(ReadU8(kDeclined), c.declined);
    EXPECT_EQ(ReadU8(kInProgress), 0u);
    EXPECT_EQ(ReadU32(kSavePending), 0u);
    ASSERT_EQ(saves_.size(), c.saves);
    for (const std::thread::id id : save_threads_) EXPECT_EQ(id, std::this_thread::get_id());
    // The overwrite button's save is written while the save is still in progress.
    const bool overwritten =
        !c.answers.empty() && c.answers.back().title == "T181" && c.answers.back().button == 0;
    for (const uint8_t v : in_progress_at_save_) EXPECT_EQ(v, overwritten ? 1 : 0);
    EXPECT_EQ(ReadU32(kDeviceLost), 0u);
    EXPECT_EQ(ReadU32(kWorkerThread), 0u);
    EXPECT_EQ(vdk::kernel::HandleTable::Get().size(), handles);
  }
}

TEST_F(StorageWorkerTest, ADeviceAlreadyChosenStartsNoWorkerUnlessForced) {
  PlantU32(kDeviceId, 1);
  EXPECT_EQ(menus::StartStorageDeviceSelection(0), 0u);
  EXPECT_EQ(ReadU32(kWorkerThread), 0u);
  EXPECT_NE(ReadU32(kStorage + 36), 0u);  // the listener exists
  EXPECT_EQ(menus::IsSaveUnavailable(), 0u);
  PlantU8(kDeclined, 1);
  EXPECT_EQ(menus::IsSaveUnavailable(), 1u);
  PlantU32(kDeviceId, 0);
  PlantU8(kDeclined, 0);
  EXPECT_EQ(menus::IsSaveUnavailable(), 1u);
}

// The system UI pauses the game and its closing resumes it, unless a save waits (the save
// resumes the game when it is written).
TEST_F(StorageWorkerTest, TheSystemUiPausesAndResumesUnlessASaveWaits) {
  menus::EnsureNotificationListener();
  struct Case {
    uint32_t pending;
    uint32_t shown;
    uint8_t paused_before;
    uint8_t paused_after;
  };
  for (const Case c : {Case{0, 1, 0, 1}, Case{0, 0, 1, 0}, Case{1, 1, 0, 0}, Case{1, 0, 1, 1},
                       Case{0, 1, 1, 1}}) {
    PlantU32(kSavePending, c.pending);
    paused_ = c.paused_before;
    sys::PostNotification(sys::kNotifySystemUi, c.shown);
    menus::UpdateStorageNotifications();
    EXPECT_EQ(ReadU32(kStorage + 44), c.shown);
    EXPECT_EQ(paused_, c.paused_after) << c.pending << c.shown;
  }
  PlantU32(kSavePending, 0);
}

// A storage change while a device is chosen and gone: lost, forgotten.
TEST_F(StorageWorkerTest, AStorageChangeFindsTheDeviceGone) {
  EXPECT_EQ(menus::StartStorageDeviceSelection(1), 0u);
  Drive({});
  ASSERT_EQ(ReadU32(kDeviceId), 1u);
  sys::SetStorageDeviceRemovedForTesting(true);
  for (int i = 0; i < 4; ++i) menus::UpdateStorageNotifications();
  EXPECT_EQ(ReadU32(kDeviceLost), 1u);
  EXPECT_EQ(ReadU32(kDeviceId), 0u);
}

// ResetStorageState under a worker that waits for an answer: the next start waits for that
// worker to leave before a new one runs on the same words, and no handle is left behind.
TEST_F(StorageWorkerTest, OneWorkerAtATimeAfterAReset) {
  sys::SetStorageDeviceRemovedForTesting(true);
  menus::EnsureNotificationListener();
  const size_t handles = vdk::kernel::HandleTable::Get().size();
  menus::StartStorageDeviceSelection(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (boxes_->Oldest().empty() && std::chrono::steady_clock::now() < deadline) {
    menus::UpdateStorageNotifications();
    std::this_thread::yield();
  }
  ASSERT_EQ(boxes_->Oldest(), "T172");
  menus::ResetStorageState();
  EXPECT_EQ(ReadU32(kWorkerThread), 0u);
  EXPECT_NE(ReadU32(kForgotten), 0u);
  const uint32_t first_worker = ReadU32(kRunningWorker);
  EXPECT_NE(first_worker, 0u);
  sys::SetStorageDeviceRemovedForTesting(false);
  // The second start, on a thread of its own, waits; the first worker leaves once answered.
  std::thread starter([] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    menus::StartStorageDeviceSelection(1);
  });
  boxes_->AnswerOldest(1);
  starter.join();
  Drive({});
  EXPECT_EQ(ReadU32(kForgotten), 0u);
  EXPECT_EQ(ReadU32(kDeviceId), 1u);
  EXPECT_EQ(ReadU32(kDialogState), 7u);
  EXPECT_EQ(vdk::kernel::HandleTable::Get().size(), handles);
}

// A worker counts as running from the moment it is started: a reset right after the start lets
// it go as a forgotten worker (waited for by the next start), never as one that ended.
TEST_F(StorageWorkerTest, AWorkerResetRightAfterItsStartIsWaitedFor) {
  menus::EnsureNotificationListener();
  const size_t handles = vdk::kernel::HandleTable::Get().size();
  menus::StartStorageDeviceSelection(1);
  EXPECT_NE(ReadU32(kRunningWorker), 0u);
  menus::ResetStorageState();
  EXPECT_NE(ReadU32(kForgotten), 0u);
  Drive({});
  menus::StartStorageDeviceSelection(1);
  Drive({});
  EXPECT_EQ(ReadU32(kForgotten), 0u);
  EXPECT_EQ(vdk::kernel::HandleTable::Get().size(), handles);
}

// The system UI's notification pauses and resumes the game, but not while a save waits (the
// pending save resumes it when written).
TEST_F(StorageWorkerTest, TheSystemUiPausesTheGameOnlyWithoutAPendingSave) {
  menus::EnsureNotificationListener();
  for (int i = 0; i < 8; ++i) menus::UpdateStorageNotifications();
  struct Case {
    uint32_t pending, shown;
    uint8_t paused_before, paused_after;
  };
  for (const Case c : {Case{0, 1, 0, 1}, Case{0, 0, 1, 0}, Case{1, 1, 0, 0}, Case{1, 0, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.pending << " " << c.shown);
    PlantU32(kSavePending, c.pending);
    paused_ = c.paused_before;
    sys::PostNotification(9, c.shown);
    menus::UpdateStorageNotifications();
    EXPECT_EQ(paused_, c.paused_after);
    EXPECT_EQ(ReadU32(kStorage + 44), c.shown);
  }
  PlantU32(kSavePending, 0);
}

TEST_F(StorageWorkerTest, SetPendingSaveKeepsANameAndSlot) {
  PlantString(kTexts, "SLOT");
  EXPECT_EQ(menus::SetPendingSave(kTexts, 3), 3u);
  EXPECT_EQ(ReadString(kPendingName, 255), "SLOT");
  EXPECT_EQ(ReadU8(kStorage + 56), 3u);
  PlantU8(kTexts, 0);
  EXPECT_EQ(menus::SetPendingSave(kTexts, 3), 0u);
  EXPECT_EQ(ReadString(kPendingName, 255), "");
  EXPECT_EQ(menus::SetPendingSave(0, 5), 0u);
  EXPECT_EQ(ReadU8(kStorage + 56), 0u);
  // A name longer than the field is cut inside it.
  PlantString(kTexts, std::string(300, 'n'));
  menus::SetPendingSave(kTexts, 1);
  EXPECT_EQ(ReadString(kPendingName, 400).size(), 255u);
}


// ---- The yield between passes ------------------------------------------------------------------

namespace yield_run {
std::mutex mutex;
std::vector<uint32_t> states;  // the state after each pass the worker yielded after
int selector_opens_left = 0;   // the device is put back at the last of these selector opens

void Record(uint32_t next_state) {
  std::lock_guard lock(mutex);
  if (next_state == 1 && (states.empty() || states.back() != 1) && --selector_opens_left == 0) {
    sys::SetStorageDeviceRemovedForTesting(false);
  }
  states.push_back(next_state);
}
}  // namespace yield_run

// With no device and no presenter every box is answered at once with its focus button
// (reselect), so every pass changes the state: the worker still yields after each pass. The run
// goes round selector, no-device box, reselect a fixed number of times, then the device is back.
TEST_F(StorageWorkerTest, TheWorkerYieldsAfterEveryPassWithoutADevice) {
  constexpr int kRounds = 4;
  sys::SetMessageBoxPresenter(nullptr);
  sys::SetStorageDeviceRemovedForTesting(true);
  {
    std::lock_guard lock(yield_run::mutex);
    yield_run::states.clear();
    yield_run::selector_opens_left = kRounds;
  }
  menus::SetStorageWorkerYieldHookForTesting(yield_run::Record);
  menus::StartStorageDeviceSelection(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool rescued = false;
  while (ReadU32(kRunningWorker) != 0 || ReadU32(kWorkerThread) != 0) {
    if (!rescued && std::chrono::steady_clock::now() > deadline) {
      // The hook never saw the rounds: put the device back so the worker can end.
      ADD_FAILURE() << "the worker did not yield after each pass";
      sys::SetStorageDeviceRemovedForTesting(false);
      rescued = true;
    }
    menus::UpdateStorageNotifications();
    std::this_thread::yield();
  }
  menus::SetStorageWorkerYieldHookForTesting(nullptr);
  // Waiting passes (a box still open, the system UI still shown) repeat a state: collapse them.
  std::vector<uint32_t> changes;
  {
    std::lock_guard lock(yield_run::mutex);
    for (const uint32_t s : yield_run::states) {
      if (changes.empty() || changes.back() != s) changes.push_back(s);
    }
  }
  std::vector<uint32_t> expected;
  for (int round = 0; round < kRounds; ++round) expected.insert(expected.end(), {1, 3, 0});
  expected.insert(expected.end(), {1, 7});
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(ReadU32(kDeviceId), 1u);
  EXPECT_EQ(ReadU32(kDialogState), 7u);
}

// A box answered at once posts "shown" and "hidden" before the worker marks the system UI as
// shown; the main thread's pass may take both notifications first. The worker must not then
// wait at the selector for a "hidden" that never comes.
class AnsweredAtOnceWhileTheMainThreadPumps : public sys::MessageBoxPresenter {
 public:
  void Show(const sys::MessageBoxRequest&, std::function<void(uint32_t)> answer) override {
    answer(0);  // reselect
    if (++shown_ == 1) {
      sys::SetStorageDeviceRemovedForTesting(false);
      // The main thread's notification passes, run before the worker goes on.
      menus::PumpStorageNotifications();
      menus::PumpStorageNotifications();
    }
  }

 private:
  int shown_ = 0;
};

TEST_F(StorageWorkerTest, ABoxClosedBeforeTheWorkerMarksItShownDoesNotStallTheWorker) {
  sys::SetMessageBoxPresenter(std::make_shared<AnsweredAtOnceWhileTheMainThreadPumps>());
  sys::SetStorageDeviceRemovedForTesting(true);
  menus::StartStorageDeviceSelection(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool rescued = false;
  while (ReadU32(kRunningWorker) != 0 || ReadU32(kWorkerThread) != 0) {
    if (!rescued && std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the worker waits for a hidden system UI that was already hidden";
      sys::PostNotification(sys::kNotifySystemUi, 0);
      rescued = true;
    }
    std::this_thread::yield();
  }
  menus::UpdateStorageNotifications();
  EXPECT_EQ(ReadU32(kDeviceId), 1u);
  EXPECT_EQ(ReadU32(kDialogState), 7u);
}

}  // namespace
