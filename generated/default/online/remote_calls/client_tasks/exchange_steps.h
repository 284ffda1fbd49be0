// The exchange steps that the query and fetch tasks run after their call (exchange_tasks.h), the
// exchange reply task, and the peer key entries it files in a link's map.
//
//   Start...Exchange   switch set: the exchange bytes built at once by the synchronous provider;
//                      else the request submitted with the peer's 64-bit id (the source: slot A's
//                      first word and the password's characters).
//                      Started and in progress: wait for the context; started and ended: the
//                      finish step armed; not started: the caller Failed 0x80010001.
//   Finish...Exchange  context Succeeded (or switch set): the peer's exchange prepared with the
//                      bytes, then its reply read (from the task's reply buffer into a new buffer
//                      of 1024): read, the caller ends in the task's success state with
//                      0x00010001; unreadable, 0x80030065 in the caller's result place and the
//                      caller Succeeded with 0x8003006A. Otherwise the caller ends as the
//                      context did. A reply read by the link's own member also starts an
//                      exchange reply task that files the entry it carries (FileExchangeReply).
//   FinishExchangeReply  reply context Succeeded and the peer's reply read: 128 bits of key, a u32
//                      number (least significant byte first) and a counted blob; a read that
//                      runs past the bytes files nothing. Read whole: a PeerKeyEntry filed in the
//                      link's map under the number (the map's reference; a task given no map:
//                      the link's member's, found when the step runs) and put in the holder slot
//                      (one reference more). The caller always ends Succeeded.
//
// The switch is the library setting net_force_exchange (off by default); the request-task steps
// that decode a reply after a failed lower call read the same setting.
//
// Addresses are guest addresses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kExchangeNotSubmitted = 0x80010001;
inline constexpr uint32_t kExchangeReplyUnreadable = 0x80030065;
inline constexpr uint32_t kExchangeReplyUnreadableOutcome = 0x8003006A;

// The exchange switch (the setting net_force_exchange): exchange synchronously, and decode
// replies whatever the lower call's end.
bool ExchangeSwitchSet();

// What the exchange steps ask of the request provider and of the link's peer (tests install
// doubles). Each member may be left empty: the built-in behaviour then stands in (noted per
// member); with no hooks at all the link's own member does the work (peer_exchange_member.h).
struct PeerExchangeHooks {
  // The peer exchange member of the link's peer (what prepare and read take); 0: none, and every
  // reply counts as unreadable. Empty: the link's own member, prepared and read by its own
  // functions (a prepare or read hook still wins).
  std::function<uint32_t(uint32_t link)> exchange_member;
  // The peer's 64-bit id; empty: the one the link's member learnt (0 until known).
  std::function<uint64_t(uint32_t link)> peer_id;
  // The synchronous provider: the exchange bytes for (source word, password chars) written into
  // the ByteArray `bytes`; empty: BuildExchangeBytes.
  std::function<void(uint32_t source, uint32_t password, uint32_t bytes)> build_exchange_bytes;
  // The asynchronous provider, given the peer's id with the request: answers whether it took the
  // request; it fills `bytes` and ends `context` later (or at once). Empty: the built-in one, which
  // builds the bytes (BuildExchangeBytes) and ends the context Succeeded at once. (The id is handed over, not stored in the
  // context: the context's only 64-bit field is its deadline, which the pending-call sweep reads.)
  std::function<bool(uint32_t context, uint32_t source, uint32_t password, uint32_t bytes,
                     uint64_t peer_id)>
      submit_exchange;
  // Hands the exchange bytes to the peer; empty: PrepareExchange for the link's own member, else
  // nothing.
  std::function<void(uint32_t member, uint32_t bytes)> prepare_exchange;
  // Reads the peer's reply (the reply target's address) into the pooled buffer `buffer`: true
  // when read. Empty: ReadExchangeReply for the link's own member (the reply task's target word
  // holds the pooled buffer it reads), else false.
  std::function<bool(uint32_t member, uint32_t reply_target, uint32_t buffer)> read_exchange_reply;
};
void SetPeerExchangeHooks(PeerExchangeHooks hooks);
// Zeroes the pooled buffer's bytes (its size cut to its capacity; nothing outside guest memory):
// replies of the peer and of the data protocol client are wiped before their buffers go.
void WipePooledBufferBytes(uint32_t buffer);
// A copy of the hooks installed now.
PeerExchangeHooks CurrentPeerExchangeHooks();

