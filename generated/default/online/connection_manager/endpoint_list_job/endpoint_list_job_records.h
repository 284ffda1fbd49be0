// The endpoint-list job: a timed call operation that carries one call through a list of candidate
// endpoint addresses, one step at a time, and the object that starts it. Step records are the
// 16-byte records a timed operation is armed with: {step function, 0, tag, word}.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/results_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// A step record: the step function (a guest code address called with the job), 0, the step's tag
// and a word that is not set.
struct CallStepRecord {
  vdk::be_u32 function;
  vdk::be_u32 zero;
  vdk::be_u32 tag;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(CallStepRecord, 16);

// The job. The timed operation's part (start time at +56, step record at +68), then the timed
// call operation's fields (link, step queue, call id, time-out switch) among the job's own.
struct EndpointListJobRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 step_data;        // 0x4000 after construction
  vdk::be_u32 link;             // the starter's embedded lifecycle member
  vdk::be_u8 acquired;          // whether a use of it was opened
  vdk::Pad<3> pad_a;
  vdk::be_u32 word_a;           // its low byte: pass the directory's transport value to a request
  foundation::FrameworkResult result;  // also the result of the latest target request
  vdk::be_u32 starter;          // no reference taken; the lookup's target directory
  vdk::be_u64 deadline;         // 0: none
  vdk::be_u32 time_slice;       // ms per attempt
  vdk::Pad<4> pad_b;
  vdk::be_u64 probe_wait_end;   // 0 at construction
  strings::LinkedList step_queue;  // of CallStepRecord: the passes still to run
  vdk::be_u32 attempt;          // the current target opened for an attempt (second word: owner)
  vdk::Pad<4> pad_c;
  foundation::CallContextRecord first_call;
  foundation::CallContextRecord second_call;
  vdk::be_u32 call_id;
  vdk::be_u32 request;          // counted references: the two request arguments
  vdk::be_u32 reply;
  vdk::be_u32 extra;            // the starter's argument, unchanged: the request option
  vdk::be_u8 second_pass;
  vdk::Pad<3> pad_d;
  strings::LinkedList candidates;  // of EndpointAddressRecord
  strings::LinkedList working;
  vdk::be_u32 cursor;           // node of the working list (its head: the end)
  vdk::be_u8 timeout_switch;
  vdk::Pad<3> pad_e;
  vdk::be_u32 word_c;
};
VDK_RECORD_SIZE(EndpointListJobRecord, 352);
VDK_RECORD_OFFSET(EndpointListJobRecord, step_data, 88);
VDK_RECORD_OFFSET(EndpointListJobRecord, link, 92);
VDK_RECORD_OFFSET(EndpointListJobRecord, result, 104);
VDK_RECORD_OFFSET(EndpointListJobRecord, starter, 116);
VDK_RECORD_OFFSET(EndpointListJobRecord, deadline, 120);
VDK_RECORD_OFFSET(EndpointListJobRecord, time_slice, 128);
VDK_RECORD_OFFSET(EndpointListJobRecord, probe_wait_end, 136);
VDK_RECORD_OFFSET(EndpointListJobRecord, step_queue, 144);
VDK_RECORD_OFFSET(EndpointListJobRecord, attempt, 152);
VDK_RECORD_OFFSET(EndpointListJobRecord, first_call, 160);
VDK_RECORD_OFFSET(EndpointListJobRecord, second_call, 232);
VDK_RECORD_OFFSET(EndpointListJobRecord, call_id, 304);
VDK_RECORD_OFFSET(EndpointListJobRecord, request, 308);
VDK_RECORD_OFFSET(EndpointListJobRecord, extra, 316);
VDK_RECORD_OFFSET(EndpointListJobRecord, second_pass, 320);
VDK_RECORD_OFFSET(EndpointListJobRecord, candidates, 324);
VDK_RECORD_OFFSET(EndpointListJobRecord, working, 332);
VDK_RECORD_OFFSET(EndpointListJobRecord, cursor, 340);
VDK_RECORD_OFFSET(EndpointListJobRecord, timeout_switch, 344);

inline constexpr uint32_t kEndpointListStepData = 0x4000;

// What the job reads of the object that starts it: its class, the scheduler owner word, its
// embedded lifecycle member (where owners embed one) and the two option bytes (a normal pass; a
// direct pass after it).
struct EndpointListStarterRecord {
  vdk::be_u32 table;
  vdk::be_u32 scheduler_owner;
  foundation::LifecycleObjectRecord lifecycle;
  vdk::be_u8 normal_pass;
  vdk::be_u8 direct_pass;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(EndpointListStarterRecord, 36);
VDK_RECORD_OFFSET(EndpointListStarterRecord, lifecycle, foundation::kEmbeddedLifecycleOffset);
VDK_RECORD_OFFSET(EndpointListStarterRecord, normal_pass, 32);

}  // namespace tavo::online::connection_manager
