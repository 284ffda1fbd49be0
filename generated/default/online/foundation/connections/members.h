// Small members of the connection layer's endpoint, link and worker objects, on the fields the
// foundation reads (classes/classes_records.h: EndpointView, LinkOwnerView, LinkRecord,
// WorkerOwnerView). None takes a lock of its own.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The endpoint's port when set, else its owner's default port.
uint16_t EndpointLocalPort(uint32_t endpoint);
void EndpointSetPort(uint32_t endpoint, uint16_t port);
// The owner's slot 7 with (a, the endpoint's word, its flag, b, c, 0); its result.
uint32_t EndpointForwardToOwner(uint32_t endpoint, uint32_t a, uint32_t b, uint32_t c);

// Link A's / B's state byte is 2.
bool LinkAIsState2(uint32_t owner);
bool LinkBIsState2(uint32_t owner);
// Link B's words and peer 0, the old peer released (slot 2), its state 0, the owner's link flag
// 0. Returns 0; the link record stays allocated.
uint32_t ResetLinkB(uint32_t owner);
uint8_t GetLinkFlag(uint32_t owner);
uint32_t LinkMemberAddress(uint32_t owner);
void ActiveCountIncrement(uint32_t owner);
void ActiveCountDecrement(uint32_t owner);
uint32_t ActiveCountGet(uint32_t owner);

// The container's slot 19 (key), slot 16 (key) -> found, found's use count + 1 when found, slot
// 20; returns found (0 when absent).
uint32_t AcquireByKey(uint32_t container, uint32_t key);
// SocketBind of the block; when it binds, `port_out` (a u16) gets the port as bound and true;
// else false with `port_out` untouched.
bool BindAndReportPort(uint32_t socket, uint32_t block, uint32_t port_out);
// -1 without a worker thread; else the platform's set-thread-processor result on the worker's
// handle (-1 when it fails: processors above 5).
int32_t SetOwnerWorkerProcessor(uint32_t owner, uint32_t processor);
// The trailer's address while bit 0x20 of the record's flag byte is set, else 0.
uint32_t OptionalTrailer(uint32_t record);

}  // namespace tavo::online::foundation