// The variant steps of the two exchange tasks.
void StartQueryExchange(uint32_t task);
void FinishQueryExchange(uint32_t task);
void StartFetchExchange(uint32_t task);
void FinishFetchExchange(uint32_t task);

// --- The exchange reply --------------------------------------------------------------------------

// What a reply to the exchange holds, read from the bytes of a reply: 128 bits, a u32 and a
// blob (a 32-bit count, then its bytes). Nothing when the bytes run out first.
struct PeerKeyReply {
  std::array<uint8_t, 16> key{};
  uint32_t number = 0;
  std::vector<uint8_t> blob;
};
// Reads the reply in the pooled buffer `buffer` (its size cut to its capacity) through a bit
// reader; the key goes into the ByteArray `key` (resized to 16) and the blob into the pooled
// buffer `blob`. False (nothing else promised) when any read ran past the bytes.
bool ReadPeerKeyReply(uint32_t buffer, uint32_t key, uint32_t* number, uint32_t blob);
// The same on host bytes placed in a guest buffer of their own (tests and fuzzing).
std::optional<PeerKeyReply> ReadPeerKeyReplyBytes(std::span<const uint8_t> bytes);

// The task: the timed operation (owner 2), the class, the call id, the link, the word, the holder
// slot, the map, the reply context (constructed) and the reply target; FinishExchangeReply armed.
uint32_t ConstructExchangeReplyTask(uint32_t task, uint32_t caller_call_id, uint32_t link,
                                    uint32_t entry_word, uint32_t holder_slot, uint32_t key_map,
                                    uint32_t reply_target);
void DestroyExchangeReplyTask(uint32_t task);
uint32_t DeleteExchangeReplyTask(uint32_t task, uint32_t flags);
// The reply context the reply arrives on (task + 108).
uint32_t ExchangeReplyContext(uint32_t task);
void FinishExchangeReply(uint32_t task);

// --- Peer key entries and their map ------------------------------------------------------------

// A counted entry (count 1): the word, the number, the 16 bytes of the ByteArray `key` (zeros
// past a shorter one) and a copy of the pooled buffer `blob`'s bytes (0: none). Returns the entry.
uint32_t ConstructPeerKeyEntry(uint32_t entry, uint32_t blob, uint32_t word, uint32_t number,
                               uint32_t key);
// Slot 0: the key and blob wiped, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeletePeerKeyEntry(uint32_t entry, uint32_t flags);
// A new entry in a framework block; 0 when none can be had.
uint32_t NewPeerKeyEntry(uint32_t blob, uint32_t word, uint32_t number, uint32_t key);

// A link's map of numbers to entries (a strings::OrderedTree of PeerKeyMapElement): Init makes it
// empty (no head when none can be had: every filing is then refused); Destroy releases every
// entry's map reference and frees the nodes.
void PeerKeyMapInit(uint32_t map);
void PeerKeyMapDestroy(uint32_t map);
// The address of the map's entry word under `number` (a new element with 0 when none); 0 when
// the element cannot be had.
uint32_t PeerKeyMapSlot(uint32_t map, uint32_t number);
// The entry under `number`, or 0.
uint32_t PeerKeyMapFind(uint32_t map, uint32_t number);
// Files `entry` under `number`: the map takes the entry's first reference; an entry already filed
// there is released. False (the entry not taken) when the slot cannot be had.
bool PeerKeyMapFile(uint32_t map, uint32_t number, uint32_t entry);

}  // namespace tavo::online::remote_calls
