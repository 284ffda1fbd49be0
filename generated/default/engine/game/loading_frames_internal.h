// The sleeps of the loading-frame thread and the file-copy worker, replaceable for tests.
#pragma once

#include <cstdint>

namespace tavo::engine::game {

// Sleeps at least the milliseconds (the platform's sleep unless replaced).
void EngineThreadSleep(uint32_t milliseconds);
// Replaces the sleep (null restores the platform's).
using EngineSleepFunction = void (*)(uint32_t milliseconds);
void SetEngineThreadSleep(EngineSleepFunction sleep);

// The loading-frame entries the thread's body calls directly.
void EnterLoadLock();
void LeaveLoadLock();
void SuspendMainThread();
void ResumeMainThread();

}  // namespace tavo::engine::game
