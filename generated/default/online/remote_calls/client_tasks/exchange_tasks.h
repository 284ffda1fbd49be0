// The exchange tasks (exchange_task_records.h). When a link to a host opens, the link's timed
// service client runs one call of its data protocol client that identifies the player, then an
// exchange with the peer:
//
//   QueryTask   the call sends an account name (the short form, or the long one with a word);
//   FetchTask   the call sends the caller's held object.
//
// Both keep only the caller's call id and look the caller up whenever they complete it (a caller
// that is gone is left alone). Their steps, each (task), armed as {step, 0, descriptor, 0}:
//
//   Run...Call     the call's deadline = the service client's; the call sent through the installed
//                  caller; in progress: wait for it; already ended: the check step armed; not
//                  sent: the caller Failed 0x8001000D.
//   Check...Call   the call Succeeded and the caller's result place holds a success: the exchange
//                  starts; else the caller ends Succeeded (the call worked, the remote side
//                  reported a failure in the result place) or Failed, with the call's result.
//   Start...Exchange / Finish...Exchange   the exchange steps (exchange_steps.h).
//
// The account name and password are secrets: never logged, wiped when the task goes.
//
// Their classes: the timed operation's slots, slot 0 the deleting destructor, slot 3 the step
// slot that runs the armed step. Addresses are guest addresses; texts FrameworkString words.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kExchangeTaskMethods =
    MethodRun(54, MethodGroup::kPacketsAndMeters);
// Entries 48 to 63 of the run are left to test doubles.
inline constexpr uint32_t kFirstExchangeTaskTestEntry = 48;

template <uint32_t Index, typename Signature>
using ExchangeTaskMethod = vdk::guest::Entry<kExchangeTaskMethods.Address(Index), Signature>;

inline constexpr ExchangeTaskMethod<0, uint32_t(uint32_t, uint32_t)> kDeleteQueryTaskEntry;
inline constexpr ExchangeTaskMethod<1, uint32_t(uint32_t)> kRunQueryTaskStepEntry;
inline constexpr ExchangeTaskMethod<2, void(uint32_t)> kRunQueryTaskCallEntry;
inline constexpr ExchangeTaskMethod<3, void(uint32_t)> kCheckQueryTaskCallEntry;
inline constexpr ExchangeTaskMethod<4, void(uint32_t)> kStartQueryExchangeEntry;
inline constexpr ExchangeTaskMethod<5, void(uint32_t)> kFinishQueryExchangeEntry;
inline constexpr ExchangeTaskMethod<6, uint32_t(uint32_t, uint32_t)> kDeleteFetchTaskEntry;
inline constexpr ExchangeTaskMethod<7, uint32_t(uint32_t)> kRunFetchTaskStepEntry;
inline constexpr ExchangeTaskMethod<8, void(uint32_t)> kRunFetchTaskCallEntry;
inline constexpr ExchangeTaskMethod<9, void(uint32_t)> kCheckFetchTaskCallEntry;
inline constexpr ExchangeTaskMethod<10, void(uint32_t)> kStartFetchExchangeEntry;
inline constexpr ExchangeTaskMethod<11, void(uint32_t)> kFinishFetchExchangeEntry;
inline constexpr ExchangeTaskMethod<12, uint32_t(uint32_t, uint32_t)> kDeleteExchangeReplyTaskEntry;
inline constexpr ExchangeTaskMethod<13, uint32_t(uint32_t)> kRunExchangeReplyTaskStepEntry;
inline constexpr ExchangeTaskMethod<14, void(uint32_t)> kFinishExchangeReplyEntry;
inline constexpr ExchangeTaskMethod<15, uint32_t(uint32_t, uint32_t)> kDeletePeerKeyEntryEntry;

// The step descriptors (the third word of the step records).
inline constexpr uint32_t kRunQueryTaskCallDescriptor = 0x53540501;
inline constexpr uint32_t kCheckQueryTaskCallDescriptor = 0x53540502;
inline constexpr uint32_t kStartQueryExchangeDescriptor = 0x53540503;
inline constexpr uint32_t kFinishQueryExchangeDescriptor = 0x53540504;
inline constexpr uint32_t kRunFetchTaskCallDescriptor = 0x53540505;
inline constexpr uint32_t kCheckFetchTaskCallDescriptor = 0x53540506;
inline constexpr uint32_t kStartFetchExchangeDescriptor = 0x53540507;
inline constexpr uint32_t kFinishFetchExchangeDescriptor = 0x53540508;
inline constexpr uint32_t kFinishExchangeReplyDescriptor = 0x53540509;

inline constexpr uint32_t kQueryTaskSize = 336;
inline constexpr uint32_t kFetchTaskSize = 328;
inline constexpr uint32_t kExchangeReplyTaskSize = 188;
inline constexpr uint32_t kPeerKeyEntrySize = 52;
inline constexpr uint32_t kExchangeTaskOwnerWord = 2;
inline constexpr uint32_t kExchangeReplyCapacity = 1024;
// What a caller gets when the call could not be sent or a starter could not build its task.
inline constexpr uint32_t kExchangeTaskNotStarted = 0x8001000D;

