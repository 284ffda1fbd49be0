// The link between a server session's login call and the service client's own login call
// (service_client_session.h), as it lies in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::remote_calls {

// Two completion objects in one block: the first word is the class of the object registered on
// the service client's login call, the second the class of the one registered on the session's
// call. Each holds one reference; the block goes with the last. The session's call and record
// word are cleared once either side has run (detached).
struct SessionLoginLinkRecord {
  vdk::be_u32 login_side_table;
  vdk::be_u32 session_side_table;
  vdk::be_u32 references;
  vdk::be_u32 session_call;
  vdk::be_u32 record_word;
  vdk::be_u32 client;
  vdk::be_u32 login_call;
};
VDK_RECORD_SIZE(SessionLoginLinkRecord, 28);
VDK_RECORD_OFFSET(SessionLoginLinkRecord, session_side_table, 4);

}  // namespace tavo::online::remote_calls
