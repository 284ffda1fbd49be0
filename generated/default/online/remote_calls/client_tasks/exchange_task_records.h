// The exchange tasks as they lie in guest memory (big-endian, 32-bit guest pointers): the query
// task and the fetch task (one call of the link's data protocol client, then the exchange with
// the peer), the exchange reply task and the peer key entries it files (exchange_tasks.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {

// A timed operation (owner word 2), then: the caller's call id (never a pointer to the caller);
// the reply container of the timed service client that serves the task (not owned; its owner word
// leads back to the client); the exchange step's context and bytes; the account name sent by the
// call and the password the exchange uses (both secrets: wiped when freed); the caller's three
// out-places (not owned; slot A is also the exchange's source); the optional word of the long
// call form (0: the short form); the remote call; the buffer the reply's bytes land in (capacity
// 1024); the caller's result place (not owned); the state the caller gets when the exchange works.
struct QueryTaskRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 reply_container;
  foundation::CallContextRecord exchange_context;
  core_runtime::ByteArrayRecord exchange_bytes;
  strings::FrameworkString account_name;
  strings::FrameworkString password;
  vdk::be_u32 out_slot_a;
  vdk::be_u32 out_slot_c;
  vdk::be_u32 out_slot_b;
  vdk::be_u32 extra_word;
  client_proxies::ClientCallRecord remote_call;
  foundation::PooledBufferView reply_buffer;
  vdk::be_u32 failure_result;
  vdk::be_u32 success_state;
};
VDK_RECORD_OFFSET(QueryTaskRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(QueryTaskRecord, reply_container, 92);
VDK_RECORD_OFFSET(QueryTaskRecord, exchange_context, 96);
VDK_RECORD_OFFSET(QueryTaskRecord, exchange_bytes, 168);
VDK_RECORD_OFFSET(QueryTaskRecord, account_name, 188);
VDK_RECORD_OFFSET(QueryTaskRecord, password, 192);
VDK_RECORD_OFFSET(QueryTaskRecord, out_slot_a, 196);
VDK_RECORD_OFFSET(QueryTaskRecord, out_slot_c, 200);
VDK_RECORD_OFFSET(QueryTaskRecord, out_slot_b, 204);
VDK_RECORD_OFFSET(QueryTaskRecord, extra_word, 208);
VDK_RECORD_OFFSET(QueryTaskRecord, remote_call, 212);
VDK_RECORD_OFFSET(QueryTaskRecord, reply_buffer, 308);
VDK_RECORD_OFFSET(QueryTaskRecord, failure_result, 328);
VDK_RECORD_OFFSET(QueryTaskRecord, success_state, 332);
VDK_RECORD_SIZE(QueryTaskRecord, 336);

// The fetch task: as the query task without the account name, the slot C and the word; the
// caller's object holder is the call's input (not owned, not copied). Its password and slot A lie
// one word before the query task's.
struct FetchTaskRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 reply_container;
  foundation::CallContextRecord exchange_context;
  core_runtime::ByteArrayRecord exchange_bytes;
  strings::FrameworkString password;
  vdk::be_u32 out_slot_a;
  vdk::be_u32 out_slot_b;
  vdk::be_u32 input_holder;
  client_proxies::ClientCallRecord remote_call;
  foundation::PooledBufferView reply_buffer;
  vdk::be_u32 failure_result;
  vdk::be_u32 success_state;
};
VDK_RECORD_OFFSET(FetchTaskRecord, exchange_bytes, 168);
VDK_RECORD_OFFSET(FetchTaskRecord, password, 188);
VDK_RECORD_OFFSET(FetchTaskRecord, out_slot_a, 192);
VDK_RECORD_OFFSET(FetchTaskRecord, out_slot_b, 196);
VDK_RECORD_OFFSET(FetchTaskRecord, input_holder, 200);
VDK_RECORD_OFFSET(FetchTaskRecord, remote_call, 204);
VDK_RECORD_OFFSET(FetchTaskRecord, reply_buffer, 300);
VDK_RECORD_OFFSET(FetchTaskRecord, failure_result, 320);
VDK_RECORD_OFFSET(FetchTaskRecord, success_state, 324);
VDK_RECORD_SIZE(FetchTaskRecord, 328);

// The exchange reply task: a timed operation (owner word 2), then the caller's call id, the link
// (not owned), the word the new entry gets, the holder slot that receives the entry (a counted
// reference word of the caller, not owned), the map the entry is filed in (the link's, not
// owned), the context the reply came on, the reply target handed to the peer's reader (a pooled
// buffer), and 1 when the task owns that buffer (wiped and released with the task).
struct ExchangeReplyTaskRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 link;
  vdk::be_u32 entry_word;
  vdk::be_u32 holder_slot;
  vdk::be_u32 key_map;
  foundation::CallContextRecord reply_context;
  vdk::be_u32 reply_target;
  vdk::be_u32 owns_reply_target;
};
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, link, 92);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, entry_word, 96);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, holder_slot, 100);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, key_map, 104);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, reply_context, 108);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, reply_target, 180);
VDK_RECORD_OFFSET(ExchangeReplyTaskRecord, owns_reply_target, 184);
VDK_RECORD_SIZE(ExchangeReplyTaskRecord, 188);

// A peer key entry: a counted record (class, count), the word of the task that filed it, its
// number, the 16-byte key and the peer's blob (a ByteArray; both wiped when the entry goes).
struct PeerKeyEntryRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 word;
  vdk::be_u32 number;
  vdk::be_u8 key[16];
  core_runtime::ByteArrayRecord blob;
};
VDK_RECORD_OFFSET(PeerKeyEntryRecord, word, 8);
VDK_RECORD_OFFSET(PeerKeyEntryRecord, number, 12);
VDK_RECORD_OFFSET(PeerKeyEntryRecord, key, 16);
VDK_RECORD_OFFSET(PeerKeyEntryRecord, blob, 32);
VDK_RECORD_SIZE(PeerKeyEntryRecord, 52);

// An element of a link's peer key map (an ordered tree by number): the number and the entry,
// which holds one reference for the map.
struct PeerKeyMapElement {
  vdk::be_u32 number;
  vdk::be_u32 entry;
};
VDK_RECORD_SIZE(PeerKeyMapElement, 8);

// A link's peer exchange member (peer_exchange_member.h): the link (not owned), 1 once a reply has
// named the peer, the peer's id, the exchange key (a ByteArray, wiped when replaced or freed) and
// the map of peer key entries (an ordered tree of PeerKeyMapElement).
struct PeerExchangeMemberRecord {
  vdk::be_u32 link;
  vdk::be_u32 peer_known;
  vdk::be_u64 peer_id;
  core_runtime::ByteArrayRecord key;
  strings::OrderedTree key_map;
};
VDK_RECORD_OFFSET(PeerExchangeMemberRecord, peer_known, 4);
VDK_RECORD_OFFSET(PeerExchangeMemberRecord, peer_id, 8);
VDK_RECORD_OFFSET(PeerExchangeMemberRecord, key, 16);
VDK_RECORD_OFFSET(PeerExchangeMemberRecord, key_map, 36);
VDK_RECORD_SIZE(PeerExchangeMemberRecord, 44);

}  // namespace tavo::online::remote_calls
