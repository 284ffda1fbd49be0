/*
 * Keeps the launch command line as host text and gives the guest copies of it from the process
 * heap. One mutex guards the text, the kept copy and the heap that copy came from. While a copy is
 * kept, gets return its address; with none kept, each get makes a new block that is not remembered
 * here.
 */
#include <mutex>
#include <string>
#include <string_view>

#include <vdk/guest/strings.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/launch_command_line.h>

namespace vdk::kernel {

namespace {

std::mutex text_mutex;
std::string& Text() {
  static std::string text;
  return text;
}

// The kept copy and the heap it came from (guarded by text_mutex).
uint32_t kept_copy = 0;
heap::GuestHeap* kept_heap = nullptr;

// Returns 0 for an empty text, a missing heap or a failed allocation. The block has the same fixed
// size whatever the text's length.
uint32_t MakeCopy(const std::string& text, heap::GuestHeap* heap) {
  if (text.empty() || heap == nullptr) return 0;
  const uint32_t copy = heap->Allocate(kLaunchCommandLineBytes);
  if (copy == 0) return 0;
  guest::WriteString(copy, text, kLaunchCommandLineBytes);
  return copy;
}

}  // namespace

void SetLaunchCommandLine(std::string_view text) {
  const std::lock_guard<std::mutex> lock(text_mutex);
  Text().assign(text);
}

std::string LaunchCommandLineText() {
  const std::lock_guard<std::mutex> lock(text_mutex);
  return Text();
}

uint32_t GetLaunchCommandLine() {
  const std::lock_guard<std::mutex> lock(text_mutex);
  // A copy kept from another heap (a heap set up again since) is not handed out.
  if (kept_copy != 0 && kept_heap == heap::ProcessHeap()) return kept_copy;
  return MakeCopy(Text(), heap::ProcessHeap());
}

uint32_t KeepLaunchCommandLine() {
  const std::lock_guard<std::mutex> lock(text_mutex);
  heap::GuestHeap* heap = heap::ProcessHeap();
  if (kept_copy != 0 && kept_heap == heap) return kept_copy;
  kept_copy = MakeCopy(Text(), heap);
  // A failed copy leaves both fields empty, so the next call tries again.
  kept_heap = kept_copy != 0 ? heap : nullptr;
  return kept_copy;
}

void ReleaseLaunchCommandLine() {
  const std::lock_guard<std::mutex> lock(text_mutex);
  // After a change of heap the old address is forgotten without touching the old heap.
  if (kept_copy != 0 && kept_heap != nullptr && kept_heap == heap::ProcessHeap())
    kept_heap->Free(kept_copy);
  kept_copy = 0;
  kept_heap = nullptr;
}

}  // namespace vdk::kernel
