// The public operations of the incoming-call handlers (online framework subsystem 53), one header per
// topic.
#pragma once

// Atomic word operations and the counted objects' reference pair.
#include "online/call_handlers/utilities/atomic_words.h"

// Counted references: a shared word owning one reference, handed between threads.
#include "online/call_handlers/utilities/counted_references.h"

// Allocation with an explicit category through the current framework allocator.
#include "online/call_handlers/utilities/framework_allocation.h"

// The readable line of a result code: prefix, facility and code names, the code in hexadecimal.
#include "online/call_handlers/utilities/result_code_text.h"

// The method entries of the handlers' classes (the connection context, class type identity).
#include "online/call_handlers/call_handlers_methods.h"

// Class type identity of the endpoint family: the descriptors, GetClassType and IsKindOf.
#include "online/call_handlers/types/class_type_identity.h"
// Type descriptors (the base, the byte block, the value types without data and the service's
// three further classes) and the hand-over of the service's description blocks.
#include "online/call_handlers/types/type_descriptors.h"

// Call-state and lock operations: fixed end states, the scoped lock guard, the incoming-call scope.
#include "online/call_handlers/calls/call_state_operations.h"

// The connection context and the connection of a protocol.
#include "online/call_handlers/calls/connection_context.h"

// The connection's call user: reassembled messages of a transport connection routed by a protocol
// host, its close failing the calls sent on it.
#include "online/call_handlers/calls/connection_call_user.h"
// The thirty-method service's id-string entry.
#include "online/call_handlers/thirty_method_service/id_string_entries.h"
// The data record of methods 7 and 22 of the thirty-method service.
#include "online/call_handlers/thirty_method_service/method7_records.h"
// The thirty-method service's object holder over the owning pointer, and its wire form.
#include "online/call_handlers/thirty_method_service/object_holders.h"

// The ticket handshake: the request (ticket and sealed authenticator), its answer and the check.
#include "online/call_handlers/tickets/ticket_handshake.h"

// The ticket request's method entries, its steps (state texts, prerequisites, start of the
// request, the answer check that finishes it) and the entries of its resolved target addresses.
#include "online/call_handlers/tickets/ticket_request_methods.h"
#include "online/call_handlers/tickets/ticket_request_steps.h"

// The thirty-method service's incoming-call handlers, written from its method table.
#include "online/call_handlers/thirty_method_service/service30_handlers.h"
// The client side's method entries, the request records, the client job operations' teardown
// and small methods, the polled call task, and the service client's and its ticket request's
// small methods.
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/client/request_records.h"
#include "online/call_handlers/client/client_operations.h"
#include "online/call_handlers/client/polled_call_task.h"
#include "online/call_handlers/client/service_client_methods.h"
// The transport classes' method entries; forwarding connections, context holders and the
// wrapping transport with its ticket server endpoint.
#include "online/call_handlers/transport/transport_methods.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/transport/context_holder.h"
#include "online/call_handlers/transport/wrapping_transport.h"

// Small classes, deleting forms, operation steps and the framework-wide cells.
#include "online/call_handlers/small_classes/small_classes.h"
// The method entries of the service facades, peer service endpoints, the first single-method
// service and the fallback call operation.
#include "online/call_handlers/services/service_facade_methods.h"
// The two service facades (protocols 18 and 19; protocol 11) and their methods.
#include "online/call_handlers/services/service_facades.h"
// The peer service endpoint classes and the memberless protocol client destructors.
#include "online/call_handlers/services/peer_service_endpoints.h"
// The two single-method services and their parameter record.
#include "online/call_handlers/services/single_method_services.h"
// The fallback call operation: the primary call and its single second attempt.
#include "online/call_handlers/client/fallback_call_operation.h"
// The counted reference's hold and release, shared comparisons, the second table-only base.
#include "online/call_handlers/small_classes/small_methods.h"
// The typed element operations of the message stream and the bit stream.
#include "online/call_handlers/utilities/typed_stream_elements.h"
