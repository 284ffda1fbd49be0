// The fixed-account call operation (FixedAccountCallRecord, fixed_account_records.h): a request
// operation that does a whole exchange with a server on its own. It makes a private client peer
// endpoint and service facade, opens a link to the given host and port under the built-in
// account name with the caller's password, runs one service call of its kind, releases the link
// and completes its caller by call id (a caller that has gone is left alone).
//
// Its steps, each (operation), armed as {step, 0, descriptor, 0}:
//
//   FixedAccountOpenLink    the open-link request on the open call; started: wait for it
//                           (FixedAccountLinkOpened); else the caller ends with the open call's
//                           stored result.
//   FixedAccountLinkOpened  the open call did not succeed: the caller ends with its result; else
//                           the step of the kind armed.
//   FixedAccountCallKind0..3  the facade holds the link; the kind's client task started on the
//                           service call (0: method 1 with the call's result place; 1: method 21
//                           with holders A and B; 2: method 24; 3: method 26 with holder C and
//                           word B); started: wait (FixedAccountCallDone); else the service
//                           call's stored result becomes the outcome and the link is released.
//   FixedAccountCallDone    the outcome from the service call (kind 0: its result place when
//                           the call worked); the facade deleted; the link released.
//   FixedAccountReleaseLink the link's release on the release call; started: wait for it
//                           (FixedAccountCompleteFromStoredResult); else the caller ends with the
//                           release call's stored result and the outcome (the first failing).
//
// The built-in account name is the setting net_fixed_account_name (a secret: never logged); the
// registered value set to 1 when the framework's switch byte is set is the one named by the
// setting net_fixed_account_switch. The password is a secret too: wiped when freed.
//
// Addresses are guest addresses; texts are FrameworkString words, C texts guest char pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "online/remote_calls/client_tasks/exchange_tasks.h"

