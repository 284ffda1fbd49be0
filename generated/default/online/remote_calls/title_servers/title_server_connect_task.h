// The title-server connect task (TitleServerConnectTaskRecord, title_server_records.h): the task
// IssueConnectTask / IssueConnectTaskFromRecord (request_tasks.h) hand to the scheduler. It asks
// the framework's address cache (address_cache.h) for a title server of the named service and
// ends its caller as the lookup ends: Succeeded {0x00010001} with the server's secure address
// written into the caller's address field, or Failed with the lookup's failure.
//
// The task's words, as IssueConnectTask gives them: 0 the service name (C characters), 1 the
// address of the caller's address field, 2 the port, 3 the address of the first further field,
// 4 a text (C characters), 5 the service key, 6 the address of the second further field, 7 the
// constant 3, 8 and 9 zero, 10 and 11 two spare words. The task keeps copies of both texts of
// its own (the issuer frees its copies as soon as the task is made).
//
// Steps, each (task), armed in the task's step record {step, 0, descriptor, 0}:
//   TitleServerConnectTaskStep  PrepareAndConnect with the first eight words.
//   TitleServerConnectedStep    the lookup's end: the caller completed as above.
// The task's step slot is the request tasks' RunRequestTaskStep.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/title_servers/address_cache.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(29), uint32_t(uint32_t, uint32_t)>
    kDeleteTitleServerConnectTaskEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(30), void(uint32_t)>
    kTitleServerConnectTaskStepEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(31), void(uint32_t)>
    kTitleServerConnectedStepEntry;

inline constexpr uint32_t kTitleServerConnectTaskDescriptor = 0x53541001;
inline constexpr uint32_t kTitleServerConnectedDescriptor = 0x53541002;

// The longest service name the console's enumeration takes; a longer one ends the task with
// 0x8001000C before anything is asked of the cache.
inline constexpr uint32_t kMostTitleServerNameChars = 199;
// What the caller ends with when the lookup cannot be asked or waited for.
inline constexpr uint32_t kTitleServerConnectNotStarted = 0x8001000D;

uint32_t TitleServerConnectTaskTable();
// The task's class, the call id, the twelve words with the name (word 0) and the text (word 4)
// replaced by copies of the task's own, an empty lookup context and record word;
// TitleServerConnectTaskStep armed. Returns the task.
uint32_t ConstructTitleServerConnectTask(uint32_t task, uint32_t call_id,
                                         const uint32_t (&words)[12]);
// Slot 0: the lookup context destroyed (a lookup still under way then finds no caller to fill),
// the resolved record released, both text copies wiped and given back; bit 0 of flags frees the
// task. Returns the task.
uint32_t DeleteTitleServerConnectTask(uint32_t task, uint32_t flags);
// The connect task maker installed by default: a new task (FrameworkNew) for the call id, or 0
// when no block can be had.
uint32_t MakeTitleServerConnectTask(uint32_t call_id, const uint32_t (&words)[12]);

// PrepareConnect, then ConnectTitleServer(task, p1, 0, p2, p3, p4, p5, p7, p8, p6).
void PrepareAndConnect(uint32_t task, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                       uint32_t p5, uint32_t p6, uint32_t p7, uint32_t p8);
// Makes the task ready for a connect: the lookup context reset, a record of an earlier run
// released, the caller's address field (p2) cleared while the caller still waits and the field
// lies in guest memory. A name (p1) of more than 199 characters, or one the task could not copy,
// ends the caller Failed with 0x8001000C and leaves the task unprepared. The other words are not
// read.
void PrepareConnect(uint32_t task, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                    uint32_t p5, uint32_t p6, uint32_t p7, uint32_t p8);
// A prepared task asks the address cache for `name` (none or empty: the title's own service
// name) under `key` (0: the title's own service key; kept in the task), with its lookup context
// as the caller and its record word as the slot, and waits for the lookup with
// TitleServerConnectedStep armed. A lookup context left idle (no cache): the caller ends Failed
// 0x8001000D. An unprepared task does nothing. `reserved`, `port`, `first_out`, `text`,
// `second_out` and `kind` are not read: the cache's lookup takes a key and a name only.
void ConnectTitleServer(uint32_t task, uint32_t name, uint32_t reserved, uint32_t address_field,
                        uint32_t port, uint32_t first_out, uint32_t text, uint32_t second_out,
                        uint32_t kind, uint32_t key);

void TitleServerConnectTaskStep(uint32_t task);
// A lookup that Succeeded with a record: the record's secure address written into the address
// field (word 1) when the caller is still pending and the field lies in guest memory, then the
// caller Succeeded {0x00010001}. A lookup that failed: the caller Failed with its result. A
// caller gone is left alone (its field is not written).
void TitleServerConnectedStep(uint32_t task);

}  // namespace tavo::online::remote_calls
