// The console network library's guest records and codes: socket addresses, buffer descriptors,
// overlapped blocks, socket sets, name-lookup results, the title address and key pairs. Records
// are big-endian in guest memory; ports and IPv4 addresses are in network byte order, which is
// the console's own, so a field's value is the number itself (port 9104 is 9104).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::net {

// Socket results.
inline constexpr uint32_t kInvalidSocket = 0xFFFFFFFF;
inline constexpr int32_t kSocketError = -1;

// The Winsock error codes the layer reports (WSAGetLastError).
inline constexpr uint32_t kWsaInvalidHandle = 6;
inline constexpr uint32_t kWsaInvalidParameter = 87;
inline constexpr uint32_t kWsaOperationAborted = 995;
inline constexpr uint32_t kWsaIoIncomplete = 996;
inline constexpr uint32_t kWsaIoPending = 997;
inline constexpr uint32_t kWsaEintr = 10004;
inline constexpr uint32_t kWsaEacces = 10013;
inline constexpr uint32_t kWsaEfault = 10014;
inline constexpr uint32_t kWsaEinval = 10022;
inline constexpr uint32_t kWsaEmfile = 10024;
inline constexpr uint32_t kWsaEwouldblock = 10035;
inline constexpr uint32_t kWsaEinprogress = 10036;
inline constexpr uint32_t kWsaEalready = 10037;  // also: a key id registered already
inline constexpr uint32_t kWsaEnotsock = 10038;
inline constexpr uint32_t kWsaEdestaddrreq = 10039;
inline constexpr uint32_t kWsaEmsgsize = 10040;
inline constexpr uint32_t kWsaEprototype = 10041;
inline constexpr uint32_t kWsaEnoprotoopt = 10042;
inline constexpr uint32_t kWsaEprotonosupport = 10043;
inline constexpr uint32_t kWsaEsocktnosupport = 10044;
inline constexpr uint32_t kWsaEopnotsupp = 10045;
inline constexpr uint32_t kWsaEafnosupport = 10047;
inline constexpr uint32_t kWsaEaddrinuse = 10048;
inline constexpr uint32_t kWsaEaddrnotavail = 10049;
inline constexpr uint32_t kWsaEnetdown = 10050;
inline constexpr uint32_t kWsaEnetunreach = 10051;  // also: a destination the policy refuses
inline constexpr uint32_t kWsaEconnaborted = 10053;
inline constexpr uint32_t kWsaEconnreset = 10054;
inline constexpr uint32_t kWsaEnobufs = 10055;
inline constexpr uint32_t kWsaEisconn = 10056;
inline constexpr uint32_t kWsaEnotconn = 10057;
inline constexpr uint32_t kWsaEshutdown = 10058;
inline constexpr uint32_t kWsaEtimedout = 10060;
inline constexpr uint32_t kWsaEconnrefused = 10061;
inline constexpr uint32_t kWsaEhostunreach = 10065;
inline constexpr uint32_t kWsaNotInitialised = 10093;
inline constexpr uint32_t kWsaHostNotFound = 11001;

// Address family, socket types and protocols.
inline constexpr uint32_t kAfInet = 2;
inline constexpr uint32_t kSockStream = 1;
inline constexpr uint32_t kSockDgram = 2;
inline constexpr uint32_t kIpprotoTcp = 6;
inline constexpr uint32_t kIpprotoUdp = 17;
inline constexpr uint32_t kIpprotoVdp = 254;  // the console's datagram protocol: plain UDP here

// Socket control and options.
inline constexpr uint32_t kFionbio = 0x8004667E;
inline constexpr uint32_t kFionread = 0x4004667F;
inline constexpr uint32_t kSolSocket = 0xFFFF;
inline constexpr uint32_t kSoBroadcast = 0x0020;
inline constexpr uint32_t kSoSndbuf = 0x1001;
inline constexpr uint32_t kSoRcvbuf = 0x1002;
inline constexpr uint32_t kSoError = 0x1007;
inline constexpr uint32_t kSoType = 0x1008;
inline constexpr uint32_t kTcpNodelay = 0x0001;  // level kIpprotoTcp

// Event waits.
inline constexpr uint32_t kWsaWaitEvent0 = 0;
inline constexpr uint32_t kWsaWaitIoCompletion = 0xC0;
inline constexpr uint32_t kWsaWaitTimeout = 0x102;
inline constexpr uint32_t kWsaWaitFailed = 0xFFFFFFFF;
inline constexpr uint32_t kWsaInfinite = 0xFFFFFFFF;
inline constexpr uint32_t kWsaMaxEvents = 64;

// Special IPv4 addresses.
inline constexpr uint32_t kInaddrAny = 0;
inline constexpr uint32_t kInaddrLoopback = 0x7F000001;
inline constexpr uint32_t kInaddrBroadcast = 0xFFFFFFFF;
inline constexpr uint32_t kInaddrNone = 0xFFFFFFFF;  // inet_addr: not an address

