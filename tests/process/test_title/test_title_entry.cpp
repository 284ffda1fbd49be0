// The guest entry routine of the test images: what it does is read from the image's data, so that
// each test picks the behaviour with the image it builds.
//   0x82001800  exit code the routine returns
//   0x82001804  milliseconds to run (sleeping) before it returns
//   0x82001808  1: write to host address 0 (a crash outside guest memory);
//               2: return 1 instead of the exit code when the function table has no function at
//                  the address in 0x8200180C
#include <cstdint>
#include <cstring>

#include <vdk/guest/entry.h>
#include <vdk/guest/registry.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/kernel/threads.h>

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

uint32_t TestTitleEntry() {
  vdk::guest::Enter(kTestTitleEntry);
  const uint32_t exit_code = ReadImageWord(kExitCodeWord);
  const uint32_t run_ms = ReadImageWord(kRunMillisecondsWord);
  if (run_ms != 0) vdk::kernel::SleepMilliseconds(run_ms);
  const uint32_t action = ReadImageWord(kActionWord);
  if (action == kActionWriteHostNull) WriteHostNull(exit_code);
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
