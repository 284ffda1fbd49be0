#include <cstdio>
#include <cstdlib>

#include <vdk/guest/call.h>
#include <vdkruntime/logging.h>

namespace vdk::guest::detail {

[[noreturn]] void NoGuestThread(uint32_t target) {
  // Logging may itself not be set up on such a thread, so the line goes to stderr directly.
  std::fprintf(stderr, "Call of guest %08X on a host thread with no guest thread bound\n", target);
  logging::Flush();
  std::abort();
}

}  // namespace vdk::guest::detail
