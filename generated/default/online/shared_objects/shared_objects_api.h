// The shared-objects layer's public operations (online framework subsystem 47), one header per
// topic.
#pragma once

#include "online/shared_objects/command_line_launcher.h"
#include "online/shared_objects/compressed_codec.h"
#include "online/shared_objects/connection_meters.h"
#include "online/shared_objects/date_time_text.h"
#include "online/shared_objects/hex_dump.h"
#include "online/shared_objects/log_channels.h"
#include "online/shared_objects/member_tables.h"
#include "online/shared_objects/pooled_allocation.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/shared_objects/rate_meter_life.h"
#include "online/shared_objects/result_text.h"
#include "online/shared_objects/sample_statistics.h"
#include "online/shared_objects/shared_service.h"
#include "online/shared_objects/string_members.h"
#include "online/shared_objects/string_utilities.h"
#include "online/shared_objects/trace_ring.h"
#include "online/shared_objects/variant_text.h"
#include "online/shared_objects/wait_events.h"
