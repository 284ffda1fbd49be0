// The public operations of the protocol data types (online framework subsystem 51), one header per
// topic.
#pragma once
#include "online/protocol_types/builtin_blocks.h"
#include "online/protocol_types/field_codecs.h"
#include "online/protocol_types/string_fields.h"
#include "online/protocol_types/data_objects.h"
#include "online/protocol_types/per_instance_variables.h"
#include "online/protocol_types/data_object_registration.h"
#include "online/protocol_types/data_block_sink.h"
#include "online/protocol_types/protocol_types_instance_methods.h"
#include "online/protocol_types/record_methods.h"
#include "online/protocol_types/class_kinds.h"
#include "online/protocol_types/data_record.h"
#include "online/protocol_types/id_records.h"
#include "online/protocol_types/owning_pointer.h"
