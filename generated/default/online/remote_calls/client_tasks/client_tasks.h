// Client tasks (ClientTaskRecord, client_task_records.h): one request of the game's online glue
// carried in two stages without blocking the caller. A starter on the service facade begins the
// caller's CallContext under the master lock, builds a task that keeps the caller's call id (never
// a pointer) and hands it to the job scheduler. The task then
//
//   SubmitClientTaskRequest  hands its request text to the installed request provider, which
//                            answers into the task's text source and ends the task's own context;
//   ResumeClientTask         own context Succeeded: the start step of the task's method (or of its
//                            operation object, which first gets the provider's answer as its
//                            text); else ClientTaskContinue;
//   StartClientTaskCall      one call of the thirty-method service through the task's protocol
//                            client (service30_call_wrappers.h), with the provider's answer as
//                            its text;
//   ClientTaskContinue       the caller ends as the remote call ended (or as the own context did
//                            when the provider stage failed).
//
// Each step looks the caller up by its id first: a caller that was cancelled, ended or destroyed
// is not found, and the task then releases what it holds and finishes without touching any
// context. Codes: 0x8001000D the provider refused the request, the call could not be started, or
// a starter could not build its task.
//
// The class: the timed operation's slots, slot 0 DeleteClientTask, slot 3 the request tasks' step
// slot (request_tasks.h RunRequestTaskStep: the armed step). The step records are
// {step, 0, descriptor, 0} with the descriptors below.
//
// The same family makes the web request task of the request layer (CreateRequestTask below), the
// session's refresh task.
//
// Addresses are guest addresses; texts are FrameworkString words; holders are ObjectHolders
// ({class, owned object}); results are FrameworkResults.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kClientTaskMethods = MethodRun(54, MethodGroup::kTimeAndNumbers);
// Entries 48 to 63 of the run are left to test doubles.
inline constexpr uint32_t kFirstClientTaskTestEntry = 48;

template <uint32_t Index, typename Signature>
using ClientTaskMethod = vdk::guest::Entry<kClientTaskMethods.Address(Index), Signature>;

inline constexpr ClientTaskMethod<0, uint32_t(uint32_t task, uint32_t flags)>
    kDeleteClientTaskEntry;
inline constexpr ClientTaskMethod<2, void(uint32_t task)> kSubmitClientTaskRequestEntry;
inline constexpr ClientTaskMethod<3, void(uint32_t task)> kResumeClientTaskEntry;
inline constexpr ClientTaskMethod<4, void(uint32_t task)> kStartClientTaskCallEntry;
inline constexpr ClientTaskMethod<5, void(uint32_t task)> kClientTaskContinueEntry;
// The built-in request provider's deferred answer, the step of the job it schedules (call id,
// unused).
inline constexpr ClientTaskMethod<6, uint32_t(uint32_t, uint32_t)> kBuiltInProviderAnswerEntry;
// The request task's steps: the start of its web request and the reply step.
inline constexpr ClientTaskMethod<7, void(uint32_t task)> kStartWebRequestStepEntry;
inline constexpr ClientTaskMethod<8, void(uint32_t task)> kWebRequestReplyStepEntry;

// The step descriptors (the third word of the step records).
inline constexpr uint32_t kSubmitClientTaskRequestDescriptor = 0x53540401;
inline constexpr uint32_t kResumeClientTaskDescriptor = 0x53540402;
inline constexpr uint32_t kStartClientTaskCallDescriptor = 0x53540403;
inline constexpr uint32_t kClientTaskContinueDescriptor = 0x53540404;
inline constexpr uint32_t kStartWebRequestDescriptor = 0x53540405;
inline constexpr uint32_t kWebRequestReplyDescriptor = 0x53540406;
// How long a request task's web request may take (framework milliseconds).
inline constexpr uint32_t kWebRequestTimeoutMs = 30000;

