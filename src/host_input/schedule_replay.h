// Replay of a key schedule into a window: the schedule thread times the keys, the UI thread
// delivers them to the window as SDL key events.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include <SDL.h>

#include <vdkruntime/ui/window.h>

#include "host_input/key_schedule.h"

namespace tavo::host_input {

// The SDL event of a scheduled key: every byte zero but the type (key down unless down is 0),
// the scancode and the pressed state.
SDL_Event MakeScheduledKeyEvent(const ScheduledKey& key);

// UI thread: passes the key's event through the window's key handling and logs
// "M5 schedule planned_ms=... actual_ms=... scancode=... down=... dispatched=true".
void DispatchScheduledKey(vdk::ui::Window& window, const ScheduledKey& key, int64_t actual_ms);

// The window a pad schedule's key entries are delivered to (null: none); the host input's start
// names it. Any thread.
void SetScheduledKeyWindow(vdk::ui::Window* window);

// Any thread: queues a key press (down) or release for the UI thread of the scheduled key
// window, which passes it through the window's key handling; nothing without a window, or once
// its SDL window is gone. Logs nothing (the pad schedule logs its keys).
void QueueScheduledKey(uint16_t scancode, bool down);

// Thread body: reads the schedule (followed as it grows when follow is set) and, as each key's
// planned time since the start comes, queues it for the window's UI thread. Checks the stop
// request and the clock every 5 ms. Ends at the end of the schedule without follow mode, and on
// a stop request.
void RunSchedule(std::stop_token stop, const std::string& path, bool follow,
                 vdk::ui::Window& window);

}  // namespace tavo::host_input
