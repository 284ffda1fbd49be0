// M5HostInput: which worker the environment asks for, and the hand-over between workers.
#include "host_input/m5_host_input.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <vdkglue/app_log.h>
#include <vdkruntime/platform/env.h>

#include "host_input/bounded_run.h"
#include "host_input/pad_schedule.h"
#include "host_input/schedule_replay.h"

namespace tavo::host_input {
namespace {

namespace env = vdk::platform::env;

}  // namespace

M5HostInput::~M5HostInput() {
  Stop();
  SetScheduledKeyWindow(nullptr);
}

void M5HostInput::Start(vdk::ui::Window* window) {
  // A pad schedule's key entries go to this window.
  SetScheduledKeyWindow(window);
  std::jthread next;
  if (env::is_set("TAVO_NONINTRUSIVE")) {
    const std::optional<std::string> text = env::get("TAVO_TEST_SECONDS");
    const std::optional<int> seconds = text ? ParseRunSeconds(*text) : std::nullopt;
    if (!seconds) return;
    if (window != nullptr) next = std::jthread(RunBoundedExit, std::ref(*window), *seconds);
    VDK_LOG_INFO(vdk::AppLog(), "M6 input source=XAM_schedule desktop_events=false");
  } else {
    std::optional<std::string> path = env::get("TAVO_INPUT_SCHEDULE");
    // A pad schedule (frame:button entries) is the application's, not a key schedule file.
    if (!path || IsPadScheduleText(*path)) return;
    if (window == nullptr) {
      VDK_LOG_ERROR(vdk::AppLog(), "M5 schedule no_window");
      return;
    }
    const bool follow = env::is_set("TAVO_INPUT_FOLLOW");
    next = std::jthread(RunSchedule, std::move(*path), follow, std::ref(*window));
  }
  if (!next.joinable()) return;
  // The new worker runs before the old one is stopped and joined, then takes its place.
  Stop();
  worker_ = std::move(next);
}

void M5HostInput::Stop() {
  if (!worker_.joinable()) return;
  worker_.request_stop();
  worker_.join();
}

}  // namespace tavo::host_input