inline constexpr uint32_t kClientTaskSize = 364;
inline constexpr uint32_t kClientTaskOwnerWord = 2;
inline constexpr uint32_t kClientTaskNotStarted = 0x8001000D;
// The request provider's submit slot.
inline constexpr uint32_t kRequestProviderSubmitSlot = 3;
// The operation object's start slot: (object, ClientCall*) -> started.
inline constexpr uint32_t kClientTaskOperationStartSlot = 1;

uint32_t ClientTaskTable();

// --- Construction and teardown -------------------------------------------------------------------

// The full constructor (kinds 0, 1, 3, 4 and 5): the timed operation (owner 2), the call id, the
// client and the class; copies of *input and *text_argument, the word, the kind; empty holders,
// `word_target`, an empty text source, `result_target`, flag target 0; the own context, the
// remote call (no held object), no operation; a copy of *request_text; holders A and B a copy of
// the argument holder's object (its slot 1) when it holds one; holder C the same, else a fresh
// empty value object (left empty when none can be had); SubmitClientTaskRequest armed. A null
// text stands for the empty text. Returns the task.
uint32_t ConstructClientTask(uint32_t task, uint32_t caller_call_id, uint32_t service_client,
                             uint32_t input, uint32_t request_text, uint32_t word_argument,
                             uint32_t text_argument, uint32_t result_target, uint32_t method_kind,
                             uint32_t holder_a, uint32_t holder_b, uint32_t holder_c,
                             uint32_t word_target);
// Kind 2 (method 4): empty input and text argument, word 0, empty holders, result target 0, the
// flag target and kind given, a copy of *request_text; the word target 0.
uint32_t ConstructWordClientTask(uint32_t task, uint32_t caller_call_id, uint32_t service_client,
                                 uint32_t request_text, uint32_t flag_target,
                                 uint32_t method_kind);
// The operation variant: the task owns `operation` (ClientTaskOperationHead) from now on; the
// request text a copy of the operation's text; the kind, words and targets 0.
uint32_t ConstructOperationClientTask(uint32_t task, uint32_t caller_call_id,
                                      uint32_t service_client, uint32_t operation);

// Holders A and B emptied (their objects deleted), the own context asked to become Cancelled,
// the operation object deleted and cleared. Safe to run twice. (The client task's
// ReleaseTaskResources; call_handlers' routine of that name serves the result-holder operation.)
void ReleaseClientTaskResources(uint32_t task);
// The class again; ReleaseClientTaskResources; the remote call, the own context (each cancelled
// when still in progress) and the text source destroyed; the three holders (their objects
// deleted) and the three texts destroyed; the reference-counted base reset.
void DestroyClientTask(uint32_t task);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the task.
uint32_t DeleteClientTask(uint32_t task, uint32_t flags);

// --- Completion ------------------------------------------------------------------------------

// The task finished, then, under the master lock, the caller (when still pending under its id)
// gets the staged out-values in its places and goes to `state` with `result` stored. (The same
// completion as request_completion.h FinishOperationSetCallState, with the staged values.)
void CompleteClientTask(uint32_t task, uint32_t state, uint32_t result);
// The task finished, then the caller (when still pending) Succeeded {0x00010001}.
void FinishClientTaskSucceeded(uint32_t task, uint32_t unused);

// --- The steps (above) ------------------------------------------------------------------------

void SubmitClientTaskRequest(uint32_t task);
void ResumeClientTask(uint32_t task);
void StartClientTaskCall(uint32_t task);
void ClientTaskContinue(uint32_t task);

// --- The request provider --------------------------------------------------------------------

// The provider's submit (its slot 3) with (context, C text, ByteArray): true when the provider
// took the request; it then fills the array and ends the context later.
bool SubmitToRequestProvider(uint32_t context, uint32_t text, uint32_t bytes);
// Installs a provider object (its slot 3 the submit; 0: the built-in one). Returns the one
// installed before (0 for the built-in one).
uint32_t SetRequestProvider(uint32_t provider);
// While none is installed the built-in provider stands in: it begins the context, answers with
// the request text's own bytes (at most 64 KiB), and ends the context Succeeded {0x00010001} from
// a job of the scheduler (so the task waits for it like for any provider); the job keeps the
// context's call id only, so a context destroyed meanwhile is left alone. It refuses (false)
// without a live framework core, or when the context cannot begin, and when no job or no storage
// for the answer can be had (the context then Failed 0x8001000D).

