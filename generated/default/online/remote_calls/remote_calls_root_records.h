// The framework root as it lies in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/instances/instances_records.h"

namespace tavo::online::remote_calls {

// The root of one framework instance: its class (slot 2 Release), its reference count (alive
// while above 0), its registration in slot 3 (its object the root itself), the FrameworkCore it
// owns, its pending-call table and its auxiliary object (its ThreadScopeRegistry; 0 for none).
// It is made, counted and taken apart by connection_manager/framework_root.h.
struct FrameworkRoot {
  vdk::be_u32 table;
  vdk::be_u32 reference_count;
  core_runtime::SlotSingleton registration;
  vdk::be_u32 core;
  vdk::be_u32 pending_calls;
  vdk::be_u32 aux_object;
};
VDK_RECORD_SIZE(FrameworkRoot, 40);
VDK_RECORD_OFFSET(FrameworkRoot, reference_count, 4);
VDK_RECORD_OFFSET(FrameworkRoot, registration, 8);
VDK_RECORD_OFFSET(FrameworkRoot, core, 28);
VDK_RECORD_OFFSET(FrameworkRoot, pending_calls, 32);
VDK_RECORD_OFFSET(FrameworkRoot, aux_object, 36);

// The first words of the protocol registry (slot 11) as far as the singleton getters read them:
// its reference-counted part and its protocol table (0 when the table could not be made). The
// registry's class defines the rest when it is built, keeping these.
struct ProtocolRegistryHead {
  vdk::be_u32 table;
  vdk::be_u32 reference_count;
  vdk::be_u32 protocol_table;
};
VDK_RECORD_SIZE(ProtocolRegistryHead, 12);
VDK_RECORD_OFFSET(ProtocolRegistryHead, protocol_table, 8);

}  // namespace tavo::online::remote_calls
