// TaskTest: guest memory with checking heaps and a scripted task kind. Each scripted task is a
// PlatformTask whose method table (planted in scratch memory) points at doubles; its word at +16
// names its script: how many polls it stays pending, what begin and cancel answer. The owner's
// method (a double at kOwnerMethod) logs every callback with the task's id and state.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/services/services_api.h"
#include "support/guest_test.h"

class TaskTest : public GuestTest {
 public:
  static constexpr uint32_t kTable = 0x82610000;
  static constexpr uint32_t kDestroyCode = 0x82100000;
  static constexpr uint32_t kNameCode = 0x82100004;
  static constexpr uint32_t kPollCode = 0x82100008;
  static constexpr uint32_t kCancelCode = 0x8210000C;
  static constexpr uint32_t kBeginCode = 0x82100010;
  static constexpr uint32_t kOwnerMethod = 0x82100020;
  static constexpr uint32_t kOwner = 0x82620000;
  static constexpr uint32_t kManager = 0x82620100;

  struct Script {
    uint32_t pending_polls = 0;  // Poll answers false this many times, then true
    bool begin = true;
    bool cancel = true;
    uint32_t polls = 0;
    uint32_t destroyed = 0;
  };
  struct Call {
    uint32_t owner;
    uint32_t id;
    uint32_t state;
    std::string event;
  };

 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    PlantU32(kTable + 0, kDestroyCode);
    PlantU32(kTable + 4, kNameCode);
    PlantU32(kTable + 8, kPollCode);
    PlantU32(kTable + 12, kCancelCode);
    PlantU32(kTable + 16, kBeginCode);
    RegisterDouble<void(uint32_t, uint32_t)>(kDestroyCode, [this](uint32_t task, uint32_t flags) {
      ++ScriptOf(task).destroyed;
      log_.push_back({0, Word(task + 28), Word(task + 24), "destroyed"});
      tavo::frontend::services::DestroyPlatformTask(
          vdk::GuestPtr<tavo::frontend::services::PlatformTask>{task});
      if ((flags & 1) != 0) vdk::crt::OperatorDelete(task);
    });
    RegisterDouble<uint32_t(uint32_t)>(kNameCode, [](uint32_t) { return 0u; });
    RegisterDouble<uint32_t(uint32_t)>(kPollCode, [this](uint32_t task) {
      Script& script = ScriptOf(task);
      ++script.polls;
      log_.push_back({0, Word(task + 28), Word(task + 24), "poll"});
      if (script.pending_polls == 0) return 1u;
      --script.pending_polls;
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kCancelCode, [this](uint32_t task) {
      log_.push_back({0, Word(task + 28), Word(task + 24), "cancel"});
      return ScriptOf(task).cancel ? 1u : 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kBeginCode, [this](uint32_t task) {
      log_.push_back({0, Word(task + 28), Word(task + 24), "begin"});
      return ScriptOf(task).begin ? 1u : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kOwnerMethod, [this](uint32_t owner, uint32_t task) {
      log_.push_back({owner, Word(task + 28), Word(task + 24), "callback"});
      if (on_callback_) on_callback_(task);
    });
    tavo::frontend::services::ConstructTaskManager(Manager());
  }
  void TearDown() override {
    StopCheckingHeaps(false);
    GuestTest::TearDown();
  }

  static vdk::GuestPtr<tavo::frontend::services::TaskManager> Manager() {
    return vdk::GuestPtr<tavo::frontend::services::TaskManager>{kManager};
  }
  uint32_t Word(uint32_t address) const { return vdk::guest::At<vdk::be_u32>(address); }

  // A new scripted task (constructed, table planted), with one owner callback when asked.
  uint32_t NewTask(Script script, bool with_callback = true) {
    const uint32_t task = vdk::crt::OperatorNew(sizeof(tavo::frontend::services::PlatformTask));
    EXPECT_NE(task, 0u);
    const vdk::GuestPtr<tavo::frontend::services::PlatformTask> record{task};
    tavo::frontend::services::ConstructPlatformTask(record);
    record->methods = kTable;
    record->derived = static_cast<uint32_t>(scripts_.size());
    scripts_.push_back(script);
    if (with_callback) {
      tavo::frontend::services::AddTaskCallback(
          record.Field(&tavo::frontend::services::PlatformTask::callbacks), kOwner, kOwnerMethod);
    }
    return task;
  }
  Script& ScriptOf(uint32_t task) { return scripts_.at(Word(task + 16)); }

  // The events of the log with the given name, as task ids.
  std::vector<uint32_t> Ids(const std::string& event) const {
    std::vector<uint32_t> ids;
    for (const Call& call : log_) {
      if (call.event == event) ids.push_back(call.id);
    }
    return ids;
  }
  std::vector<std::string> EventsOf(uint32_t id) const {
    std::vector<std::string> events;
    for (const Call& call : log_) {
      if (call.id == id) events.push_back(call.event);
    }
    return events;
  }

  std::deque<Script> scripts_;
  std::vector<Call> log_;
  std::function<void(uint32_t task)> on_callback_;
};
