// The fallback call operation as it lies in guest memory.
#pragma once

#include <vdk/guest/be.h>

#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {

// FallbackCallOperation: a timed operation that issues one primary call through its service
// client and, when that call fails with 0x80030064, makes one second attempt through its fallback
// sender. After the timed operation: the owner word of the derived operation, three texts of its
// own, the parameter, the caller's result word (a pointer, not owned), the two request words, the
// primary call (a call context), the fallback call (a client call), the fallback sender (owned,
// 0 until installed), the fallback-used byte, the addresses (a request address whose third entry
// is the primary request's destination), the deadline (framework milliseconds, 0 none) and the
// service client (not owned).
struct FallbackCallOperationRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 owner_word;
  strings::FrameworkString first_text;
  strings::FrameworkString second_text;
  strings::FrameworkString third_text;
  vdk::be_u32 parameter;
  vdk::be_u32 result_word;
  vdk::be_u32 first_request_word;
  vdk::be_u32 second_request_word;
  foundation::CallContextRecord primary_call;
  client_proxies::ClientCallRecord fallback_call;
  vdk::be_u32 fallback_sender;
  vdk::be_u8 fallback_used;
  vdk::Pad<3> pad;
  RequestAddress addresses;
  vdk::be_u64 deadline;
  vdk::be_u32 client;
  vdk::Pad<4> pad2;
};
VDK_RECORD_SIZE(FallbackCallOperationRecord, 360);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, owner_word, 88);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, first_text, 92);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, parameter, 104);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, result_word, 108);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, primary_call, 120);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, fallback_call, 192);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, fallback_sender, 288);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, fallback_used, 292);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, addresses, 296);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, deadline, 344);
VDK_RECORD_OFFSET(FallbackCallOperationRecord, client, 352);

}  // namespace tavo::online::call_handlers
