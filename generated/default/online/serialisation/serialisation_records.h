// The message serialisation layer's guest records (online framework subsystem 48), one header per
// topic.
#pragma once

// The call message, and the connection, handler, owner and filter fields the message hand-off
// reads.
#include "online/serialisation/messages/serialisation_messages_records.h"
// The hasher family's root and keyed base.
#include "online/serialisation/crypto/serialisation_hasher_records.h"
// The transform stage.
#include "online/serialisation/codecs/serialisation_transform_records.h"
// The link layer: link conditions, delivery and condition queues, address mapping, relay, sender.
#include "online/serialisation/links/serialisation_links_records.h"
// The receive reorder buffer.
#include "online/serialisation/messages/serialisation_reorder_records.h"
// The registered statistic and the statistic registry.
#include "online/serialisation/statistics/serialisation_statistics_records.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/serialisation/timing/serialisation_timer_records.h"
// Per-thread values.
#include "online/serialisation/instances/serialisation_thread_records.h"
// The remote-call service object as its hooks read it.
#include "online/serialisation/calls/serialisation_service_records.h"

// The pending-call table.
#include "online/serialisation/calls/serialisation_pending_records.h"
// The locked object set, member groups and the small records changed under the master lock.
#include "online/serialisation/master_lock/serialisation_master_lock_records.h"
// The derived-result cache.
#include "online/serialisation/registries/serialisation_results_records.h"
// Named registrations, handler registries, owning maps and the named table of owned records.
#include "online/serialisation/registries/serialisation_registry_records.h"
