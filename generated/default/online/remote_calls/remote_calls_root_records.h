// The framework root as it lies in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/instances/instances_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The root of one framework instance: its class (slot 2 Release), its reference count (alive
// while above 0), its registration in slot 3 (its object the root itself), the FrameworkCore it
// owns, its pending-call table and its auxiliary object (its ThreadScopeRegistry; 0 for none).
// It is made, counted and taken apart by connection_manager/framework/framework_root.h.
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

// The protocol registry of one framework instance (registered in slot 11): its reference-counted
// part, its protocol table (ProtocolTableRecord; 0 when the table could not be made), its slot-11
// registration (its object the registry itself), the built-in server protocol (0: none) and its
// map of serving protocol objects by 16-bit id (u16 key, EndpointMapElement nodes of the
// client proxies' layout). Also ProtocolRegistryHead, the leading words the singleton getters
// read. Made and taken apart by protocol_registry.h.
struct ProtocolRegistryRecord {
  vdk::be_u32 table;
  vdk::be_u32 reference_count;
  vdk::be_u32 protocol_table;
  core_runtime::SlotSingleton registration;
  vdk::be_u32 server_protocol;
  strings::OrderedTree protocol_map;
};
VDK_RECORD_SIZE(ProtocolRegistryRecord, 44);
VDK_RECORD_OFFSET(ProtocolRegistryRecord, protocol_table, 8);
VDK_RECORD_OFFSET(ProtocolRegistryRecord, registration, 12);
VDK_RECORD_OFFSET(ProtocolRegistryRecord, server_protocol, 32);
VDK_RECORD_OFFSET(ProtocolRegistryRecord, protocol_map, 36);
using ProtocolRegistryHead = ProtocolRegistryRecord;

// The protocol table: its class, then two maps of 16-bit protocol id -> protocol object (the
// client endpoints the replies of a protocol go to, and the objects whose kind is 1). Objects in
// it belong to it.
struct ProtocolTableRecord {
  vdk::be_u32 table;
  strings::OrderedTree first;
  strings::OrderedTree second;
};
VDK_RECORD_SIZE(ProtocolTableRecord, 20);
VDK_RECORD_OFFSET(ProtocolTableRecord, first, 4);
VDK_RECORD_OFFSET(ProtocolTableRecord, second, 12);

}  // namespace tavo::online::remote_calls
