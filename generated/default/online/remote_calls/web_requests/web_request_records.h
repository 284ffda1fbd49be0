// The records of the web requests of the request layer, as they lie in guest memory: the
// string-list map's element and the web request task.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// One entry of a string-list map (an ordered tree, StringLess order of the key): the name
// (a FrameworkString word) and its list (a vector of FrameworkString words).
struct StringListElement {
  vdk::be_u32 name;
  strings::Vector items;
};
VDK_RECORD_SIZE(StringListElement, 16);
VDK_RECORD_OFFSET(StringListElement, items, 4);

}  // namespace tavo::online::remote_calls

namespace tavo::online::remote_calls {

// The web request task (the request task the list request and the session's refresh run as): a
// request task (the caller's call id and the owner), the request's two texts (FrameworkStrings,
// copies of the creator's), the task's own call (the request's HTTP call), the reply body (a text
// sink: its second word points at the body's text), the reply record (an HTTP response: its first
// word is the status), the reply target (the creator's string-list map, whose contents a whole
// answer replaces), the creator's flag byte, the deadline (u64 framework time, milliseconds) and
// the counted result object (0 at creation).
struct WebRequestTaskRecord {
  RequestTaskRecord task;
  vdk::be_u32 first_text;
  vdk::be_u32 second_text;
  foundation::CallContextRecord request_call;
  vdk::be_u32 reply_body;
  vdk::be_u32 reply_record;
  vdk::be_u32 reply_target;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
  vdk::be_u64 deadline;
  vdk::be_u32 result_object;
  vdk::Pad<4> tail;
};
VDK_RECORD_SIZE(WebRequestTaskRecord, 208);
VDK_RECORD_OFFSET(WebRequestTaskRecord, task.call_id, 88);
VDK_RECORD_OFFSET(WebRequestTaskRecord, first_text, 96);
VDK_RECORD_OFFSET(WebRequestTaskRecord, request_call, 104);
VDK_RECORD_OFFSET(WebRequestTaskRecord, reply_body, 176);
VDK_RECORD_OFFSET(WebRequestTaskRecord, flag, 188);
VDK_RECORD_OFFSET(WebRequestTaskRecord, deadline, 192);
VDK_RECORD_OFFSET(WebRequestTaskRecord, result_object, 200);

}  // namespace tavo::online::remote_calls
