// The shared-objects layer's public operations (online framework subsystem 47), one header per
// topic.
#pragma once

#include "online/shared_objects/address_texts.h"
#include "online/shared_objects/command_line_launcher.h"
#include "online/shared_objects/completion_callbacks.h"
#include "online/shared_objects/compressed_codec.h"
#include "online/shared_objects/connection_meters.h"
#include "online/shared_objects/datagram_records.h"
#include "online/shared_objects/date_time_text.h"
#include "online/shared_objects/hex_dump.h"
#include "online/shared_objects/job_scheduler.h"
#include "online/shared_objects/locked_collections.h"
#include "online/shared_objects/log_channels.h"
#include "online/shared_objects/member_tables.h"
#include "online/shared_objects/pooled_allocation.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/shared_objects/rate_meter_life.h"
#include "online/shared_objects/result_text.h"
#include "online/shared_objects/sample_statistics.h"
#include "online/shared_objects/shared_service.h"
#include "online/shared_objects/socket_receive.h"
#include "online/shared_objects/sorted_id_table.h"
#include "online/shared_objects/string_members.h"
#include "online/shared_objects/string_utilities.h"
#include "online/shared_objects/trace_ring.h"
#include "online/shared_objects/variant_text.h"
#include "online/shared_objects/wait_events.h"
#include "online/shared_objects/framework_threads.h"
#include "online/shared_objects/instance_list.h"
#include "online/shared_objects/tracked_objects.h"
#include "online/shared_objects/rate_ticker.h"
#include "online/shared_objects/timer_polling.h"
#include "online/shared_objects/small_locked_classes.h"
// The job scheduler.
#include "online/shared_objects/job_scheduler.h"
// Completion callbacks and delegates.
#include "online/shared_objects/completion_callbacks.h"
#include "online/shared_objects/locked_collections.h"
// The object registry's notices and teardown.
#include "online/shared_objects/object_registry_notices.h"
// The named tree node.
#include "online/shared_objects/named_tree_node.h"
// Small class operations, class teardown and one-step members.
#include "online/shared_objects/small_class_operations.h"
#include "online/shared_objects/class_teardown.h"
#include "online/shared_objects/class_member_lookups.h"
