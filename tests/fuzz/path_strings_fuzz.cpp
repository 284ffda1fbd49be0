// The path routines on strings and buffer sizes as data files may give them: any bytes, any
// separators and parent steps, any buffer size. Each string and the output buffer are
// checking-heap blocks of exactly their bytes; nothing may be written past a block, a result of 0
// is a terminated string within the buffer, and a refused one (-1) leaves the buffer cleared. The
// run frees every block and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/animation/paths/path_strings_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace animation = tavo::motion::animation;

constexpr uint32_t kParentStepString = 0x82009F24;

class PathStringsWorld {
 public:
  PathStringsWorld() { std::memcpy(vdk::guest::HostOf(kParentStepString), "..\\", 4); }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t routine = byte() % 3;
    const uint32_t out_size = (static_cast<uint32_t>(byte()) << 8 | byte()) % 1200;
    // Two strings: up to the first zero byte, then the rest.
    std::string first, second;
    while (at < size && data[at] != 0)
      first.push_back(static_cast<char>(data[at++]));
    if (at < size) ++at;
    while (at < size)
      second.push_back(static_cast<char>(data[at] == 0 ? '\\' : data[at])), ++at;
    const uint32_t a = Plant(heap, first);
    const uint32_t b = Plant(heap, second);
    const uint32_t out = heap.Allocate(out_size == 0 ? 1 : out_size);
    FuzzCheck(out != 0, "the output block");
    std::memset(vdk::guest::HostOf(out), 0x5A, out_size == 0 ? 1 : out_size);
    if (routine == 0) {
      animation::kNormalizePathSeparators(a);
      const std::string result = Read(a, first.size() + 1);
      if (first.size() >= animation::kMaxPathLength) {
        FuzzCheck(result == first, "a path longer than the routines read is left alone");
      } else {
        FuzzCheck(result.size() <= first.size(), "normalising never lengthens a path");
        FuzzCheck(result.find('/') == std::string::npos, "no '/' is left");
        FuzzCheck(result.find("\\\\") == std::string::npos, "no run of separators is left");
      }
    } else {
      const int32_t result = routine == 1 ? animation::kResolveRelativePath(a, b, out, out_size)
                                          : animation::kMakeRelativePath(a, b, out, out_size);
      FuzzCheck(result == 0 || result == -1, "the result is 0 or -1");
      if (result == 0) {
        FuzzCheck(Read(out, out_size).size() < out_size, "a result ends within its buffer");
      } else {
        for (uint32_t i = 0; i < out_size; ++i)
          FuzzCheck(vdk::guest::At<uint8_t>(out + i) == 0, "a refused result leaves it cleared");
      }
    }
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(heap.Free(a) && heap.Free(b) && heap.Free(out), "the blocks are live");
    checks_.AfterRun(heap);
  }

 private:
  // The text and its terminator in a block of exactly that size.
  static uint32_t Plant(vdk::heap::GuestHeap& heap, const std::string& text) {
    const uint32_t block = heap.Allocate(static_cast<uint32_t>(text.size() + 1));
    FuzzCheck(block != 0, "a string block");
    std::memcpy(vdk::guest::HostOf(block), text.c_str(), text.size() + 1);
    return block;
  }
  // The string at the address, at most limit bytes (its terminator not counted).
  static std::string Read(uint32_t address, size_t limit) {
    std::string text;
    while (text.size() < limit) {
      const char c = static_cast<char>(vdk::guest::At<uint8_t>(address + static_cast<uint32_t>(text.size())));
      if (c == 0) break;
      text.push_back(c);
    }
    return text;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PathStringsWorld world;
  world.Run(data, size);
  return 0;
}
