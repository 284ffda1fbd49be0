// The guest entry routine of the test images: what it does is read from the image's data, so that
// each test picks the behaviour with the image it builds.
//   0x82001800  exit code the routine returns
//   0x82001804  milliseconds to run (sleeping) before it returns
//   0x82001808  1: write to host address 0 (a crash outside guest memory);
//               2: return 1 instead of the exit code when the function table has no function at
//                  the address in 0x8200180C;
//               3: write to host address 0 while this thread holds the C library's allocator lock
//                  and another thread holds the runtime environment's lock (and waits for the
//                  allocator): a crash handler that allocates or reads the environment hangs.
//               4: present a cleared back buffer every 20 ms for the milliseconds to run;
//               5: start three guest threads that never end and return while they run.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/platform/env.h>

#include "test_title.h"

namespace tavo::test {

namespace {

uint32_t ReadImageWord(uint32_t address) {
  uint32_t value;
  std::memcpy(&value, vdk::guest::Base() + address, sizeof value);
  return __builtin_bswap32(value);
}

// The crash is the point here, so the undefined-behaviour checker must let it happen.
__attribute__((no_sanitize_undefined, noinline)) void WriteHostNull(uint32_t value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
  volatile uint32_t* target = nullptr;
  *target = value;
#pragma GCC diagnostic pop
}

// ---- Action 3 --------------------------------------------------------------------------------
// The allocator's lock: malloc_stats prints each arena's figures to stderr while it holds that
// arena's lock, and stderr is replaced by a stream whose writes fault. The environment's lock: a
// second thread reads a variable whose value is too long for the allocator's per-thread cache, so
// it blocks in the allocator (the run has one arena: GLIBC_TUNABLES=glibc.malloc.arena_max=1)
// with the environment's lock held. Everything after malloc_stats is entered uses system calls
// only: this thread holds the allocator's lock.

constexpr const char* kLongVariable = "TAVO_TEST_TITLE_LONG_VALUE";
std::atomic<bool> g_reader_go{false};
std::atomic<pid_t> g_reader_tid{0};

// The thread sleeps in the kernel: state S in /proc/self/task/<tid>/stat, after the name's ')'.
bool ThreadSleeps(pid_t tid) {
  char path[64] = "/proc/self/task/";
  char digits[16];
  size_t count = 0;
  for (auto value = static_cast<unsigned>(tid); count == 0 || value != 0; value /= 10)
    digits[count++] = static_cast<char>('0' + value % 10);
  size_t at = std::strlen(path);
  while (count > 0)
    path[at++] = digits[--count];
  std::memcpy(path + at, "/stat", 6);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char line[512];
  const ssize_t length = read(fd, line, sizeof line - 1);
  close(fd);
  if (length <= 0) return false;
  line[length] = '\0';
  const char* name_end = std::strrchr(line, ')');
  return name_end != nullptr && name_end[1] == ' ' && name_end[2] == 'S';
}

ssize_t FaultingWrite(void*, const char*, size_t) {
  g_reader_go = true;
  const timespec step{0, 1000000};
  bool blocked = false;
  // At most about 30 s, well within the run's time limit.
  for (int i = 0; i < 30000 && !blocked; ++i) {
    blocked = ThreadSleeps(g_reader_tid);
    if (!blocked) nanosleep(&step, nullptr);
  }
  if (blocked) {
    const int marker = open(kLocksHeldFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (marker >= 0) close(marker);
  }
  WriteHostNull(0);
  return -1;
}

void CrashUnderLocks() {
  vdk::platform::env::set(kLongVariable, std::string(4096, 'x'));
  std::thread reader([] {
    g_reader_tid = static_cast<pid_t>(gettid());
    while (!g_reader_go) {
    }
    vdk::platform::env::get(kLongVariable);
  });
  while (g_reader_tid == 0)
    std::this_thread::yield();
  cookie_io_functions_t functions{};
  functions.write = &FaultingWrite;
  FILE* faulting = fopencookie(nullptr, "w", functions);
  if (faulting == nullptr) return;
  setvbuf(faulting, nullptr, _IONBF, 0);
  stderr = faulting;
  malloc_stats();
  reader.join();
}

// ---- Action 4 --------------------------------------------------------------------------------
// A 1280 x 720 ARGB device without depth: presentation parameters width, height, format, one
// back buffer, swap effect 2 and the presentation interval word.
void PresentFrames(uint32_t run_ms) {
  const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, 128);
  if (block == 0) return;
  const uint32_t parameters = block;
  const uint32_t device_out = block + 124;
  for (const auto& [offset, value] :
       {std::pair{0u, 1280u}, {4u, 720u}, {8u, 0x18280186u}, {12u, 1u}, {24u, 2u}, {52u, 1u}})
    vdk::guest::At<vdk::be_u32>(parameters + offset) = value;
  if (vdk::graphics::CreateDevice(0, 1, 0, 0, parameters, device_out) == 0) {
    const uint32_t device = vdk::guest::At<vdk::be_u32>(device_out);
    vdk::graphics::Clear(device, 0, 0, 1, kPresentedColor, 1.0f, 0, 0);
    for (uint32_t elapsed = 0; elapsed < run_ms; elapsed += 20) {
      vdk::graphics::Present(device);
      vdk::kernel::SleepMilliseconds(20);
    }
    vdk::graphics::ReleaseDevice(device);
  }
  vdk::heap::ProcessHeap()->Free(block);
}

// ---- Action 5 --------------------------------------------------------------------------------
// The threads' block in guest memory: a start word per thread (set once it runs) and the busy
// thread's call count.
constexpr uint32_t kStartedWords = 0;
constexpr uint32_t kCallCountWord = 12;
constexpr uint32_t kThreadBlockSize = 16;

void MarkStarted(uint32_t block, uint32_t index) {
  vdk::guest::At<vdk::be_u32>(block + kStartedWords + 4 * index) = 1;
}

uint32_t SleepingThread(uint32_t block) {
  vdk::guest::Enter(kSleepingThreadEntry);
  MarkStarted(block, 0);
  for (;;)
    vdk::kernel::SleepMilliseconds(2);
}
VDK_GUEST_FUNCTION(kSleepingThreadEntry, SleepingThread);

uint32_t BlockedThread(uint32_t block) {
  vdk::guest::Enter(kBlockedThreadEntry);
  MarkStarted(block, 1);
  vdk::kernel::SleepMilliseconds(vdk::kernel::kInfinite);
  return 0;
}
VDK_GUEST_FUNCTION(kBlockedThreadEntry, BlockedThread);

void CountCall(uint32_t block) {
  vdk::guest::Enter(kCountCall);
  vdk::guest::At<vdk::be_u32>(block + kCallCountWord) += 1;
}
VDK_GUEST_FUNCTION(kCountCall, CountCall);

// Never waits: it can only be stopped at a guest function's entry.
uint32_t BusyThread(uint32_t block) {
  vdk::guest::Enter(kBusyThreadEntry);
  MarkStarted(block, 2);
  for (;;)
    kCountCall(block);
}
VDK_GUEST_FUNCTION(kBusyThreadEntry, BusyThread);

// True once every thread has run (at most about 30 s).
bool StartThreadsThatNeverEnd() {
  const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, kThreadBlockSize);
  if (block == 0) return false;
  for (const uint32_t entry :
       {kSleepingThreadEntry.kAddress, kBlockedThreadEntry.kAddress, kBusyThreadEntry.kAddress}) {
    if (vdk::kernel::ExCreateThread({}, 0, {}, 0, entry, block, 0) != 0) return false;
  }
  for (int step = 0; step < 30000; ++step) {
    bool all = true;
    for (uint32_t index = 0; index < 3; ++index)
      all = all && vdk::guest::At<vdk::be_u32>(block + kStartedWords + 4 * index) != 0;
    if (all) return true;
    vdk::kernel::SleepMilliseconds(1);
  }
  return false;
}

uint32_t TestTitleEntry() {
  vdk::guest::Enter(kTestTitleEntry);
  const uint32_t exit_code = ReadImageWord(kExitCodeWord);
  const uint32_t run_ms = ReadImageWord(kRunMillisecondsWord);
  const uint32_t action = ReadImageWord(kActionWord);
  if (action == kActionLeaveThreadsRunning) return StartThreadsThatNeverEnd() ? exit_code : 1;
  if (action == kActionPresentFrames) {
    PresentFrames(run_ms);
    return exit_code;
  }
  if (run_ms != 0) vdk::kernel::SleepMilliseconds(run_ms);
  if (action == kActionWriteHostNull) WriteHostNull(exit_code);
  if (action == kActionCrashUnderLocks) CrashUnderLocks();
  if (action == kActionCheckFunction) {
    const uint32_t address = ReadImageWord(kCheckedAddressWord);
    if (!vdk::runtime::FunctionTableServes(address) ||
        vdk::runtime::ReadFunctionTable(vdk::guest::Base(), address) == nullptr) {
      return kNoFunctionExitCode;
    }
  }
  return exit_code;
}
VDK_GUEST_FUNCTION(kTestTitleEntry, TestTitleEntry);

}  // namespace

}  // namespace tavo::test
