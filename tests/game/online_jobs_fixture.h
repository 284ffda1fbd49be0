// OnlineJobsTest: a framework core built in guest memory on a driven clock, and scripted test
// jobs: records with the operation base's layout (state at +28, delay at +32, run count at +36,
// last run time at +40, global-lock byte at +48, selection mark at +50, links at +8 and +12)
// whose class table, planted by the test, points at doubles in the last addresses of the core's
// method run. Each job's Run, poll and early-readiness answers come from its script; every call
// is logged as "<what> <job name>".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_clock_fixture.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/online_methods.h"

class OnlineJobsTest : public OnlineClockTest {
 protected:
  static constexpr vdk::own::Block kRun =
      tavo::online::MethodRun(49, tavo::online::MethodGroup::kAsyncAndInstances);
  static constexpr uint32_t kDelete = kRun.Address(40);
  static constexpr uint32_t kAddRef = kRun.Address(41);
  static constexpr uint32_t kRelease = kRun.Address(42);
  static constexpr uint32_t kRunStep = kRun.Address(43);
  static constexpr uint32_t kPoll = kRun.Address(44);
  static constexpr uint32_t kStarting = kRun.Address(45);
  static constexpr uint32_t kLeftRunning = kRun.Address(46);
  static constexpr uint32_t kReadyEarly = kRun.Address(47);
  static constexpr uint32_t kPrepare = kRun.Address(48);
  static constexpr uint32_t kDescribe = kRun.Address(49);

  static constexpr uint32_t kJobTable = 0x82700000;  // 12 slots
  static constexpr uint32_t kFirstJob = 0x82700100;  // jobs 0x80 bytes apart
  static constexpr uint32_t kJobStride = 0x80;

  // What one job does when called.
  struct Script {
    std::string name;
    // Run: the state Run leaves (-1: unchanged) and the delay it sets (-1: unchanged).
    int32_t run_state = 5;
    int32_t run_delay = -1;
    std::function<void()> on_run;  // called inside Run
    // Poll: the state it leaves (-1: unchanged).
    int32_t poll_state = -1;
    uint32_t ready_early = 0;
  };

  void SetUp() override {
    OnlineClockTest::SetUp();
    SetTime(1000);
    const uint32_t slots[12] = {kDelete,   kAddRef, kRelease,     kRunStep,    0, kPoll,
                                kStarting, 0,       kLeftRunning, kReadyEarly, 0, kPrepare};
    for (uint32_t i = 0; i < 12; ++i)
      PlantU32(kJobTable + 4 * i, slots[i]);
    PlantU32(kJobTable + 4 * 7, kDescribe);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDelete, [this](uint32_t job, uint32_t) {
      Log("delete", job);
      return job;
    });
    RegisterDouble<uint32_t(uint32_t)>(kAddRef, [this](uint32_t job) {
      PlantU32(job + 4, ReadU32(job + 4) + 1);
      return job;
    });
    RegisterDouble<void(uint32_t)>(kRelease, [this](uint32_t job) {
      const uint32_t count = ReadU32(job + 4) - 1;
      PlantU32(job + 4, count);
      Log("release", job);
      if (count == 0) Log("destroyed", job);
    });
    RegisterDouble<uint32_t(uint32_t)>(kRunStep, [this](uint32_t job) {
      Script& script = scripts_[job];
      Log("run", job);
      run_times_[job].push_back(ReadU64(job + 40));
      if (script.on_run) script.on_run();
      if (script.run_delay >= 0) PlantU32(job + 32, static_cast<uint32_t>(script.run_delay));
      if (script.run_state >= 0) PlantU32(job + 28, static_cast<uint32_t>(script.run_state));
      return 0u;
    });
    RegisterDouble<void(uint32_t)>(kPoll, [this](uint32_t job) {
      Log("poll", job);
      const int32_t state = scripts_[job].poll_state;
      if (state >= 0) PlantU32(job + 28, static_cast<uint32_t>(state));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kStarting, [this](uint32_t job, uint32_t argument) {
      Log(argument == 0 ? "starting" : "starting?", job);
    });
    RegisterDouble<void(uint32_t)>(kLeftRunning, [this](uint32_t job) {
      Log("left-running", job);
      PlantU32(job + 28, 5);
    });
    RegisterDouble<uint32_t(uint32_t)>(kReadyEarly, [this](uint32_t job) {
      Log("early?", job);
      return scripts_[job].ready_early;
    });
  }

