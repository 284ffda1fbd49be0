// The console images of the test title: a container whose entry routine (0x820E13F8) is the test
// title's, with the routine's parameters in its data.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tavo::test {

// kCheckFunction: the routine returns the exit code when the function table has a function at
// checked_address, and 1 when it has none. kCrashUnderLocks: a write to host address 0 while the
// C library's allocator lock and the runtime environment's lock are held (test_title_entry.cpp).
// kPresentFrames: the run's milliseconds are spent presenting a cleared back buffer.
// kLeaveThreadsRunning: three guest threads that never end are still running when the routine
// returns (test_title.h).
enum class TestImageAction : uint32_t {
  kReturn = 0,
  kWriteHostNull = 1,
  kCheckFunction = 2,
  kCrashUnderLocks = 3,
  kPresentFrames = 4,
  kLeaveThreadsRunning = 5,
};

struct TestImageOptions {
  uint32_t exit_code = 0;
  uint32_t run_milliseconds = 0;
  TestImageAction action = TestImageAction::kReturn;
  uint32_t checked_address = 0;
  bool encrypted = false;
  // The image's entry point; 0: the test title's entry routine (0x820E13F8).
  uint32_t entry_point = 0;
  // The image's size; 0: the game's whole image range (0xCE0000), which holds every global the
  // game's start writes (tavo refuses a smaller image).
  uint32_t image_size = 0;
};

// A console image whose entry routine (0x820E13F8) is the test title's; the options go into its
// data where that routine reads them.
void WriteTestImage(const std::filesystem::path& path, const TestImageOptions& options);

}  // namespace tavo::test
