// The jobs the protocol host posts to the framework's job queue (client_proxies_job_records.h):
// the job operation, which attaches itself to its holder's held object for its lifetime and
// records when it did, and the posted job, which adds its task record and a counted target.
// While the framework's detach-suppression switch is set, jobs neither attach nor detach and
// record no start time. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The framework's detach-suppression switch (process-wide, clear at start and after a reset).
bool JobDetachSuppressed();
void SetJobDetachSuppressed(bool suppressed);

uint32_t JobOperationTable();
uint32_t PostedJobTable();
uint32_t JobTaskBaseTable();
uint32_t JobTaskTable();

// The job operation's constructor (also the tracked operation's body, tracked_operations.h): the
// operation base (count 1, `owner` its owner word), the job operation's table, `host` (the
// target) and `holder` stored, the reserved word (the mark time) 0; unless suppressed, attached
// to the holder's held object (when it has one) and the start time taken (ClockMicroseconds).
// Returns the job.
uint32_t ConstructJobOperation(uint32_t job, uint32_t owner, uint32_t host, uint32_t holder);
// Its destructor body: its table, the detach (unless suppressed), the bare reference-counted base
// (its table, count 0).
void DestroyJobOperation(uint32_t job);

// The posted job's constructor (PostedJob): the operation base (count 1), the job operation's
// table, host and holder (`argument`) stored, the reserved word 0; unless suppressed, attached
// to the holder's held object (when it has one) and the start time taken (ClockMicroseconds);
// the task constructed; the posted job's table and `target` stored with one reference added
// (when not 0). Returns the job.
uint32_t ConstructPostedJob(uint32_t job, uint32_t host, uint32_t argument, uint32_t target);

// The task: its base (class, flag bytes 0, word 0, `argument`), then the task's class, its words
// and byte 0 and its result the default failure {0x80010001}. Returns the task.
uint32_t ConstructJobTask(uint32_t task, uint32_t argument);
// The task's destructor: its base's class back.
void DestroyJobTask(uint32_t task);
uint32_t DeleteJobTask(uint32_t task, uint32_t flags);
uint32_t DeleteJobTaskBase(uint32_t task, uint32_t flags);
// The task's operations: its kind (kJobTaskKind), its name text (a constant text's address) and
// one that does nothing.
inline constexpr uint32_t kJobTaskKind = 19;
inline constexpr const char* kJobTaskName = "posted job task";
uint32_t JobTaskKind(uint32_t task);
uint32_t JobTaskName(uint32_t task);
void JobTaskNothing(uint32_t task);

// The posted job's destructor, in this order: its table; the target released (its slot 2) and
// cleared; the task destroyed; the job operation's table; unless suppressed, detached from the
// holder's held object; the reference-counted base reset (its table, count 0).
void DestroyPostedJob(uint32_t job);
// Slot 0 of the posted job: DestroyPostedJob, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeletePostedJob(uint32_t job, uint32_t flags);
// Slot 0 of the job operation: its table, the detach (unless suppressed), the base reset, then
// FrameworkDelete on bit 0 of `flags`. Returns the job.
uint32_t DeleteJobOperation(uint32_t job, uint32_t flags);

}  // namespace tavo::online::client_proxies
