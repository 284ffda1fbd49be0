// Records of the framework's sockets and addresses, as they lie in guest memory (big-endian,
// 32-bit guest pointers): socket addresses and the 32-byte blocks that embed them, the compact
// address-and-port pair, key pairs, the socket object with its provider context, the per-direction
// socket operation, the readiness entries of a provider wait, the network address records and the
// 128-byte address blocks that order map keys.
//
// Ports and IPv4 addresses are in network byte order, which is the console's own: a field holds
// the number itself (port 9104 reads 9104), and the helpers copy them without swapping.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdkruntime/net/records.h>

namespace tavo::online::foundation {

// The platform's 16-byte IPv4 socket address: family 2, port, address, 8 zero bytes.
using SockAddr = vdk::net::SockAddrIn;
inline constexpr uint32_t kSockAddrSize = 16;
inline constexpr uint16_t kAddressFamilyInet = 2;

// A 32-byte socket-address block: a socket address, then 16 bytes copied along with it.
struct SocketAddressBlock {
  SockAddr address;
  uint8_t rest[16];
};
VDK_RECORD_SIZE(SocketAddressBlock, 32);

// The compact peer address: IPv4 address, then port (the console's struct, padded to 8 bytes).
// The same record serves as the peer address of connects and transfers.
struct NetAddressPort {
  vdk::be_u32 address;
  vdk::be_u16 port;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(NetAddressPort, 8);
VDK_RECORD_OFFSET(NetAddressPort, port, 4);

// A key identifier and its key, as the console's key calls take them.
struct XNetKeyPair {
  uint8_t key_id[vdk::net::kKeyIdSize];
  uint8_t key[vdk::net::kKeySize];
};
VDK_RECORD_SIZE(XNetKeyPair, 24);

// The framework's socket. Closed (state 3) at construction and after a close, bound (1) after a
// bind, open (0) after an open. `hook_argument` is the constructor's kind word, given to the
// provider when it makes the socket's context; `vdp` is set when the socket was opened with the
// console's own datagram protocol. The reserved bytes belong to the connection layers.
struct NetSocket {
  vdk::be_u32 state;
  SocketAddressBlock local_address;
  vdk::Pad<96> reserved;
  vdk::be_s32 address_length;  // the source-address length of a receive
  vdk::be_u8 datagram;         // 1 datagram (the default), 0 stream
  vdk::Pad<3> pad0;
  vdk::be_u32 hook_argument;
  vdk::be_u32 handle;  // the platform socket, 0xFFFFFFFF when none
  vdk::be_u32 limit;   // 1000 at construction; the connection layer's setting
  vdk::be_u8 vdp;
  vdk::Pad<3> pad1;
  vdk::be_u32 hook_context;  // the provider's per-socket object, or 0
};
VDK_RECORD_SIZE(NetSocket, 160);
VDK_RECORD_OFFSET(NetSocket, address_length, 132);
VDK_RECORD_OFFSET(NetSocket, handle, 144);
VDK_RECORD_OFFSET(NetSocket, hook_context, 156);

inline constexpr uint32_t kSocketStateOpen = 0;
inline constexpr uint32_t kSocketStateBound = 1;
inline constexpr uint32_t kSocketStateClosed = 3;
inline constexpr uint32_t kNoSocketHandle = 0xFFFFFFFF;
inline constexpr uint32_t kSocketDefaultLimit = 1000;

// One outstanding send or receive of a socket, owned by its caller and reused. The overlapped
// block's event is the one of the operation-set slot the record sits in.
struct SocketOperation {
  vdk::be_u32 data;         // the buffer
  vdk::be_u32 length;       // bytes to send, or the capacity of a receive
  vdk::be_u32 transferred;  // written by the platform or the provider
  vdk::be_s32 error;        // 0, a Winsock error, or -1 (a provider failure)
  vdk::be_u32 address;      // socket address sent to / received from
  vdk::be_u8 status;        // 0 idle, 1 pending, 2 completed
  vdk::be_u8 kind;          // 1 wait to send, 2 send started, 3 receive started, 0 after completion
  vdk::Pad<2> pad;
  vdk::be_u32 flags;  // the flags word of a receive
  vdk::net::WsaOverlapped overlapped;
  vdk::net::WsaBuf buffer;  // the last non-empty buffer given
  vdk::be_u32 socket;       // the NetSocket that last used the record
};
VDK_RECORD_SIZE(SocketOperation, 60);
VDK_RECORD_OFFSET(SocketOperation, status, 20);
VDK_RECORD_OFFSET(SocketOperation, overlapped, 28);
VDK_RECORD_OFFSET(SocketOperation, buffer, 48);
VDK_RECORD_OFFSET(SocketOperation, socket, 56);

inline constexpr uint8_t kOperationIdle = 0;
inline constexpr uint8_t kOperationPending = 1;
inline constexpr uint8_t kOperationCompleted = 2;
inline constexpr uint8_t kOperationNone = 0;
inline constexpr uint8_t kOperationWaitToSend = 1;
inline constexpr uint8_t kOperationSend = 2;
inline constexpr uint8_t kOperationReceive = 3;

// An entry of a provider wait: the per-socket context (a framework socket object, whose second
// word is the platform handle), the wanted events (bit value 1 readable, 2 writable) and what was
// found (1 readable, 2 writable, 0 nothing).
struct SocketWaitEntry {
  vdk::be_u32 context;
  vdk::be_u32 wanted;
  vdk::be_u32 ready;
};
VDK_RECORD_SIZE(SocketWaitEntry, 12);

inline constexpr uint32_t kWantReadable = 1;
inline constexpr uint32_t kWantWritable = 2;

// A network presence: three IPv4 addresses, flags, an optional name and the console's 36-byte
// network address.
struct NetAddressRecord {
  vdk::be_u32 address_a;
  vdk::be_u32 address_b;
  vdk::be_u32 address_c;
  vdk::be_u32 flags;
  vdk::be_u32 name;
  uint8_t console_address[36];
};
VDK_RECORD_SIZE(NetAddressRecord, 56);

struct NetAddressRecordList {
  vdk::be_u32 count;
  vdk::be_u32 records;
};
VDK_RECORD_SIZE(NetAddressRecordList, 8);

// 128 bytes of socket-address storage beginning with an IPv4 sockaddr_in (family, port,
// address, ...), then a flag byte that orders equal addresses.
inline constexpr uint32_t kAddressBlockStorage = 128;
struct AddressBlock {
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 address;
  vdk::Pad<kAddressBlockStorage - 8> rest;
  vdk::be_u8 flag;
};
VDK_RECORD_OFFSET(AddressBlock, flag, 128);

}  // namespace tavo::online::foundation
