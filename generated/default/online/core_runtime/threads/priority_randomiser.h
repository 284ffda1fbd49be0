// The thread priority randomiser (also the priority shuffler): a framework thread that, pass
// after pass, picks one of the framework threads registered with it at random and gives it, at
// random, the normal (0) or a raised (1) priority, then sleeps 1 ms with its lock left (so a
// registration or removal waits at most about one pass). One instance at most
// (PriorityRandomiserInstance); its creation, construction and destruction are the thread
// layer's. The draws come from the process-wide generator.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The thread body: passes until the stop byte is non-zero (read before each pass, outside the
// lock). A pass with no thread registered leaves the lock and waits (at most 100 ms) for a
// registration or WakePriorityRandomiser instead of taking the lock again at once.
void PriorityRandomiserRun(uint32_t randomiser);
// Ends the body's idle wait (a stopper calls it after setting the stop byte).
void WakePriorityRandomiser();
// The idle waits the body has begun since the last framework reset (diagnostics).
uint32_t PriorityRandomiserIdleWaits();
// Adds a framework thread to the instance's list, unless there is no instance, the list holds
// 256 threads or the thread is the randomiser's own (by thread id). Duplicates are kept.
void PriorityRandomiserRegister(uint32_t thread);
// Removes the first listing of the thread, moving the later ones down; an unlisted thread
// changes nothing.
void PriorityRandomiserUnregister(uint32_t thread);

// The process-wide instance (0 when there is none); set by its creation and destruction.
uint32_t PriorityRandomiserInstance();
void SetPriorityRandomiserInstance(uint32_t randomiser);
// Makes `randomiser` the instance only while there is none: whether it did.
bool PublishPriorityRandomiserInstance(uint32_t randomiser);

}  // namespace tavo::online::core_runtime
