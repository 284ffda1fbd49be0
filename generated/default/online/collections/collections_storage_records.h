// Element records of the framework's standard containers that the collections layer uses (guest
// memory, big-endian); the others are in strings/strings_container_records.h.
#pragma once

#include "online/strings/strings_async_records.h"

namespace tavo::online::collections {

// An entry of the job scheduler's deadline queue (a multimap): the deadline in milliseconds,
// 8-byte aligned, then the job; 16 bytes. Defined with the scheduler's records.
using DeadlineQueueElement = strings::DeadlineQueueElement;

}  // namespace tavo::online::collections
