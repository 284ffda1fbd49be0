// The fixed-account call operation as it lies in guest memory (big-endian, 32-bit guest
// pointers; fixed_account_call.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/results/results_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {

// A timed operation (owner word 2), then: the caller's call id (never a pointer); the link the
// open-link request stores (0 until then); the password (a secret, null when none); the host and
// port; the call's texts and words (text B null when none); the call kind (0 to 3); three holders
// owning their objects; the call's own result out-place; the outcome the caller gets (success at
// construction); the private endpoint and facade (0 when their blocks were refused); the open-link
// call, then the service call and the release call, and one spare call.
struct FixedAccountCallRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 link;
  strings::FrameworkString password;
  strings::FrameworkString target_host;
  vdk::be_u16 target_port;
  vdk::Pad<2> pad;
  strings::FrameworkString text_a;
  strings::FrameworkString text_b;
  vdk::be_u32 word_a;
  strings::FrameworkString text_c;
  vdk::be_u32 call_kind;
  protocol_types::OwningPointerRecord holder_a;
  protocol_types::OwningPointerRecord holder_b;
  protocol_types::OwningPointerRecord holder_c;
  vdk::be_u32 word_b;
  foundation::FrameworkResult call_result;
  foundation::FrameworkResult own_result;
  vdk::be_u32 endpoint;
  vdk::be_u32 facade;
  client_proxies::ClientCallRecord open_call;
  client_proxies::ClientCallRecord service_calls[3];
};
VDK_RECORD_OFFSET(FixedAccountCallRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(FixedAccountCallRecord, link, 92);
VDK_RECORD_OFFSET(FixedAccountCallRecord, password, 96);
VDK_RECORD_OFFSET(FixedAccountCallRecord, target_host, 100);
VDK_RECORD_OFFSET(FixedAccountCallRecord, target_port, 104);
VDK_RECORD_OFFSET(FixedAccountCallRecord, text_a, 108);
VDK_RECORD_OFFSET(FixedAccountCallRecord, text_b, 112);
VDK_RECORD_OFFSET(FixedAccountCallRecord, word_a, 116);
VDK_RECORD_OFFSET(FixedAccountCallRecord, text_c, 120);
VDK_RECORD_OFFSET(FixedAccountCallRecord, call_kind, 124);
VDK_RECORD_OFFSET(FixedAccountCallRecord, holder_a, 128);
VDK_RECORD_OFFSET(FixedAccountCallRecord, holder_b, 136);
VDK_RECORD_OFFSET(FixedAccountCallRecord, holder_c, 144);
VDK_RECORD_OFFSET(FixedAccountCallRecord, word_b, 152);
VDK_RECORD_OFFSET(FixedAccountCallRecord, call_result, 156);
VDK_RECORD_OFFSET(FixedAccountCallRecord, own_result, 168);
VDK_RECORD_OFFSET(FixedAccountCallRecord, endpoint, 180);
VDK_RECORD_OFFSET(FixedAccountCallRecord, facade, 184);
VDK_RECORD_OFFSET(FixedAccountCallRecord, open_call, 188);
VDK_RECORD_OFFSET(FixedAccountCallRecord, service_calls, 284);
VDK_RECORD_SIZE(FixedAccountCallRecord, 572);

// The settings record StartFixedAccountCallFromSettings reads: the source of text B, the host,
// the port, the password's source, text A, text C (FrameworkStrings) and word A.
struct FixedAccountSettingsRecord {
  strings::FrameworkString text_b;
  strings::FrameworkString host;
  vdk::be_u16 port;
  vdk::Pad<2> pad;
  strings::FrameworkString password;
  strings::FrameworkString text_a;
  strings::FrameworkString text_c;
  vdk::be_u32 word_a;
};
VDK_RECORD_OFFSET(FixedAccountSettingsRecord, port, 8);
VDK_RECORD_OFFSET(FixedAccountSettingsRecord, password, 12);
VDK_RECORD_OFFSET(FixedAccountSettingsRecord, word_a, 24);
VDK_RECORD_SIZE(FixedAccountSettingsRecord, 28);

}  // namespace tavo::online::remote_calls
