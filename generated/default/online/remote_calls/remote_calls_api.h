// The remote-call service's public operations (online framework subsystem 54), one header per
// topic.
#pragma once

// The framework root of the calling thread's instance, its core and its pending-call table.
#include "online/remote_calls/singleton_access.h"
// The per-instance object-registry variable.
#include "online/remote_calls/object_registry_variable.h"

// The named list and the keyed named map: copies and teardown; the empty operation.
#include "online/remote_calls/named_records.h"
#include "online/remote_calls/protocol_registry.h"
// The thirty-method service's method table (data only).
#include "online/remote_calls/service30_method_table.h"
// The thirty-method service's list of u32 values and its wire form.
#include "online/remote_calls/service30_lists.h"
// The reply readers of the thirty-method service's list methods (10, 14 and 25).
#include "online/remote_calls/service30_reply_readers.h"
// The service client, the glue's entries to it, its ticket request operation and where its login
// obtains a ticket.
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
