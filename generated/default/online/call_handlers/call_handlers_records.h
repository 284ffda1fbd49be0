// The records of the incoming-call handlers (online framework subsystem 53) as they lie in guest memory,
// one header per topic.
#pragma once
#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/calls/call_handlers_call_state_records.h"
#include "online/call_handlers/calls/call_handlers_call_user_records.h"
#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"

#include "online/call_handlers/tickets/call_handlers_ticket_records.h"

#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/small_classes/call_handlers_small_records.h"
#include "online/call_handlers/services/call_handlers_facade_records.h"
#include "online/call_handlers/client/call_handlers_fallback_records.h"