// --- The starters of the service facade -----------------------------------------------------------

// Each: under the master lock, BeginCall(caller) (false, nothing allocated or written, when it
// cannot begin); the task built with the caller's new call id and the facade's embedded client as
// its protocol client, then scheduled: true. A task that cannot be allocated ends the caller
// Failed 0x8001000D: false.
bool StartMethod1Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t request_text,
                      uint32_t word_argument, uint32_t text_argument);
// Method 1 with the caller's result out-place (also the remote call's failure result target).
bool StartResultMethodTask(uint32_t facade, uint32_t caller, uint32_t result, uint32_t input,
                           uint32_t request_text, uint32_t word_argument, uint32_t text_argument);
bool StartMethod21Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t request_text,
                       uint32_t word_argument, uint32_t text_argument, uint32_t holder_a,
                       uint32_t holder_b);
bool StartMethod4Task(uint32_t facade, uint32_t caller, uint32_t request_text);
// The caller is a ClientCall: its failure flag target becomes `result` once begun (before the
// task is allocated); the task's flag target is `result` too.
bool StartMethod4TaskWithResult(uint32_t facade, uint32_t caller, uint32_t result,
                                uint32_t request_text);
bool StartMethod23Task(uint32_t facade, uint32_t caller, uint32_t request_text,
                       uint32_t text_argument, uint32_t holder_a, uint32_t holder_b);
// Received as input, text argument, request text; built as input, request text, text argument.
bool StartMethod24Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t text_argument,
                       uint32_t request_text);
bool StartMethod26Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t request_text,
                       uint32_t word_argument, uint32_t text_argument, uint32_t holder_c,
                       uint32_t word_target);
// The operation variant: the task owns `operation` once built; a starter that refuses (not begun
// or no task) leaves it to the caller.
bool StartOperationTask(uint32_t facade, uint32_t caller, uint32_t operation);

// --- The request task --------------------------------------------------------------------------

// The web request task (web_requests/web_request_records.h WebRequestTaskRecord) for the caller
// pending under `caller_call_id`: a new block (0 when none can be had), its base part with the
// reply target `target` and copies of the texts `first_text` and `second_text`
// (web_request_task_class.h ConstructRequestTaskBase), its class, no result object, its own call
// constructed, `flag` as its flag byte; StartWebRequestStep armed. Returns the task, holding one
// reference (the maker's). Its signature is the session's refresh-task maker's (session.h), which
// the session installs: (call id, its entry map as the target, its name, its built-in name,
// ready).
uint32_t CreateRequestTask(uint32_t caller_call_id, uint32_t target, uint32_t first_text,
                           uint32_t second_text, uint32_t flag);

// The first step: a polled HTTP client of the task's own (its owner word; its owner reference
// the owner word's address), a text sink for the body and a response record, the deadline now +
// kWebRequestTimeoutMs, then the list request of its two texts (web_request_tasks.h
// StartListRequest: none without a list host); started: the reply step waits for the request's
// call. Not started, or no block for those: the task finishes with 0x8001000D (its class's finish:
// the caller by its id).
void StartWebRequestStep(uint32_t task);
// The reply step: HandleRequestReply (web_request_tasks.h); once it has finished the task, the
// client, the sink and the response are given back.
void WebRequestReplyStep(uint32_t task);

// --- The timed fetch start --------------------------------------------------------------------

// The timed service client's fetch (TimedServiceClientRecord): its deadline becomes the caller's
// 64-bit deadline (also when the fetch does not start), then StartFetchTask on its reply container
// with its reserved word as the fetch's first out-place (exchange_tasks.h). A null service or
// caller starts nothing: false.
bool StartTimedFetch(uint32_t service, uint32_t caller, uint32_t failure_result,
                     uint32_t password, uint32_t out_slot_b, uint32_t input_holder);

}  // namespace tavo::online::remote_calls
