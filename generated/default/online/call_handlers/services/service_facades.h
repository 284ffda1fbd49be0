// The service facades: objects that embed the protocol clients of one service and offer one
// method per remote method, each forwarding to the call wrapper of that protocol and method
// (the small protocols' wrappers, client_proxies/small_protocols/flag_service.h, name_list_service.h,
// address_exchange_service.h) with the client's place in the facade and the out-parameter
// conventions below. The facades take no lock: the wrappers take the master lock.
//
// Two-protocol facade (TwoProtocolFacadeRecord): a protocol-18 client (the flag service's proxy)
// and a protocol-19 client (the name-list service's proxy). Its class's slots:
//
//   0  deleting destructor
//   1  CallP18M1WithResult (facade, call, result cell)   3, 5, 7  the same for methods 2, 3, 4
//   2  CallP18M1 (facade, call)                           4, 6, 8  the same for methods 2, 3, 4
//   9  CallP19M1 (facade, call)
//   10 CallP19M2 (facade, call, names)
//   11 ApplyToBothClients (facade, argument)
//
// A "WithResult" method stores the result cell (a bool byte's address) in the call's first
// reserved word (its failure flag, client_proxies_call_records.h) before the wrapper runs, and
// registers the cell as the one out-parameter: a success reads the reply's bool into it, a failure
// clears it. The methods without a cell register none (the reply's bool is read and dropped).
//
// Protocol-11 facade (Protocol11FacadeRecord): a protocol-11 client (the address-exchange
// service's proxy). Its class's slots:
//
//   0  deleting destructor
//   1  ApplyToFirstClient (facade, argument)
//   2  CallP11M2 (facade, call, input A, input B, result): method 2, first out-parameter the
//      global reply cell, the inputs by the addresses of their values, second out-parameter result
//   3  CallP11M3 (facade, call, input A, input B, result): method 3, no first out-parameter
//   4  CallP11M3Single (facade, call, input, result): method 3 with inputs 0 and `input`
//
// ApplyToBothClients and ApplyToFirstClient call the clients' twenty-fifth operation (endpoint
// slot 24) with the argument, results not consulted. The small protocols' proxy classes end at
// slot 22 (service_proxies.h), so a client of one of those classes has no such operation and is
// skipped; a client whose class is another (a derived class with the slot) is called.
//
// Each call method answers what its wrapper answers: true when the call was started and sent.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The clients' operation the Apply methods call.
inline constexpr uint32_t kFacadeAppliedClientSlot = 24;

// --- The two-protocol facade ---------------------------------------------------------------------

uint32_t TwoProtocolFacadeTable();
// Its class; the protocol-18 client constructed with id 18 and the protocol-19 client with id 19
// (each given its id and, when the framework has a protocol registry, a second instance of its
// class registered under the id; service_proxies.h). Returns the facade.
uint32_t ConstructTwoProtocolFacade(uint32_t facade);
// Its class back; the protocol-19 client destroyed, then the protocol-18 client.
void DestroyTwoProtocolFacade(uint32_t facade);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the facade.
uint32_t DeleteTwoProtocolFacade(uint32_t facade, uint32_t flags);

bool CallP18M1WithResult(uint32_t facade, uint32_t call, uint32_t result_cell);
bool CallP18M1(uint32_t facade, uint32_t call);
bool CallP18M2WithResult(uint32_t facade, uint32_t call, uint32_t result_cell);
bool CallP18M2(uint32_t facade, uint32_t call);
bool CallP18M3WithResult(uint32_t facade, uint32_t call, uint32_t result_cell);
bool CallP18M3(uint32_t facade, uint32_t call);
bool CallP18M4WithResult(uint32_t facade, uint32_t call, uint32_t result_cell);
bool CallP18M4(uint32_t facade, uint32_t call);
bool CallP19M1(uint32_t facade, uint32_t call);
bool CallP19M2(uint32_t facade, uint32_t call, uint32_t names);
void ApplyToBothClients(uint32_t facade, uint32_t argument);

// --- The protocol-11 facade ----------------------------------------------------------------------

uint32_t Protocol11FacadeTable();
// Its class; the protocol-11 client constructed with id 11. Returns the facade.
uint32_t ConstructProtocol11Facade(uint32_t facade);
void DestroyProtocol11Facade(uint32_t facade);
uint32_t DeleteProtocol11Facade(uint32_t facade, uint32_t flags);

void ApplyToFirstClient(uint32_t facade, uint32_t argument);
bool CallP11M2(uint32_t facade, uint32_t call, uint32_t input_a, uint32_t input_b,
               uint32_t result);
bool CallP11M3(uint32_t facade, uint32_t call, uint32_t input_a, uint32_t input_b,
               uint32_t result);
bool CallP11M3Single(uint32_t facade, uint32_t call, uint32_t input, uint32_t result);

// The framework-wide bool cell that takes protocol 11 method 2's first result when the caller
// gives no cell of its own (the ticket request operation's step uses the same cell). Its guest
// address, made once per framework generation (0 without guest memory).
uint32_t GlobalReplyCellAddress();

}  // namespace tavo::online::call_handlers
