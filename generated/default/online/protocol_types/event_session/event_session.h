// The event session: the client of the event-report service (protocol 36). One session per
// framework instance (a per-instance word) finds the server (its host name from the configuration
// or the start, looked up), logs in through the server-session object (server_session.h), checks
// the console's own address, connects its EventReportClient, learns the accepted event names,
// registers each console user that posts (an entry per user, at most 8) and sends the queued
// events in batches. Its periodic job runs one update step per interval (activeInterval 250 ms,
// retryInterval 60,000 ms after a failure) through the states of EventSessionState; the records
// are protocol_types_event_session_records.h's.
//
// Limits: at most maxPendingEvents (100) queued events, names up to maxNameLength (100, settable 1
// to 100) and values up to maxValueLength (1,000, settable 1 to 5,000) characters, batches of
// minBatchSize (1) to maxBatchSize (5) events. Results given to the posters: the send's own result
// when delivered, success when dropped for a name the server does not accept, kNoEntryForUser
// when no entry could be made, kSessionShutDown at the shut-down; a batch refused with
// kServerRefused fails its posters at once and is kept for the next connection.
//
// Locks: the framework's master lock comes before the session's own lock (queue, send batch,
// paused): every step that completes or starts calls inside the session's lock takes the master
// lock first. The login text is never logged and is wiped before it is freed.
//
// Also named (the entry client): `EntryClient` = EventSession, `GetEntryClient` = GetEventSession,
// `DestroyEntryClient` = DiscardEventSession, `InitialiseEntryClient` = StartEventSession,
// `InitialiseEntryClientWithServer` = StartEventSessionAt, `SubmitEntry` = PostEventWithCall,
// `SetMaxTextLength` = SetMaxValueLength, `StepEntryClient` = UpdateEventSession,
// `GetEntryClientState` / `SetEntryClientState` = EventSessionStateOf / SetEventSessionState,
// `LockedQueueAccess` = LockedPendingEvents, `SetActiveUserIndex` = SetDefaultEntryKey,
// `LocalIdentityReady` = CheckLocalAddress's two updates, `QueuedEntry` = QueuedEventRecord,
// `enabledKeys` = acceptedNames, `keyListResult` = offeredNames, `batchCall` = sendCall,
// `lookupCall` = loginCall, `tickJob` = job, `binding` = serviceClient, `acceptAll` = closed,
// `queueCapacity` = maxPendingEvents, `settingA` / `settingB` = maxBatchSize / minBatchSize,
// `retryIntervalMs` / `maxIntervalMs` = activeInterval / retryInterval.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// Result codes of the event session.
inline constexpr uint32_t kNoEntryForUser = 0x800D0001;
inline constexpr uint32_t kServerRefused = 0x800D0002;
inline constexpr uint32_t kSessionShutDown = 0x800D0003;

// Defaults and limits.
inline constexpr uint32_t kMaxSessionEntries = 8;
inline constexpr uint32_t kLongestNameLimit = 100;
inline constexpr uint32_t kLongestValueLimit = 5000;
inline constexpr uint32_t kDefaultActiveIntervalMs = 250;
inline constexpr uint32_t kDefaultRetryIntervalMs = 60000;
inline constexpr uint32_t kServerLoginDeadlineMs = 40000;
// The default user's entry key.
inline constexpr uint32_t kDefaultUserKey = 0xFFFFFFFF;

// --- The object, its start and settings ---------------------------------------------------------

// The current instance's session, made on first use (0 when it could not be made).
// Exit step: the variable, when this generation made one, deleted (out of the registry chain,
// its array and storage freed) and forgotten; a later use makes it again.
void DestroyEventSessionVariable();
uint32_t GetEventSession();
// Deletes the current instance's session and clears its slot; nothing without one.
void DiscardEventSession();
// The per-instance slot's accessors.
uint32_t GetEventSessionSlot();
void SetEventSessionSlot(uint32_t session);

// Builds the session's fields with their defaults (createdAt from the framework clock). Returns it.
uint32_t ConstructEventSession(uint32_t session);
// ShutDownEventSession, then every field destroyed.
void DestroyEventSession(uint32_t session);
// Slot 0. Returns the session.
uint32_t DeleteEventSession(uint32_t session, uint32_t flags);

// The starts (each copies the FrameworkString `name` into the framework name buffer first, then
// takes GetEventSession()): the two built-in login texts with the server from the configuration;
// with a host name, lookup id and port; with an address text and port; everything given.
bool StartEventReporting(uint32_t name);
bool StartEventReportingWithHost(uint32_t lookup_id, uint32_t host_name, uint16_t port,
                                 uint32_t name);
bool StartEventReportingWithAddress(uint32_t address_text, uint16_t port, uint32_t name);
bool StartEventReportingWithLogin(uint32_t login_name, uint32_t login_text, uint32_t address_text,
                                  uint16_t port, uint32_t name);
// The two start routines (C texts at guest addresses; `login_text` may be 0): only in state 0,
// else true at once.
bool StartEventSession(uint32_t session, uint32_t login_name, uint32_t login_text);
bool StartEventSessionAt(uint32_t session, uint32_t login_name, uint32_t login_text,
                         uint32_t address_text, uint16_t port);
