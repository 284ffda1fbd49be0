// The built-in stream of type 8 that the connection manager's shared socket member carries
// (record: connections_window_records.h): its class, construction and deletion. Its receive
// entry and tick (slots 1 and 2 of the stream interface, stream_ports.h) take nothing and do
// nothing here, so a registered type-8 stream can be dispatched to and ticked safely.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The class tables of the stream and of its plain base.
uint32_t TypeEightStreamTable();
uint32_t StreamBaseTable();

// Type 8, an empty keyed table, a time-out of three times stream type 8's inactivity time-out
// (the kind-settings block's third value, 5,000 ms by default), created = the framework time,
// second time 0. Returns the stream.
uint32_t ConstructTypeEightStream(uint32_t stream);
// Slot 0: every element and the head node of the keyed table given back, the base's class back,
// then with bit 0 of `flags` the stream freed (category 3). Returns the stream.
uint32_t DeleteTypeEightStream(uint32_t stream, uint32_t flags);

}  // namespace tavo::online::connections