// The IPv4 socket address (16 bytes).
struct SockAddrIn {
  be_u16 family;
  be_u16 port;
  be_u32 address;
  uint8_t zero[8];
};
VDK_RECORD_SIZE(SockAddrIn, 16);
VDK_RECORD_OFFSET(SockAddrIn, address, 4);

// A buffer descriptor: length, then the data's address.
struct WsaBuf {
  be_u32 length;
  be_u32 data;
};
VDK_RECORD_SIZE(WsaBuf, 8);
// Most descriptors one overlapped transfer takes.
inline constexpr uint32_t kMaxWsaBufs = 16;

// The overlapped block (20 bytes). While a transfer is in flight `internal` is kWsaIoPending;
// at its end it holds the transfer's Winsock error (0 = success), `internal_high` the bytes moved
// and `offset` the receive flags. `event` is the event signalled at the end (0: none).
struct WsaOverlapped {
  be_u32 internal;
  be_u32 internal_high;
  be_u32 offset;
  be_u32 offset_high;
  be_u32 event;
};
VDK_RECORD_SIZE(WsaOverlapped, 20);
VDK_RECORD_OFFSET(WsaOverlapped, event, 16);

// A socket set for select: a count, then up to 64 socket handles.
inline constexpr uint32_t kFdSetSize = 64;
struct FdSet {
  be_u32 count;
  be_u32 sockets[kFdSetSize];
};
VDK_RECORD_SIZE(FdSet, 260);

struct TimeVal {
  be_s32 seconds;
  be_s32 microseconds;
};
VDK_RECORD_SIZE(TimeVal, 8);

// A name lookup's result: the status (kWsaEinprogress while the lookup runs, 0 when it found
// addresses, else its error), the number of addresses, the addresses.
inline constexpr uint32_t kDnsMaxAddresses = 8;
struct DnsResult {
  be_s32 status;
  be_u32 count;
  be_u32 addresses[kDnsMaxAddresses];
};
VDK_RECORD_SIZE(DnsResult, 40);
// Longest host name a lookup takes, without its terminator.
inline constexpr uint32_t kDnsMaxNameLength = 255;

// The title's network address (36 bytes): the local IPv4 address, the online address and port
// (always 0: there is no online service), the adapter's hardware address and the online
// identifier (0).
struct TitleAddress {
  be_u32 address;
  be_u32 online_address;
  be_u16 online_port;
  uint8_t hardware[6];
  uint8_t online_id[20];
};
VDK_RECORD_SIZE(TitleAddress, 36);
VDK_RECORD_OFFSET(TitleAddress, hardware, 10);

// Flags of the title address query.
inline constexpr uint32_t kTitleAddressPending = 0x0000;
inline constexpr uint32_t kTitleAddressNone = 0x0001;
inline constexpr uint32_t kTitleAddressEthernet = 0x0002;
inline constexpr uint32_t kTitleAddressStatic = 0x0004;
inline constexpr uint32_t kTitleAddressGateway = 0x0020;
inline constexpr uint32_t kTitleAddressDns = 0x0040;

// Connection status of an address.
inline constexpr uint32_t kConnectStatusIdle = 0;
inline constexpr uint32_t kConnectStatusPending = 1;
inline constexpr uint32_t kConnectStatusConnected = 2;
inline constexpr uint32_t kConnectStatusLost = 3;

// Key pairs: an 8-byte key id and a 16-byte key.
inline constexpr uint32_t kKeyIdSize = 8;
inline constexpr uint32_t kKeySize = 16;
// Most key pairs registered at once.
inline constexpr uint32_t kMaxRegisteredKeys = 16;

// A QoS lookup's result: the number of targets, the number still waiting for their answer, then
// one 24-byte record per target in the order given (the secure addresses, then the plain ones).
// A target's record is final once its flags are not 0: complete with the probes answered and the
// median round trip in milliseconds, or unanswered within the lookup's time.
inline constexpr uint32_t kQosMaxTargets = 32;
inline constexpr uint8_t kQosTargetComplete = 0x01;
inline constexpr uint8_t kQosTargetUnanswered = 0x02;
inline constexpr uint8_t kQosTargetPartial = 0x10;  // some probes answered (not reported here)
struct QosTarget {
  uint8_t flags;
  uint8_t probes_requested;
  uint8_t probes_answered;
  uint8_t reserved[11];
  be_u16 median_round_trip_ms;
  uint8_t reserved_tail[8];
};
VDK_RECORD_SIZE(QosTarget, 24);
VDK_RECORD_OFFSET(QosTarget, median_round_trip_ms, 14);
struct QosResult {
  be_u32 count;
  be_u32 pending;
  QosTarget targets[kQosMaxTargets];
};
VDK_RECORD_SIZE(QosResult, 8 + 24 * kQosMaxTargets);
VDK_RECORD_OFFSET(QosResult, targets, 8);

}  // namespace vdk::net
