// The traffic statistics a protocol host keeps per protocol id (TrafficMapElement): for every
// protocol it has routed a message of, the sizes of the messages that came in and of those that
// went out (a request and a reply statistic of the collections' call-size pair), made on first
// use and named after the protocol.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The most protocols a traffic map counts: the ids of received messages come from peers, and each
// new one would make an entry of its own.
inline constexpr uint32_t kMaxTrafficProtocols = 256;
// The statistics pair of `id` in the traffic map `map` (an ordered tree of TrafficMapElement),
// made and registered when absent under the name "protocol <id>". 0 (logged) when the map is
// damaged or already counts kMaxTrafficProtocols protocols: that id's messages go uncounted.
uint32_t GetProtocolTrafficEntry(uint32_t map, uint16_t id);
// The incoming and the outgoing statistic of an entry.
uint32_t IncomingTraffic(uint32_t entry);
uint32_t OutgoingTraffic(uint32_t entry);
// One message of `bytes` bytes added to `statistic` under the statistics lock: total += bytes,
// count += 1, the smallest and largest sizes kept. A statistic of 0 is nothing.
void AddTrafficBytes(uint32_t statistic, uint32_t bytes);
// Every entry's statistics unregistered and destroyed, the nodes and the head freed.
void DestroyTrafficMap(uint32_t map);

}  // namespace tavo::online::client_proxies
