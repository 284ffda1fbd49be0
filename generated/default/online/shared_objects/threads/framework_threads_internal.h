// The thread objects' progress bytes, which the starting thread and the new thread share
// without a lock: written with release and read with acquire ordering.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

void StoreThreadByte(uint32_t address, uint8_t value);
// The running byte set: the first step of every Run.
void MarkThreadRunning(uint32_t object);

}  // namespace tavo::online::shared_objects