void SetServerAndStart(uint32_t session, uint32_t login_name, uint32_t login_text,
                       uint32_t lookup_id, uint32_t host_name, uint16_t port);

bool ConfigureEventSession(uint32_t session, uint32_t active_interval, uint8_t max_pending,
                           uint16_t min_batch, uint16_t max_batch);
bool SetMaxNameLength(uint32_t session, uint8_t length);
uint8_t GetMaxNameLength(uint32_t session);
bool SetMaxValueLength(uint32_t session, uint16_t length);
uint16_t GetMaxValueLength(uint32_t session);
void PauseEventSending(uint32_t session);
void ResumeEventSending(uint32_t session);
uint32_t EventSessionStateOf(uint32_t session);
void SetEventSessionState(uint32_t session, uint32_t state);
// The queue's address, the session's lock entered and left on the way.
uint32_t LockedPendingEvents(uint32_t session);

// The framework-wide default entry key (-1: none; a framework reset forgets it).
uint32_t GetDefaultEntryKey();
uint32_t SetDefaultEntryKey(uint32_t key);

// --- Driving and ending -------------------------------------------------------------------------

// The update step: previousState follows state, then the step of the state (nothing in 0 and
// above 9).
void UpdateEventSession(uint32_t session);
// The job: built with kind 2 on the periodic operation, its parameter the session; its step
// runs the update when the session is set, then waits its interval unless the update finished it.
uint32_t ConstructEventSessionJob(uint32_t job, uint32_t session);
uint32_t RunEventSessionJob(uint32_t job);
uint32_t DeleteEventSessionJob(uint32_t job, uint32_t flags);
void SetEventSessionJobInterval(uint32_t session, uint32_t interval_ms);
uint32_t EventSessionJobInterval(uint32_t session);

bool IsServerConnected(uint32_t session);
bool LogOutEventSession(uint32_t session);
void ShutDownEventSession(uint32_t session);

// The state steps.
void AwaitSignInAndServer(uint32_t session);
bool FindSignedInUser();
bool ResolveServerConfiguration(uint32_t session);
void StartServerLookup(uint32_t session);
void AwaitServerLookup(uint32_t session);
bool StartServerLogin(uint32_t session);
void AwaitServerLogin(uint32_t session);
void CheckLocalAddress(uint32_t session);
void ConnectEventReportClient(uint32_t session);
void AwaitAcceptedNames(uint32_t session);
void RunEventSession(uint32_t session);
void ResetEventSession(uint32_t session);
void RestartEventSession(uint32_t session);
void CloseEventSession(uint32_t session);
void EventSessionCleanup(uint32_t session);

// --- The local address record (event_records.h's) ----------------------------------------------

// The machine id's text (16 upper-case hexadecimal digits) from the console; false, the text as
// it was, while the title address is pending or the machine id is not given.
bool UpdateMachineIdText(uint32_t record);
// The online address, or the local one when that is 0; false with the troubleshoot (0x8000) or
// no-address (0x0001) flag.
bool UpdateAddress(uint32_t record);

// --- Posting, batches and delivery --------------------------------------------------------------

bool PostEvent(uint32_t session, uint32_t name, uint32_t value, uint32_t tag);
bool PostEventWithCall(uint32_t session, uint32_t call, uint32_t name, uint32_t value,
                       uint32_t tag);
bool QueueEvent(uint32_t session, uint32_t call, uint32_t name, uint32_t value, uint32_t tag);
bool IsAcceptedName(uint32_t session, uint32_t name);
void FillSendBatch(uint32_t session);
// The send call's completion callback added, then the batch sent (SendEventBatchList).
bool SendSessionBatch(uint32_t session);
void SendBatchNow(uint32_t session);
void HandleSendResult(uint32_t session, uint32_t send_call);
void OnSendCallEnded(uint32_t call, uint32_t argument);
// `result` is the guest address of a FrameworkResult.
void CompleteSendBatch(uint32_t session, uint32_t result, bool keep);
void CompleteEventCall(uint32_t session, uint32_t event, uint32_t result);
void FailPendingEvents(uint32_t session);

// --- Entries ------------------------------------------------------------------------------------

// The entry for `key` (-1: the default user's key when one is known), made when missing; 0 when
// the table holds 8 entries. The caller holds the session's lock.
uint32_t GetOrCreateEntry(uint32_t session, uint32_t key);
uint32_t ConstructSessionEntry(uint32_t entry, uint32_t key, uint32_t local_address,
                               uint32_t service_client, uint64_t created_at);
void ReleaseEntryObjects(uint32_t entry);
uint32_t DeleteSessionEntry(uint32_t entry, uint32_t flags);
bool UpdateSessionEntry(uint32_t entry);
bool StartEntryRegistration(uint32_t entry);
bool StampQueuedEvent(uint32_t entry, uint32_t event);
bool RefreshUserIdText(uint32_t entry);
void FormatSignedInUserId(uint32_t entry, uint32_t out);
bool IsEntryRegistered(uint32_t entry);
bool IsEntryFailed(uint32_t entry);
bool IsEntryRefused(uint32_t entry);

}  // namespace tavo::online::protocol_types
