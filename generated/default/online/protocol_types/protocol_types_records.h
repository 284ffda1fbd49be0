// The records of the protocol data types (online framework subsystem 51) as they lie in guest memory,
// one header per topic.
#pragma once
#include "online/protocol_types/fields/protocol_types_field_records.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_records.h"
#include "online/protocol_types/event_session/protocol_types_event_session_records.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_client_records.h"
