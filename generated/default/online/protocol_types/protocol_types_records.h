// The records of the protocol data types (online framework subsystem 51) as they lie in guest memory,
// one header per topic.
#pragma once
#include "online/protocol_types/protocol_types_field_records.h"
#include "online/protocol_types/protocol_types_instance_records.h"
#include "online/protocol_types/protocol_types_record_root_records.h"
#include "online/protocol_types/protocol_types_event_records.h"
#include "online/protocol_types/protocol_types_cipher_records.h"
#include "online/protocol_types/protocol_types_id_mapping_records.h"
