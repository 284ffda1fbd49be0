// The message serialisation layer's guest records (online framework subsystem 48), one header per
// topic.
#pragma once

// The link layer: link conditions, delivery and condition queues, address mapping, relay, sender.
#include "online/serialisation/serialisation_links_records.h"
// The receive reorder buffer.
#include "online/serialisation/serialisation_reorder_records.h"
// The registered statistic and the statistic registry.
#include "online/serialisation/serialisation_statistics_records.h"
