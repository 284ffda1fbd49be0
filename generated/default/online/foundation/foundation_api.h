// The foundation's public operations (online framework subsystem 42), one header per topic.
#pragma once

// Objects and results.
#include "online/foundation/framework_result.h"
#include "online/foundation/global_registry.h"
#include "online/foundation/holder_attachments.h"
#include "online/foundation/one_shot_callback.h"
#include "online/foundation/ref_counted.h"
#include "online/foundation/registered_values.h"
#include "online/foundation/result_members.h"
#include "online/foundation/result_texts.h"
#include "online/foundation/tagged_objects.h"
#include "online/foundation/thread_owner_guard.h"
// Collections and values.
#include "online/foundation/block_pool_chunk.h"
#include "online/foundation/small_values.h"
// Time and numbers.
#include "online/foundation/int64_values.h"
#include "online/foundation/mersenne_twister.h"
#include "online/foundation/packed_date_time.h"
#include "online/foundation/performance_clock.h"
#include "online/foundation/variant_value.h"
// Cipher and state machines.
#include "online/foundation/call_state.h"
#include "online/foundation/lifecycle.h"
#include "online/foundation/state_machine.h"
// Text.
#include "online/foundation/c_string.h"
#include "online/foundation/char_number.h"
#include "online/foundation/hex_base64.h"
#include "online/foundation/stream_copy.h"
#include "online/foundation/text_builder.h"
#include "online/foundation/text_encoding.h"
#include "online/foundation/word_split.h"
// Sockets.
#include "online/foundation/host_resolution.h"
#include "online/foundation/net_address_record.h"
#include "online/foundation/net_socket.h"
#include "online/foundation/network_settings.h"
#include "online/foundation/socket_address.h"
#include "online/foundation/socket_operation.h"
// HTTP transfers: generic option and information calls.
#include "online/foundation/http_transfer_options.h"
// Diagnostics.
#include "online/foundation/diagnostic_trace.h"
#include "online/foundation/framework_switches.h"
#include "online/foundation/smoothed_estimators.h"
#include "online/foundation/statistics_accumulators.h"
// Packets and meters: the byte buffer and its cursors.
#include "online/foundation/buffer_accessors.h"
// Small members: small classes, the platform file, the service object, the tuning record and
// connection-layer members.
#include "online/foundation/connection_members.h"
#include "online/foundation/platform_file.h"
#include "online/foundation/service_object.h"
#include "online/foundation/small_classes.h"
#include "online/foundation/small_objects.h"
#include "online/foundation/tuning_record.h"
