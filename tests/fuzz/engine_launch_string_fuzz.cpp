// The launch string's level option on any launch string of up to 255 characters (the input,
// cut at its first zero), read by GetStartLevelName and ApplyLevelOption (the launch string's
// routine and the renderer's check are stand-ins). The start level name must stay a terminated
// name of its 30-byte field and every byte around it must keep its value.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;

constexpr uint32_t kBlock = 0x82C06220;
constexpr uint32_t kStartName = kBlock + 0x3D;
constexpr uint32_t kFieldBytes = 30;
// Checked around the field: the next level name before it, the bytes after it up to the flags.
constexpr uint32_t kAroundFirst = kBlock + 0x1F;
constexpr uint32_t kAroundLast = kBlock + 0x64;
constexpr uint32_t kLevelOptionFlag = 0x82C06094;
constexpr uint32_t kMaxLaunch = 255;

uint32_t g_launch = 0;
uint32_t LaunchString() { return g_launch; }
uint32_t One() { return 1; }

class LaunchStringWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  LaunchStringWorld() {
    tavo::fuzz::Bind<&LaunchString>(guest_.base(), 0x828067B8);
    tavo::fuzz::Bind<&One>(guest_.base(), 0x821C4B98);
    std::memcpy(vdk::guest::HostOf(0x82005394), "-level=", 8);
    std::memcpy(vdk::guest::HostOf(0x8200545C), "%s", 3);
    std::memcpy(vdk::guest::HostOf(0x820A7480), "Q", 2);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const size_t length = std::min<size_t>(
        std::find(data, data + size, uint8_t{0}) - data, kMaxLaunch);
    g_launch = heap.Allocate(static_cast<uint32_t>(length + 1));
    FuzzCheck(g_launch != 0, "the launch string block");
    std::memcpy(vdk::guest::HostOf(g_launch), data, length);
    *vdk::guest::HostOf(g_launch + static_cast<uint32_t>(length)) = 0;

    for (int pass = 0; pass < 2; ++pass) {
      std::vector<uint8_t> before(kAroundLast - kAroundFirst);
      for (uint32_t i = 0; i < before.size(); ++i) {
        before[i] = static_cast<uint8_t>(0xA0 + i);
        *vdk::guest::HostOf(kAroundFirst + i) = before[i];
      }
      // The field itself starts as a name (a launch string without the option leaves it).
      std::memcpy(vdk::guest::HostOf(kStartName), "OLD", 4);
      if (pass == 0) {
        FuzzCheck(game::kGetStartLevelName() == kStartName, "the field's address");
      } else {
        game::kApplyLevelOption();
        FuzzCheck(*vdk::guest::HostOf(kLevelOptionFlag) <= 1, "the flag is 0 or 1");
      }
      for (uint32_t i = 0; i < before.size(); ++i) {
        const uint32_t address = kAroundFirst + i;
        if (address >= kStartName && address < kStartName + kFieldBytes) continue;
        FuzzCheck(*vdk::guest::HostOf(address) == before[i], "a byte beside the field changed");
      }
      FuzzCheck(std::memchr(vdk::guest::HostOf(kStartName), 0, kFieldBytes) != nullptr,
                "the start level name is terminated in its field");
    }
    FuzzCheck(heap.Free(g_launch), "the launch string block is live");
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<LaunchStringWorld>(data, size);
}
