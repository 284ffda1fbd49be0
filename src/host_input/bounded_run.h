// Bounded test runs: the window is asked to close once the run length has passed.
#pragma once

#include <optional>
#include <stop_token>
#include <string_view>

#include <vdkruntime/ui/window.h>

namespace tavo::host_input {

inline constexpr int kMinRunSeconds = 1;
inline constexpr int kMaxRunSeconds = 1500;

// TAVO_TEST_SECONDS as C's atoi reads it (optional white space and sign, then the digits up to
// the first other character); nothing when the value is not 1 to 1500.
std::optional<int> ParseRunSeconds(std::string_view text);

// Thread body: waits until the run length has passed on the monotonic clock, checking the stop
// request every 10 ms, then (unless stopped) queues on the window's UI thread the close request:
// "M6 bounded_exit request_close=true" and, while the window is open, its RequestClose.
void RunBoundedExit(std::stop_token stop, vdk::ui::Window& window, int seconds);

}  // namespace tavo::host_input
