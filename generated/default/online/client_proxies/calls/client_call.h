// The client call (client_proxies_call_records.h: ClientCallRecord): a call context extended with
// the places its reply's values go to (the out-parameter list, client_call_sending.h), two
// one-shot places for a failure, and a held object (a connection context) the call travels over.
// Its class keeps the call context's slots and overrides 0 (the deleting destructor) and 4 (the
// state-change hook); its slot 7 clears the out-parameters.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

uint32_t ClientCallTable();

// The call context built in `call` (96 bytes: count 1, Idle, the default failure, no id), the
// client call's class, an empty out-parameter list, no failure places, then SetHeldObject(call,
// held_object). Returns the call.
uint32_t ConstructClientCall(uint32_t call, uint32_t held_object);
// `object`, when not 0, stored with a reference of its own (its slot 1), then the object held
// before released (its slot 2): the new reference first, so setting the held object again never
// frees it. 0 clears. Also the context holder's SetHeldObject (one body: SetHeldReference).
void SetHeldObject(uint32_t call, uint32_t object);
// The same on any word owning one reference of a reference-counted object (the client call's held
// object, a context holder's context): the new reference first, then the old one released.
void SetHeldReference(uint32_t cell, uint32_t object);
// Slot 4, before a new state is stored: Idle empties the out-parameter list (storage kept);
// Failed with the result stored sets the byte at failure_flag to 0 and copies the result to
// failure_result, each once (the place is cleared when served). Any other change: nothing.
void ClientCallStateChange(uint32_t call, uint32_t state, uint32_t result, uint32_t store);
// The destructor: the class back, then the call context's destructor (an InProgress call is
// cancelled and its pending entry goes, so a late reply is dropped), the held object released and
// the out-parameter storage given back.
void DestroyClientCall(uint32_t call);
// Slot 0: DestroyClientCall, then the record freed on flags bit 0. Returns the call.
uint32_t DeleteClientCall(uint32_t call, uint32_t flags);

// Reads a reply's u32 call id from `stream` and answers the call of the current live framework
// root's pending-call table registered under it for that connection (0 for a local reply) and
// protocol; 0 when the id is not there, no root is live, or the entry was sent elsewhere (a reply
// from another connection or protocol is dropped like an unknown id).
uint32_t FindPendingCallFromStream(uint32_t stream, uint32_t connection, uint32_t protocol);

}  // namespace tavo::online::client_proxies