namespace tavo::online::remote_calls {

inline constexpr ExchangeTaskMethod<16, uint32_t(uint32_t, uint32_t)>
    kDeleteFixedAccountCallEntry;
inline constexpr ExchangeTaskMethod<17, uint32_t(uint32_t)> kRunFixedAccountStepEntry;
inline constexpr ExchangeTaskMethod<18, void(uint32_t)> kFixedAccountOpenLinkEntry;
inline constexpr ExchangeTaskMethod<19, void(uint32_t)> kFixedAccountLinkOpenedEntry;
inline constexpr ExchangeTaskMethod<20, void(uint32_t)> kFixedAccountCallKind0Entry;
inline constexpr ExchangeTaskMethod<21, void(uint32_t)> kFixedAccountCallKind1Entry;
inline constexpr ExchangeTaskMethod<22, void(uint32_t)> kFixedAccountCallKind2Entry;
inline constexpr ExchangeTaskMethod<23, void(uint32_t)> kFixedAccountCallKind3Entry;
inline constexpr ExchangeTaskMethod<24, void(uint32_t)> kFixedAccountCallDoneEntry;
inline constexpr ExchangeTaskMethod<25, void(uint32_t)> kFixedAccountReleaseLinkEntry;
inline constexpr ExchangeTaskMethod<26, void(uint32_t)> kFixedAccountCompleteEntry;

inline constexpr uint32_t kFixedAccountOpenLinkDescriptor = 0x53540511;
inline constexpr uint32_t kFixedAccountLinkOpenedDescriptor = 0x53540512;
inline constexpr uint32_t kFixedAccountCallKind0Descriptor = 0x53540513;
inline constexpr uint32_t kFixedAccountCallKind1Descriptor = 0x53540514;
inline constexpr uint32_t kFixedAccountCallKind2Descriptor = 0x53540515;
inline constexpr uint32_t kFixedAccountCallKind3Descriptor = 0x53540516;
inline constexpr uint32_t kFixedAccountCallDoneDescriptor = 0x53540517;
inline constexpr uint32_t kFixedAccountReleaseLinkDescriptor = 0x53540518;
inline constexpr uint32_t kFixedAccountCompleteDescriptor = 0x53540519;

inline constexpr uint32_t kFixedAccountCallSize = 572;
inline constexpr uint32_t kFixedAccountFacadeSize = 76;
// What a caller gets when a starter has begun it and cannot build or schedule the operation.
inline constexpr uint32_t kFixedAccountNotStarted = 0x8001000D;

// The settings' values (the built-in account name, the registered value's name).
std::string FixedAccountName();
std::string FixedAccountSwitchName();

// What the operation asks of the peer endpoint: each member left empty is the peer endpoint's own
// function (PeerEndpointHooks); tests install doubles.
struct FixedAccountEndpointHooks {
  // A new client peer endpoint (one reference, the operation's); 0 when none can be had.
  std::function<uint32_t()> new_endpoint;
  // The endpoint's deleting destructor.
  std::function<void(uint32_t endpoint)> delete_endpoint;
  // The endpoint's local port set (the switch byte's rule).
  std::function<void(uint32_t endpoint, uint32_t port)> set_endpoint_port;
  // The open-link request: (endpoint, open call, account name, password, host, port, link out)
  // -> started; it stores the link through `link_out` and ends the open call.
  std::function<bool(uint32_t endpoint, uint32_t open_call, uint32_t account_name,
                     uint32_t password, uint32_t host, uint32_t port, uint32_t link_out)>
      start_open_link;
  // The link's release: (endpoint, release call, link) -> started.
  std::function<bool(uint32_t endpoint, uint32_t call, uint32_t link)> release_link;
};
void SetFixedAccountEndpointHooks(FixedAccountEndpointHooks hooks);
// The peer endpoint's own: a client peer endpoint in a 256-byte block, its slot 0, its port field,
// StartOpenLink (no result target, no extra outputs) and ReleaseLink (peer_links/peer_endpoint.h).
FixedAccountEndpointHooks PeerEndpointHooks();

// What the kind steps ask of the service facade: the facade made to hold the link, and the
// client task of each kind started on the service call with the operation's fields (text B the
// temporary FrameworkString made from its characters) -> started. Each member left empty is the
// facade's own (FacadeTaskServiceHooks); tests install doubles.
struct FixedAccountServiceHooks {
  std::function<void(uint32_t facade, uint32_t link)> attach_link;
  std::function<bool(uint32_t facade, uint32_t call, uint32_t operation, uint32_t text_b)> kind[4];
};
// The facade's own: AttachHeldObject(facade, link), and the client-task starters of the kinds
// (client_tasks.h): 0 StartResultMethodTask(facade, call, &callResult, &textA, textB, wordA,
// &textC); 1 StartMethod21Task(facade, call, &textA, textB, wordA, &textC, &holderA, &holderB);
// 2 StartMethod24Task(facade, call, &textA, &textC, textB); 3 StartMethod26Task(facade, call,
// &textA, textB, wordA, &textC, &holderC, wordB).
FixedAccountServiceHooks FacadeTaskServiceHooks();
void SetFixedAccountServiceHooks(FixedAccountServiceHooks hooks);

uint32_t FixedAccountCallTable();

// The construction in the order the class gives (see fixed_account_call.cpp). Returns the
// operation.
uint32_t ConstructFixedAccountCallOperation(uint32_t operation, uint32_t caller_call_id,
                                            uint32_t password, uint32_t host, uint32_t port,
                                            uint32_t text_a, uint32_t text_b, uint32_t word_a,
                                            uint32_t text_c, uint32_t call_kind, uint32_t holder_a,
                                            uint32_t holder_b, uint32_t holder_c, uint32_t word_b);
// The class again; the facade and endpoint deleted; the calls, holders and texts destroyed (the
// password wiped); the counted base reset.
void DestroyFixedAccountCallOperation(uint32_t operation);
uint32_t DeleteFixedAccountCallOperation(uint32_t operation, uint32_t flags);

// The starters: false without a live framework core or when the caller cannot begin (nothing
// allocated); under the global lock, then the master lock, the operation built with the caller's
// new call id and scheduled: true. An operation that cannot be allocated ends the caller Failed
// 0x8001000D: false.
bool StartFixedAccountCall(uint32_t caller, uint32_t password, uint32_t host, uint32_t port,
                           uint32_t text_a, uint32_t text_b, uint32_t word_a, uint32_t text_c);
bool StartFixedAccountCallWithHolders(uint32_t caller, uint32_t password, uint32_t host,
                                      uint32_t port, uint32_t text_a, uint32_t text_b,
                                      uint32_t word_a, uint32_t text_c, uint32_t holder_a,
                                      uint32_t holder_b);
bool StartFixedAccountCallKind2(uint32_t caller, uint32_t password, uint32_t host, uint32_t port,
                                uint32_t text_a, uint32_t text_c, uint32_t text_b);
// From a FixedAccountSettingsRecord: kind 0 with temporary C texts of its password and text B
// (wiped when freed).
bool StartFixedAccountCallFromSettings(uint32_t record, uint32_t caller);

// The steps (above).
void FixedAccountOpenLink(uint32_t operation);
void FixedAccountLinkOpened(uint32_t operation);
void FixedAccountCallKind0(uint32_t operation);
void FixedAccountCallKind1(uint32_t operation);
void FixedAccountCallKind2(uint32_t operation);
void FixedAccountCallKind3(uint32_t operation);
void FixedAccountCallDone(uint32_t operation);
void FixedAccountReleaseLink(uint32_t operation);
void FixedAccountCompleteFromStoredResult(uint32_t operation);

}  // namespace tavo::online::remote_calls
