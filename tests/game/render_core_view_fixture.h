// A fixture for the view and group tests: the heap manager and the error records as the game's
// start-up leaves them, the stopwatch service and the error facility's reports as doubles, and
// helpers that make groups and views.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

// Thrown by the title's end (the C runtime's exit) in place of ending the test program.
struct RendererExit {
  int32_t code;
};

class RenderCoreViewTest : public GuestTest {
 protected:
  static constexpr uint32_t kViewTable = 0x82B7D080;  // 16 group words
  static constexpr uint32_t kViewBusy = 0x82B7D0C0;   // then the rebuild guard, the request word
  static constexpr uint32_t kRebuildGuard = 0x82B7D0C4;
  static constexpr uint32_t kModuleSetUp = 0x82B7D0D4;  // 0 until the module set-up succeeded
  static constexpr uint32_t kFatalHook = 0x821BE3B8;
  static constexpr uint32_t kTemplate = 0x82610000;  // 96-byte group templates
  static constexpr uint32_t kForm = 0x82610100;      // 112-byte view forms
  static constexpr uint32_t kOut = 0x82610200;       // 16-bit out cells
  static constexpr uint32_t kCell = 0x82610300;

  struct Raised {
    uint16_t fatal_below, code;
    uint8_t module;
    friend bool operator==(const Raised&, const Raised&) = default;
  };

  void SetUp() override {
    GuestTest::SetUp();
    // Plain (not checking) heaps, whose frees leave a block's bytes as they were: a destroyed
    // record's fill stays visible.
    vdk::heap::ProcessHeapOptions heaps;
    heaps.heap_size_mb = 16;
    heaps.physical_size_mb = 1;
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), heaps));
    InstallRegisteredFunctions();
    vdk::crt::SetExitHook([](int32_t code) { throw RendererExit{code}; });
    namespace errors = tavo::script::errors;
    namespace memory = tavo::engine::memory;
    *memory::kHeapModule = errors::kUnregisteredModule;
    *memory::kEngineModule = errors::kUnregisteredModule;
    *memory::kHeapModule = errors::kInitErrorRecords();
    *memory::kEngineModule = errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    RegisterDouble(errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t, uint16_t code, uint32_t,
                          uint32_t, uint32_t, uint32_t) {
                     raised_.push_back({fatal_below, code, module});
                   });
    RegisterDouble(errors::kSetErrorHook, [this](uint32_t hook) { hooks_.push_back(hook); });
    RegisterDouble(tavo::engine::game::kInitTimers, [this] {
      ++timer_starts_;
      return timer_answer_;
    });
    RegisterDouble(tavo::render::core::kInitFrameTimer, [this] { ++frame_timer_starts_; });
    RegisterDouble(tavo::render::passes::kFlushImmediateBatch, [] {});
    PlantFloat(0x82005388, 1.0f);  // the pixel factors' constant
  }

  void TearDown() override {
    vdk::crt::SetExitHook(nullptr);
    StopCheckingHeaps(/*expect_no_reports=*/false);
    GuestTest::TearDown();
  }

  // A group template asking for width x height.
  void PlantTemplate(uint32_t width, uint32_t height, uint32_t primary = 0, uint32_t first = 0,
                     uint32_t second = 0) {
    for (uint32_t i = 0; i < 96; i += 4)
      PlantU32(kTemplate + i, 0);
    PlantU32(kTemplate + 28, width);
    PlantU32(kTemplate + 32, height);
    PlantU32(kTemplate + 36, 16);
    PlantU32(kTemplate + 40, first);
    PlantU32(kTemplate + 44, second);
    PlantU32(kTemplate + 48, primary);
    PlantU32(kTemplate + 52, 10);
  }

  // Creates a group; its number, or -1 when refused.
  int32_t MakeGroup(uint32_t width, uint32_t height, uint32_t primary = 0) {
    PlantTemplate(width, height, primary, 3, 4);
    if (tavo::render::core::kCreateRenderViewGroup(kTemplate, kOut) == 0) return -1;
    return ReadU16(kOut);
  }

  // A view form: percentages, thousandths (top, bottom, left, right) and origin.
  void PlantForm(uint32_t width_percent, uint32_t height_percent, int32_t x, int32_t y,
                 uint32_t top = 0, uint32_t bottom = 1000, uint32_t left = 0,
                 uint32_t right = 1000) {
    for (uint32_t i = 0; i < 112; i += 4)
      PlantU32(kForm + i, 0);
    PlantU32(kForm + 48, width_percent);
    PlantU32(kForm + 52, height_percent);
    PlantU32(kForm + 72, top);
    PlantU32(kForm + 76, bottom);
    PlantU32(kForm + 80, left);
    PlantU32(kForm + 84, right);
    PlantU32(kForm + 88, static_cast<uint32_t>(x));
    PlantU32(kForm + 92, static_cast<uint32_t>(y));
  }

  // Creates a view in the group from the planted form; its id, or -1 when refused.
  int32_t MakeView(int16_t group) {
    if (tavo::render::core::kCreateRenderView(group, kForm, kOut) == 0) return -1;
    return ReadU16(kOut);
  }

  uint32_t Group(int32_t n) { return ReadU32(kViewTable + 4 * n); }
  uint32_t View(int32_t id) { return ReadU32(Group(id / 16) + 96 + 4 * (id % 16)); }

  bool FilledWithCC(uint32_t address, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
      if (ReadU8(address + i) != 0xCC) return false;
    }
    return true;
  }

  std::vector<Raised> raised_;
  std::vector<uint32_t> hooks_;
  int timer_starts_ = 0;
  int frame_timer_starts_ = 0;
  uint32_t timer_answer_ = 0;
};
