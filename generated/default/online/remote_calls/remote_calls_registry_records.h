// The per-instance object-registry variable as it lies in guest memory: the per-instance
// variable's head (protocol_types/instances/protocol_types_instance_records.h), then the registry of
// instance 0 and the registry every instance's element starts from.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/protocol_types/protocol_types_records.h"
#include "online/shared_objects/shared_objects_member_records.h"

namespace tavo::online::remote_calls {

struct ObjectRegistryVariableRecord {
  protocol_types::PerInstanceVariableHead head;
  shared_objects::ObjectRegistryRecord current;
  shared_objects::ObjectRegistryRecord initial;
};
VDK_RECORD_SIZE(ObjectRegistryVariableRecord, 68);
VDK_RECORD_OFFSET(ObjectRegistryVariableRecord, current, 12);
VDK_RECORD_OFFSET(ObjectRegistryVariableRecord, initial, 40);

}  // namespace tavo::online::remote_calls