  // The core, built at a block of its own (torn down by the case when it says so).
  uint32_t MakeCore() {
    core_ = tavo::online::core_runtime::FrameworkAllocate(
        sizeof(tavo::online::connections::FrameworkCore),
        tavo::online::core_runtime::AllocationCategory::kObject);
    EXPECT_NE(core_, 0u);
    tavo::online::connections::ConstructFrameworkCore(core_, 8, 0);
    return core_;
  }

  // Job `index` (0-based): count 1, the given state and delay, mark 1, links clear.
  uint32_t MakeJob(uint32_t index, const std::string& name, uint32_t state, uint32_t delay = 0) {
    const uint32_t job = kFirstJob + index * kJobStride;
    for (uint32_t offset = 0; offset < kJobStride; offset += 4)
      PlantU32(job + offset, 0);
    PlantU32(job, kJobTable);
    PlantU32(job + 4, 1);
    PlantU32(job + 28, state);
    PlantU32(job + 32, delay);
    PlantU8(job + 50, 1);
    scripts_[job].name = name;
    names_[job] = name;
    return job;
  }
  Script& ScriptOf(uint32_t job) { return scripts_[job]; }

  uint32_t State(uint32_t job) const { return ReadU32(job + 28); }
  uint32_t Count(uint32_t job) const { return ReadU32(job + 4); }

  // The jobs of the core's list at `offset` (ready 80, waiting 96, standing 112, deferred 128),
  // by name, from its head (at most 64).
  std::vector<std::string> ListNames(uint32_t offset) const {
    std::vector<std::string> out;
    uint32_t job = ReadU32(core_ + offset);
    for (int i = 0; job != 0 && i < 64; ++i, job = ReadU32(job + 8))
      out.push_back(NameOf(job));
    return out;
  }
  uint32_t ListCount(uint32_t offset) const { return ReadU32(core_ + offset + 12); }
  // The timed jobs in order as (deadline, name) pairs, walking the tree in order from its
  // smallest node (the head node's left).
  std::vector<std::pair<uint64_t, std::string>> TimedJobs() const {
    std::vector<std::pair<uint64_t, std::string>> out;
    const uint32_t head = ReadU32(core_ + 144);
    const uint32_t size = ReadU32(core_ + 148);
    uint32_t node = ReadU32(head);  // left: the smallest
    for (uint32_t i = 0; i < size && node != head; ++i) {
      out.emplace_back(ReadU64(node + 16), NameOf(ReadU32(node + 24)));
      // In-order successor.
      uint32_t right = ReadU32(node + 8);
      if (right != head) {
        node = right;
        while (ReadU32(node) != head)
          node = ReadU32(node);
      } else {
        uint32_t parent = ReadU32(node + 4);
        while (parent != head && node == ReadU32(parent + 8)) {
          node = parent;
          parent = ReadU32(node + 4);
        }
        node = parent;
      }
    }
    return out;
  }

  // Whether the core's wake-up event is set now (the poll resets it).
  bool WakeSet() const;

  std::string NameOf(uint32_t job) const {
    auto it = names_.find(job);
    return it == names_.end() ? "?" : it->second;
  }
  void Log(const std::string& what, uint32_t job) { log_.push_back(what + " " + NameOf(job)); }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }

  uint32_t core_ = 0;
  std::map<uint32_t, Script> scripts_;
  std::map<uint32_t, std::string> names_;
  std::map<uint32_t, std::vector<uint64_t>> run_times_;
  std::vector<std::string> log_;
};

inline bool OnlineJobsTest::WakeSet() const {
  // Slot 0's event, the core's only registration (a signalled auto-reset event is reset by the
  // poll).
  return tavo::online::core_runtime::SlotTablePoll(core_ + 16, ReadU32(core_ + 52)) != 0;
}
