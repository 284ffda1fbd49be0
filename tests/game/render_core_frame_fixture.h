// Doubles for the frame steps' tests: the stopwatch service (timers whose elapsed counts the test
// sets or that advance on every reading) and the renderer's clock (sleeps that advance a fake
// counter and a fake millisecond tick instead of waiting).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace frame_test {

// Literal addresses of the frame steps' words.
inline constexpr uint32_t kPacing = 0x82B7D800;          // frame timer id u16, created u16, ...
inline constexpr uint32_t kSkipKeywords = 0x82B7D820;    // two 16-byte texts
inline constexpr uint32_t kFrameEnd = 0x82B7D840;        // finished count, previous rects
inline constexpr uint32_t kPostFrame = 0x82B7D860;       // bound, surface, copy texture
inline constexpr uint32_t kViewPostFlags = 0x829A4D64;   // one word per view 0..3
inline constexpr uint32_t kBackground = 0x82B7D880;      // command, argument, handle, id, ...
inline constexpr uint32_t kFilterLists = 0x82B7D8C0;     // 10 + 4 + 1 names, 3 strengths, K
inline constexpr uint32_t kRenderDevice = 0x829A45D0;
inline constexpr uint32_t kBackBuffer = 0x82B82040 + 8;  // the device globals' back buffer word
inline constexpr uint32_t kSurfaces = 0x82B82080;        // depth, colour copy, depth copy, start
inline constexpr uint32_t kScreenRectCount = 0x82B7F100 + 280;
inline constexpr uint32_t kDropSpawnEnable = 0x82B7F300 + 1204;
inline constexpr uint32_t kRendererState = 0x82B7D010;   // then +8 the ticks per frame
inline constexpr uint32_t kTicksPerFrameWord = 0x82B7D018;
inline constexpr uint32_t kViewTableBusy = 0x82B7D0C0;
inline constexpr uint32_t kStateCache = 0x82AABCD8;      // +60 depth test, +76 colour mask
inline constexpr uint32_t kStageCache = 0x82AABB70;      // 36-byte blocks, +32 texture
inline constexpr uint32_t kSettings = 0x82B7D030;        // +56 target frame rate
inline constexpr uint32_t kParameterBlocks = 0x829A3ED0; // A, B, C 512 bytes apart
inline constexpr uint32_t kClearColour = 0x829A471C;

// The stopwatch entries.
inline constexpr uint32_t kCreateTimer = 0x822887A0;
inline constexpr uint32_t kStartTimer = 0x82288968;
inline constexpr uint32_t kStopTimer = 0x82288AB8;
inline constexpr uint32_t kGetTimerElapsed = 0x82288EE8;
inline constexpr uint32_t kResetTimer = 0x822890B8;
inline constexpr uint32_t kGetTimerTickRate = 0x822892E0;

// Stopwatches whose counts the test controls.
struct FakeTimers {
  struct Timer {
    uint64_t elapsed = 0;
    uint32_t per_reading = 0;  // ticks added after every reading
    uint32_t readings = 0;
  };
  uint32_t next_id = 3;
  uint32_t tick_rate = 10'000'000;
  std::map<uint32_t, Timer> timers;
  std::vector<std::pair<char, uint32_t>> calls;  // 'C'reate, 'S'tart, 's'top, 'R'eset
};

}  // namespace frame_test

// A guest test with the stopwatch service's doubles.
class FrameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterTimers();
  }

  void RegisterTimers() {
    using namespace frame_test;
    RegisterDouble<uint32_t(uint32_t)>(kCreateTimer, [this](uint32_t kind) {
      timers_.calls.push_back({'C', kind});
      timers_.timers[timers_.next_id] = {};
      return timers_.next_id++;
    });
    RegisterDouble<uint32_t(uint32_t)>(kStartTimer, [this](uint32_t id) {
      timers_.calls.push_back({'S', id});
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kStopTimer, [this](uint32_t id) {
      timers_.calls.push_back({'s', id});
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kResetTimer, [this](uint32_t id) {
      timers_.calls.push_back({'R', id});
      timers_.timers[id].elapsed = 0;
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kGetTimerElapsed, [this](uint32_t id,
                                                                        uint32_t out) {
      FakeTimers::Timer& t = timers_.timers[id];
      vdk::guest::At<vdk::be_u32>(out) = static_cast<uint32_t>(t.elapsed);
      vdk::guest::At<vdk::be_u32>(out + 4) = static_cast<uint32_t>(t.elapsed >> 32);
      t.readings += 1;
      t.elapsed += t.per_reading;
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kGetTimerTickRate, [this](uint32_t,
                                                                         uint32_t out) {
      vdk::guest::At<vdk::be_u32>(out) = timers_.tick_rate;
      return 0u;
    });
  }

  frame_test::FakeTimers timers_;
};
