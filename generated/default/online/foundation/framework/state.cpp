// Process-wide state of the online framework: the reset list and the generation counter.
#include "online/foundation/framework/state.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tavo::online::foundation {
namespace {

struct ResetList {
  std::mutex mutex;
  std::vector<void (*)()> functions;
};

ResetList& Resets() {
  static ResetList list;
  return list;
}

using state_detail::g_generation;

}  // namespace

void ResetFrameworkState() {
  std::vector<void (*)()> functions;
  {
    std::lock_guard lock(Resets().mutex);
    functions = Resets().functions;
  }
  // The generation moves first, so state rebuilt by a reset function belongs to the new one.
  g_generation.fetch_add(1, std::memory_order_acq_rel);
  for (void (*reset)() : functions)
    reset();
}

bool OnFrameworkReset(void (*reset)()) {
  std::lock_guard lock(Resets().mutex);
  Resets().functions.push_back(reset);
  return true;
}

vdk::LogCategoryId OnlineLog() {
  static const vdk::LogCategoryId category = vdk::RegisterLogCategory("online");
  return category;
}

}  // namespace tavo::online::foundation
