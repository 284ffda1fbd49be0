// The shared-objects layer's public operations (online framework subsystem 47), one header per
// topic.
#pragma once

#include "online/shared_objects/address_texts.h"
#include "online/shared_objects/compressed_codec.h"
#include "online/shared_objects/connection_meters.h"
#include "online/shared_objects/datagram_records.h"
#include "online/shared_objects/hex_dump.h"
#include "online/shared_objects/pooled_allocation.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/shared_objects/shared_service.h"
#include "online/shared_objects/text_sink.h"
#include "online/shared_objects/timed_table_sweep.h"
#include "online/shared_objects/url_escaping.h"
#include "online/shared_objects/url_record.h"
#include "online/shared_objects/socket_receive.h"
#include "online/shared_objects/sorted_id_table.h"
#include "online/shared_objects/wait_events.h"
// The job scheduler.
#include "online/shared_objects/job_scheduler.h"
// Completion callbacks and delegates.
#include "online/shared_objects/completion_callbacks.h"
#include "online/shared_objects/locked_collections.h"
