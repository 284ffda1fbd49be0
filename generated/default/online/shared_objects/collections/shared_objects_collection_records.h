// Records of the locked object collections, as they lie in guest memory (big-endian, 32-bit
// guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

// A lock and a linked list of object pointers (nodes {next, prev, value}, category 7). Whether
// an entry holds a reference is decided by the code that adds it.
struct LockedObjectListRecord {
  core_runtime::CriticalSectionObject lock;
  strings::LinkedList items;
};
VDK_RECORD_SIZE(LockedObjectListRecord, 28);
VDK_RECORD_OFFSET(LockedObjectListRecord, items, 20);

// An ordered set of reference-counted object pointers (a tree of 4-byte elements), each holding
// one reference; its owner guards it.
using ObjectPointerSetRecord = strings::OrderedTree;

}  // namespace tavo::online::shared_objects
