// The foundation's public operations (online framework subsystem 42), one header per topic.
#pragma once

// Objects and results.
#include "online/foundation/results/framework_result.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/one_shot_callback.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/objects/registered_values.h"
#include "online/foundation/results/members.h"
#include "online/foundation/results/texts.h"
#include "online/foundation/objects/tagged_objects.h"
#include "online/foundation/objects/thread_owner_guard.h"
// Collections and values.
#include "online/foundation/buffers/block_pool_chunk.h"
#include "online/foundation/values/value_types.h"
// Time and numbers.
#include "online/foundation/numbers/int64_values.h"
#include "online/foundation/numbers/mersenne_twister.h"
#include "online/foundation/time/packed_date_time.h"
#include "online/foundation/time/performance_clock.h"
#include "online/foundation/numbers/variant_value.h"
// Cipher and state machines.
#include "online/foundation/machines/call_state.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/machines/state_machine.h"
// Text.
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/char_number.h"
#include "online/foundation/text/hex_base64.h"
#include "online/foundation/buffers/stream_copy.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/word_split.h"
// Sockets.
#include "online/foundation/sockets/host_resolution.h"
#include "online/foundation/sockets/net_address_record.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/operation.h"
// HTTP transfers: generic option and information calls.
#include "online/foundation/http/transfer_options.h"
// Diagnostics.
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/diagnostics/smoothed_estimators.h"
#include "online/foundation/diagnostics/statistics_accumulators.h"
// Packets and meters: the byte buffer and its cursors.
#include "online/foundation/buffers/accessors.h"
// Small members: small classes, the platform file, the service object, the tuning record and
// connection-layer members.
#include "online/foundation/connections/members.h"
#include "online/foundation/classes/platform_file.h"
#include "online/foundation/framework/service_object.h"
#include "online/foundation/classes/polymorphic_classes.h"
#include "online/foundation/classes/owners_and_holders.h"
#include "online/foundation/classes/tuning_record.h"
