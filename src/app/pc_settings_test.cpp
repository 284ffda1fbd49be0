/*
 * Calls a toggle on the UI thread at a list of times in seconds, counted from the start of the
 * schedule. A detached thread waits for each time and queues the call; it shares a Link with the
 * object, whose mutex and stopped flag let Stop end the wait and cancel calls already queued.
 */
#include "app/pc_settings_test.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "pcset/model_text.h"

namespace tavo {

std::vector<int32_t> ParsePcSettingsTestSchedule(std::string_view text) {
  std::vector<int32_t> entries;
  for (const std::string& item : tavo_pcset::SplitString(text, ',')) {
    entries.push_back(tavo_pcset::ParseLeadingInt32(item));
  }
  return entries;
}

PcSettingsTestSchedule::PcSettingsTestSchedule(vdk::ui::WindowedAppContext& context,
                                               std::vector<int32_t> entries,
                                               std::function<void()> toggle)
    : link_(std::make_shared<Link>()) {
  // The thread gets its own reference to the link, as it may outlive this object.
  std::thread(&PcSettingsTestSchedule::Run, link_, &context, std::move(entries), std::move(toggle))
      .detach();
}

PcSettingsTestSchedule::~PcSettingsTestSchedule() {
  Stop();
}

void PcSettingsTestSchedule::Stop() {
  {
    std::lock_guard lock(link_->mutex);
    link_->stopped = true;
  }
  link_->stop_requested.notify_all();
}

void PcSettingsTestSchedule::Run(std::shared_ptr<Link> link, vdk::ui::WindowedAppContext* context,
                                 std::vector<int32_t> entries, std::function<void()> toggle) {
  int64_t previous = 0;
  std::unique_lock lock(link->mutex);
  for (int32_t entry : entries) {
    // Entries are times from the start, so only the difference is waited: 5,5,8 waits 5 seconds,
    // queues the second call at once, then waits 3 more.
    if (entry > previous) {
      const auto wake = std::chrono::steady_clock::now() + std::chrono::seconds(entry - previous);
      link->stop_requested.wait_until(lock, wake, [&] { return link->stopped; });
    }
    // The lock keeps Stop (and so the application's tear-down) waiting while this queues.
    if (link->stopped) return;
    context->CallInUIThread([link, toggle] {
      // Tested again because Stop may have run since the call was queued. The toggle runs with the
      // mutex held, so it must not call Stop, which takes the same mutex.
      std::lock_guard ui_lock(link->mutex);
      if (!link->stopped) toggle();
    });
    previous = entry;
  }
}

}  // namespace tavo
