// The thirty-method service's protocol object (RemoteCallService30): its dispatcher
// (CallDispatcher, slot 22) and the class the framework serves the service with when the game
// installs no implementation of its own.
//
// The service object is a peer-shaped endpoint (client_proxies/endpoints/protocol_endpoints.h) whose class
// has the dispatcher at slot 22 and the operation of method n at slot 22 + n
// (service30_methods.h). An implementation is a class of that shape: the default one below, a
// game's own, or a test's (a copy of Service30Table() with the operations replaced).
//
// The default implementation answers every call with the default failure: a method of kind R
// with {0x80010001}, kind B with false, kind V with nothing; the out-values stay as the handler
// built them. Making a service of that class logs once per process that the service has no
// implementation. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// Slot 22: the low 16 bits of the method word read from `request` choose; 1 to 30 run that
// method's handler (call_handlers/thirty_method_service/service30_handlers.h) with (request, reply, service) and then
// set the byte at `reply_flag` to 1; any other number (0 and 31 among them; a method word that is
// not there reads as 0) records {0x80010002} as the outcome of the incoming call being served
// (RecordDispatchError), reads and writes nothing more and leaves the byte as it was. The
// connection is not used.
void CallDispatcher(uint32_t service, uint32_t request, uint32_t reply, uint32_t reply_flag,
                    uint32_t connection);

// The class of the default implementation: the peer client's slots 0 to 21, the dispatcher at 22
// and the default operations at 23 to 52.
uint32_t Service30Table();
// ConstructPeerProtocolClient (default flags), the default class, protocol id `id` when not 0,
// and the once-per-process notice that the service has no implementation. Returns the endpoint
// (kService30ObjectSize bytes).
uint32_t ConstructService30(uint32_t endpoint, uint32_t id);
inline constexpr uint32_t kService30ObjectSize = 68;
// The service the framework serves `id` with: `service` when the game gives one, else a new
// default one (FrameworkNew; 0 when refused). The object's protocol id is set to `id`.
uint32_t Service30OrDefault(uint32_t service, uint32_t id);
// Serves protocol `id` with Service30OrDefault(service, id): the object entered in the
// registry's serving map (RegisterServerProtocol; the map does not own it). Returns the object
// served, or 0 when none could be made or the id is taken (a default made here is then deleted;
// a service the game gave stays the game's).
uint32_t ServeService30(uint32_t registry, uint32_t id, uint32_t service);
// Whether the once-per-process notice has been logged (for tests).
bool Service30DefaultNoticeLogged();

// The text of that notice.
inline constexpr const char* kService30NoImplementationNotice =
    "the thirty-method service has no implementation; answering every call with the default "
    "failure";

}  // namespace tavo::online::remote_calls
