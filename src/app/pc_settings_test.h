// The panel toggle test of unattended runs: TAVO_PCSET_TEST holds a schedule of whole seconds
// ("2,5"); each entry toggles the panel as the panel key would, at that many seconds after the
// previous entry's time (the first counted from the start). Runs only with TAVO_NONINTRUSIVE.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <vdkruntime/ui/app_context.h>

namespace tavo {

// The entries of the schedule text, split at commas and read like atoi (an empty item or one
// without a number is 0).
std::vector<int32_t> ParsePcSettingsTestSchedule(std::string_view text);

// Runs a schedule on a detached thread of its own that sleeps (on the steady clock) and queues
// `toggle` on the UI thread for each entry; the toggles run in the order queued. Stop, from the
// UI thread, ends the schedule early: nothing is queued after it, and a queued toggle that has not
// run yet does nothing, so the thread never reaches a destroyed application.
class PcSettingsTestSchedule {
 public:
  // Throws std::system_error when the thread cannot be created.
  PcSettingsTestSchedule(vdk::ui::WindowedAppContext& context, std::vector<int32_t> entries,
                         std::function<void()> toggle);
  ~PcSettingsTestSchedule();
  PcSettingsTestSchedule(const PcSettingsTestSchedule&) = delete;
  PcSettingsTestSchedule& operator=(const PcSettingsTestSchedule&) = delete;

  void Stop();

 private:
  struct Link {
    std::mutex mutex;
    std::condition_variable stop_requested;
    bool stopped = false;
  };
  static void Run(std::shared_ptr<Link> link, vdk::ui::WindowedAppContext* context,
                  std::vector<int32_t> entries, std::function<void()> toggle);

  std::shared_ptr<Link> link_;
};

}  // namespace tavo
