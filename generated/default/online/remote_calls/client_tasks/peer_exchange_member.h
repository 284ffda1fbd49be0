// The peer exchange member of a link: what the exchange steps (exchange_steps.h) prepare and read
// through when no hooks stand in, and the starters of the exchange reply task.
//
// Each PeerLink gets one member (PeerExchangeMemberRecord) on its first exchange; it goes with the
// link (DestroyPeerLink calls ForgetPeerExchange). It keeps the link's exchange key, the peer's
// 64-bit id once a reply has named it, and the link's map of peer key entries.
//
//   The request   the exchange bytes are the link's exchange key: HMAC-MD5 keyed with the
//                 password's characters over kExchangeKeyLabel and the source value (slot A's first
//                 word, u32 least significant byte first): 16 bytes. The built-in provider builds
//                 them at once; the synchronous provider (the exchange switch) builds the same.
//   PrepareExchange  the member keeps a copy of the bytes as its key (the old key wiped).
//   The reply     the bytes the peer sent in the call's reply buffer (integers least significant
//                 byte first):
//                   +0   u64  the peer's id
//                   +8   u32  n, the body's length
//                   +12  n    the body (for a key entry: 16 bytes of key, u32 number, u32 count
//                             and the blob: exchange_steps.h ReadPeerKeyReply)
//                   +12+n 16  HMAC-MD5 keyed with the member's key over the 12 + n bytes before
//                 and nothing after. ReadExchangeReply checks all of it: a member without a key, a
//                 reply shorter than 28 bytes, a length that does not match the bytes, a body longer
//                 than the buffer's capacity, a code that does not match (a forged byte anywhere,
//                 a reply keyed for another password or source), or an id other than the one an
//                 earlier reply named: false, nothing written and nothing learnt. Read: the body
//                 lands in the buffer and the first id read is kept.
//
// When a query or fetch task's exchange reply is read, the task starts an exchange reply task for
// the link (no caller) with a copy of the reply: it reads the reply again through the member and
// files the entry in the link's map. StartExchangeReplyTask does the same for a caller that wants
// the entry in a holder slot.
//
// Addresses are guest addresses. The key and every reply buffer are wiped before they go.
#pragma once

#include <array>
#include <cstdint>

namespace tavo::online::remote_calls {

inline constexpr char kExchangeKeyLabel[] = "brisko peer exchange";
inline constexpr uint32_t kExchangeKeySize = 16;
inline constexpr uint32_t kExchangeReplyHeadSize = 12;
inline constexpr uint32_t kExchangeReplyCodeSize = 16;

// The link behind what the exchange steps hold: a live PeerLink itself, or the link held by the
// timed service client that owns a reply container. 0 for anything else.
uint32_t ExchangeLinkOf(uint32_t link_or_container);

// The link's member (made on first use); 0 when `link` is not a live PeerLink or no block can be
// had. FindPeerExchangeMember never makes one.
uint32_t PeerExchangeMemberOf(uint32_t link);
uint32_t FindPeerExchangeMember(uint32_t link);
// The link's member freed: its key wiped, every entry of its map released. Nothing without one.
void ForgetPeerExchange(uint32_t link);
// The map of the link's member (0 when it has none).
uint32_t PeerExchangeKeyMap(uint32_t link);
// The peer's id the member learnt; false (and 0) while no reply has named it.
bool PeerExchangeId(uint32_t member, uint64_t* peer_id);

// The exchange bytes for (source value, password characters; 0: none) into the ByteArray `bytes`.
void BuildExchangeBytes(uint32_t bytes, uint32_t source, uint32_t password);
// The member's key = the ByteArray `bytes` (at most 16 bytes kept; the old key wiped).
void PrepareExchange(uint32_t member, uint32_t bytes);
// Reads the framed reply in the pooled buffer `reply_target` into the pooled buffer `buffer`.
bool ReadExchangeReply(uint32_t member, uint32_t reply_target, uint32_t buffer);
// The 16-byte code of `count` bytes at `data` under `key_count` bytes of key at `key` (host form
// of the reply's check; tests and peers that answer build replies with it).
std::array<uint8_t, 16> ExchangeReplyCode(uint32_t key, uint32_t key_count, uint32_t data,
                                          uint32_t count);

// Under the master lock: BeginCall(caller) (false, nothing allocated, when it cannot begin); an
// exchange reply task for the link with a copy of the pooled buffer `reply` (owned by the task),
// its reply context Succeeded, `entry_word` and `holder_slot` (a counted reference word of the
// caller; 0: none) scheduled: true. A task that cannot be had ends the caller Failed 0x8001000D:
// false. The caller ends Succeeded; an entry in the holder slot tells that the reply was read.
bool StartExchangeReplyTask(uint32_t link, uint32_t caller, uint32_t entry_word,
                            uint32_t holder_slot, uint32_t reply);
// The same without a caller (the query and fetch tasks' exchange): false when nothing could be
// scheduled.
bool FileExchangeReply(uint32_t link, uint32_t entry_word, uint32_t reply);

}  // namespace tavo::online::remote_calls