uint32_t QueryTaskTable();
uint32_t FetchTaskTable();
uint32_t ExchangeReplyTaskTable();
uint32_t PeerKeyEntryTable();

// --- The data protocol client's two calls ---------------------------------------------------

// The query call: (client, remote call, the caller's result place, the account name, slot A, the
// reply buffer, slot B, slot C) and, in the long form (extra_word != 0), the word. The fetch call:
// (client, remote call, result place, the input holder, slot A, reply buffer, slot B). Each
// answers whether the call was sent; a sent call registers its out-parameters with the remote
// call so that the reply fills them.
struct QueryCallArguments {
  uint32_t client;
  uint32_t remote_call;
  uint32_t failure_result;
  uint32_t account_name;
  uint32_t out_slot_a;
  uint32_t reply_buffer;
  uint32_t out_slot_b;
  uint32_t out_slot_c;
  uint32_t extra_word;
};
struct FetchCallArguments {
  uint32_t client;
  uint32_t remote_call;
  uint32_t failure_result;
  uint32_t input_holder;
  uint32_t out_slot_a;
  uint32_t reply_buffer;
  uint32_t out_slot_b;
};
using QueryCaller = std::function<bool(const QueryCallArguments&)>;
using FetchCaller = std::function<bool(const FetchCallArguments&)>;
// Installs the senders of the two calls (tests; empty: the data protocol client's own below).
void SetExchangeTaskCallers(QueryCaller query, FetchCaller fetch);
// The data protocol client's (client_proxies/small_protocols/named_buffer_service.h, protocol 10): the query is
// method 1 (result, name, value = slot A, buffer, record = slot B, text = slot C) in both forms
// (the client has no form with a further u32; the word is not sent); the fetch is method 6
// (result, holder, value = slot A, buffer, record = slot B). False without a client.
bool DataProtocolQueryCall(const QueryCallArguments& arguments);
bool DataProtocolFetchCall(const FetchCallArguments& arguments);

// --- Construction and teardown ---------------------------------------------------------------

// The timed operation (owner 2), the class, the exchange context and bytes, an empty account
// name, the remote call (no held object), the reply buffer (1024); the call id, the reply
// container, a copy of *account_name (empty for 0), the password from the C text (null for 0),
// the slots, the result place, the word; success state Succeeded (2); RunQueryTaskCall armed.
uint32_t ConstructQueryTask(uint32_t task, uint32_t caller_call_id, uint32_t reply_container,
                            uint32_t failure_result, uint32_t account_name, uint32_t password,
                            uint32_t out_slot_a, uint32_t out_slot_b, uint32_t out_slot_c,
                            uint32_t extra_word);
// The same for the fetch task with the input holder; RunFetchTaskCall armed.
uint32_t ConstructFetchTask(uint32_t task, uint32_t caller_call_id, uint32_t reply_container,
                            uint32_t failure_result, uint32_t password, uint32_t out_slot_a,
                            uint32_t out_slot_b, uint32_t input_holder);
// The class again; the reply buffer, the remote call, the texts (account name and password wiped
// first), the exchange bytes (wiped) and context destroyed; the counted base reset.
void DestroyQueryTask(uint32_t task);
void DestroyFetchTask(uint32_t task);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Return the task.
uint32_t DeleteQueryTask(uint32_t task, uint32_t flags);
uint32_t DeleteFetchTask(uint32_t task, uint32_t flags);

// --- Starters -----------------------------------------------------------------------------------

// Under the master lock: BeginCall(caller) (false, nothing allocated, when it cannot begin); the
// task built with the caller's new call id and scheduled: true. A task that cannot be allocated
// or scheduled ends the caller Failed 0x8001000D: false. (Also named by the open-link steps.)
// The pattern of the starters here: under the master lock BeginCall(caller) (false, nothing made,
// when it cannot begin); `make(the caller's new call id)` builds the task, which is scheduled:
// true. No task (0) ends the caller Failed 0x8001000D: false.
bool StartCallerTask(uint32_t caller, const std::function<uint32_t(uint32_t call_id)>& make);
bool StartQueryTask(uint32_t reply_container, uint32_t caller, uint32_t failure_result,
                    uint32_t account_name, uint32_t password, uint32_t out_slot_a,
                    uint32_t out_slot_b, uint32_t out_slot_c, uint32_t extra_word);
bool StartFetchTask(uint32_t reply_container, uint32_t caller, uint32_t failure_result,
                    uint32_t password, uint32_t out_slot_a, uint32_t out_slot_b,
                    uint32_t input_holder);

// --- Steps (above) -------------------------------------------------------------------------------

// The step slot of the classes here: the armed step (`first_step` when none is armed); a step that
// armed another and left the task Running runs again on the scheduler's next pass.
void RunArmedTaskStep(uint32_t task, uint32_t first_step);

void RunQueryTaskCall(uint32_t task);
void CheckQueryTaskCall(uint32_t task);
void RunFetchTaskCall(uint32_t task);
void CheckFetchTaskCall(uint32_t task);

}  // namespace tavo::online::remote_calls
