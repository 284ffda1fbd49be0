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
  const std::string text = LaunchCommandLineText();
  if (text.empty()) return 0;
  heap::GuestHeap* heap = heap::ProcessHeap();
  if (heap == nullptr) return 0;
  const uint32_t copy = heap->Allocate(kLaunchCommandLineBytes);
  if (copy == 0) return 0;
  guest::WriteString(copy, text, kLaunchCommandLineBytes);
  return copy;
}

}  // namespace vdk::kernel
