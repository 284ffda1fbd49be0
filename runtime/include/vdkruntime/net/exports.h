// The console network library's exports: Winsock-style sockets, events and waits, and the secure
// network layer's start-up, name lookup, title address, connection status and keys, as a layer of
// our own on POSIX sockets. Each export is a guest function `__imp__` + name over the typed core
// here, which the online framework calls directly; every core takes the caller type (the title's
// is 1) ahead of the standard arguments and ignores it.
//
// Sockets and events are kernel objects of the process handle table (vdkruntime/kernel/
// handles.h): a guest record holds the 32-bit handle, never a host pointer. Failures return
// kSocketError (or kInvalidSocket, 0 for BOOL results) and leave the Winsock error for
// NetDll_WSAGetLastError, kept per thread. Sockets are blocking until FIONBIO says otherwise; a
// non-blocking call that cannot proceed fails with kWsaEwouldblock. Protocol 254 opens a plain UDP
// socket whatever the type. Every destination and bound address passes the reachability policy
// (options.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/net/records.h>

namespace vdk::net {

// Start-up and clean-up are counted: the last clean-up closes nothing but makes the socket calls
// fail with kWsaNotInitialised until the next start-up. A clean-up without a start-up fails.
uint32_t NetDll_WSAStartup(uint32_t caller, uint32_t version, uint32_t data);
int32_t NetDll_WSACleanup(uint32_t caller);
uint32_t NetDll_WSAGetLastError(uint32_t caller);

uint32_t NetDll_socket(uint32_t caller, uint32_t family, uint32_t type, uint32_t protocol);
int32_t NetDll_closesocket(uint32_t caller, uint32_t socket);
// Port 0 binds to a port the host chooses (getsockname tells which).
int32_t NetDll_bind(uint32_t caller, uint32_t socket, GuestPtr<SockAddrIn> name, int32_t length);
int32_t NetDll_getsockname(uint32_t caller, uint32_t socket, GuestPtr<SockAddrIn> name,
                           GuestPtr<be_s32> length);
// A non-blocking connect under way fails with kWsaEwouldblock; a second call then fails with
// kWsaEalready until it completes (select reports the socket writable) and kWsaEisconn after.
int32_t NetDll_connect(uint32_t caller, uint32_t socket, GuestPtr<SockAddrIn> name, int32_t length);
int32_t NetDll_listen(uint32_t caller, uint32_t socket, int32_t backlog);
uint32_t NetDll_accept(uint32_t caller, uint32_t socket, GuestPtr<SockAddrIn> address,
                       GuestPtr<be_s32> length);
int32_t NetDll_send(uint32_t caller, uint32_t socket, uint32_t buffer, int32_t length,
                    uint32_t flags);
int32_t NetDll_sendto(uint32_t caller, uint32_t socket, uint32_t buffer, int32_t length,
                      uint32_t flags, GuestPtr<SockAddrIn> to, int32_t to_length);
// A datagram longer than the buffer fills it and fails with kWsaEmsgsize (the rest is lost).
int32_t NetDll_recv(uint32_t caller, uint32_t socket, uint32_t buffer, int32_t length,
                    uint32_t flags);
int32_t NetDll_recvfrom(uint32_t caller, uint32_t socket, uint32_t buffer, int32_t length,
                        uint32_t flags, GuestPtr<SockAddrIn> from, GuestPtr<be_s32> from_length);
// FIONBIO (non-zero: non-blocking) and FIONREAD (bytes waiting).
int32_t NetDll_ioctlsocket(uint32_t caller, uint32_t socket, uint32_t command,
                           GuestPtr<be_u32> argument);
// SOL_SOCKET: SO_BROADCAST, SO_SNDBUF, SO_RCVBUF (and SO_ERROR, SO_TYPE to read);
// IPPROTO_TCP: TCP_NODELAY. Values are 4-byte words.
int32_t NetDll_setsockopt(uint32_t caller, uint32_t socket, uint32_t level, uint32_t name,
                          uint32_t value, int32_t length);
int32_t NetDll_getsockopt(uint32_t caller, uint32_t socket, uint32_t level, uint32_t name,
                          uint32_t value, GuestPtr<be_s32> length);
// The number of sockets ready (the sets keep only those), 0 at the time-out (null: none).
int32_t NetDll_select(uint32_t caller, int32_t count, GuestPtr<FdSet> read, GuestPtr<FdSet> write,
                      GuestPtr<FdSet> except, GuestPtr<TimeVal> timeout);
// 1 when the set holds the socket.
int32_t NetDll___WSAFDIsSet(uint32_t caller, uint32_t socket, GuestPtr<FdSet> set);
// Dotted text (the forms a.b.c.d, a.b.c, a.b, a) to an address; kInaddrNone when it is not one.
uint32_t NetDll_inet_addr(uint32_t caller, uint32_t text);

// Overlapped transfers: 0 when the transfer completed at once (the count is stored, the block's
// event set), else kSocketError with kWsaIoPending while it runs in the layer (the block's event
// is reset, then set at the end) or with the transfer's error. The buffers, the block and a
// receive's address outputs must stay valid until the transfer ends; closing the socket ends its
// transfers with kWsaOperationAborted. Completion routines are not supported (kWsaEinval).
int32_t NetDll_WSASendTo(uint32_t caller, uint32_t socket, GuestPtr<WsaBuf> buffers, uint32_t count,
                         GuestPtr<be_u32> sent, uint32_t flags, GuestPtr<SockAddrIn> to,
                         int32_t to_length, GuestPtr<WsaOverlapped> overlapped,
                         uint32_t completion);
int32_t NetDll_WSARecvFrom(uint32_t caller, uint32_t socket, GuestPtr<WsaBuf> buffers,
                           uint32_t count, GuestPtr<be_u32> received, GuestPtr<be_u32> flags,
                           GuestPtr<SockAddrIn> from, GuestPtr<be_s32> from_length,
                           GuestPtr<WsaOverlapped> overlapped, uint32_t completion);
// 1 with the count (and flags) of a finished transfer; 0 with kWsaIoIncomplete while it runs
// (wait 0), or with the transfer's error. Wait non-zero blocks until the transfer ends.
uint32_t NetDll_WSAGetOverlappedResult(uint32_t caller, uint32_t socket,
                                       GuestPtr<WsaOverlapped> overlapped,
                                       GuestPtr<be_u32> transferred, uint32_t wait,
                                       GuestPtr<be_u32> flags);

// Events are the kernel's manual-reset events (created unsignalled).
uint32_t NetDll_WSACreateEvent(uint32_t caller);
uint32_t NetDll_WSACloseEvent(uint32_t caller, uint32_t event);
uint32_t NetDll_WSASetEvent(uint32_t caller, uint32_t event);
uint32_t NetDll_WSAResetEvent(uint32_t caller, uint32_t event);
// kWsaWaitEvent0 + index, kWsaWaitTimeout, or kWsaWaitFailed (kWsaInvalidHandle,
// kWsaInvalidParameter). The time-out is in time-source milliseconds (kWsaInfinite: none).
uint32_t NetDll_WSAWaitForMultipleEvents(uint32_t caller, uint32_t count, GuestPtr<be_u32> events,
                                         uint32_t wait_all, uint32_t timeout_ms,
                                         uint32_t alertable);

// The secure network layer: start-up (the parameter block is accepted as it is) and clean-up,
// counted like Winsock's; the system-link port is kept (no socket uses it by itself).
int32_t NetDll_XNetStartup(uint32_t caller, uint32_t parameters);
int32_t NetDll_XNetCleanup(uint32_t caller);
int32_t NetDll_XNetSetSystemLinkPort(uint32_t caller, uint32_t port);
// Starts a lookup of the name on a thread of the layer: 0 with a new result record (status
// kWsaEinprogress) in *result; the event is set when the record is final: status 0 with the
// reachable addresses found, kWsaHostNotFound, or kWsaEtimedout after the time-out (options.h).
// An answer after the time-out, or after the release, is dropped.
int32_t NetDll_XNetDnsLookup(uint32_t caller, uint32_t name, uint32_t event,
                             GuestPtr<be_u32> result);
// Frees a record of NetDll_XNetDnsLookup (finished or not); kWsaEinval for any other address.
int32_t NetDll_XNetDnsRelease(uint32_t caller, GuestPtr<DnsResult> result);
// The address the layer's sockets use (127.0.0.1 unless the policy reaches local networks and the
// host has an interface address it allows), with the flags; never pending.
uint32_t NetDll_XNetGetTitleXnAddr(uint32_t caller, GuestPtr<TitleAddress> address);
// The console's 64-bit machine id made of the title address record's hardware address: the top
// byte kMachineIdBits >> 56, the 48 hardware bits below. 0 with the id in *machine_id; kWsaEfault
// for a record or out word outside guest memory, kWsaEinval for a hardware address of zeros.
inline constexpr uint64_t kMachineIdBits = 0xFA00000000000000ull;
int32_t NetDll_XNetXnAddrToMachineId(uint32_t caller, GuestPtr<TitleAddress> address,
                                     GuestPtr<be_u64> machine_id);
// kConnectStatusConnected for an address the policy reaches (plain addresses need no secure
// connection), else kConnectStatusLost.
uint32_t NetDll_XNetGetConnectStatus(uint32_t caller, uint32_t address);
// The IPv4 address of a title address record (its first field) in *out: 0, kWsaEfault for a
// record or out word outside guest memory (or a key id given there), kWsaEnetunreach for an
// address the policy does not reach (0.0.0.0 included). The key id is not needed: the addresses
// are plain.
int32_t NetDll_XNetXnAddrToInAddr(uint32_t caller, uint32_t address, uint32_t key_id,
                                  GuestPtr<be_u32> out);
// The title servers' secure addresses (vdkruntime/system/title_servers.h): the servers are plain
// IPv4 addresses of our own, so a listed server's secure address is its address. 0 with the
// address in *out for a server the setting lists and the policy reaches; kWsaEinval for one it
// does not list, kWsaEnetunreach for one the policy does not reach, kWsaEfault for an out word
// outside guest memory. The service id is not needed.
int32_t NetDll_XNetServerToInAddr(uint32_t caller, uint32_t server, uint32_t service_id,
                                  GuestPtr<be_u32> out);
// The secure connection to an address: connected at once (0) for an address the policy reaches,
// kWsaEnetunreach otherwise (0.0.0.0 included).
int32_t NetDll_XNetConnect(uint32_t caller, uint32_t address);
// Gives a secure address back: nothing is held for plain addresses, so always 0.
int32_t NetDll_XNetUnregisterInAddr(uint32_t caller, uint32_t address);
// Starts QoS probes of the title addresses (arrays of `secure_count` record pointers; the key id
// and key arrays may be null) and the plain IPv4 addresses, kQosMaxTargets at most in all: 0 with
// a new result record (QosResult) in *result. A target the policy reaches and the options' QoS
// table lists is complete at once with its round trip; the others become unanswered when the
// lookup's time (options.h) has passed, and the event is set when no target is pending.
// kWsaEinval for no target or too many, kWsaEfault for an array or record outside guest memory.
int32_t NetDll_XNetQosLookup(uint32_t caller, uint32_t secure_count, uint32_t addresses,
                             uint32_t key_ids, uint32_t keys, uint32_t plain_count,
                             uint32_t plain_addresses, uint32_t service_ids, uint32_t probes,
                             uint32_t bits_per_second, uint32_t flags, uint32_t event,
                             GuestPtr<be_u32> result);
// Frees a record of NetDll_XNetQosLookup (final or not); kWsaEinval for any other address.
int32_t NetDll_XNetQosRelease(uint32_t caller, uint32_t result);
// Key pairs: a new pair from the system's secure random source; registration in a table of
// kMaxRegisteredKeys pairs (kWsaEalready for a key id registered already, kWsaEnobufs when full);
// unregistration (kWsaEinval for an unknown key id) wipes the key.
int32_t NetDll_XNetCreateKey(uint32_t caller, uint32_t key_id, uint32_t key);
int32_t NetDll_XNetRegisterKey(uint32_t caller, uint32_t key_id, uint32_t key);
int32_t NetDll_XNetUnregisterKey(uint32_t caller, uint32_t key_id);

// The online library's start-up and clean-up: nothing to do, 0.
uint32_t XOnlineStartup();
uint32_t XOnlineCleanup();

// The number of key pairs registered (tests and diagnostics).
uint32_t RegisteredKeyCount();

}  // namespace vdk::net

void __imp__NetDll_WSAStartup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSACleanup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSAGetLastError(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_socket(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_closesocket(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_bind(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_getsockname(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_connect(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_listen(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_accept(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_send(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_sendto(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_recv(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_recvfrom(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_ioctlsocket(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_setsockopt(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_getsockopt(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_select(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll___WSAFDIsSet(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_inet_addr(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSASendTo(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSARecvFrom(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSAGetOverlappedResult(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSACreateEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSACloseEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSASetEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSAResetEvent(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_WSAWaitForMultipleEvents(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetStartup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetCleanup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetSetSystemLinkPort(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetDnsLookup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetDnsRelease(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetGetTitleXnAddr(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetGetConnectStatus(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetXnAddrToMachineId(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetXnAddrToInAddr(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetServerToInAddr(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetConnect(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetUnregisterInAddr(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetQosLookup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetQosRelease(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetCreateKey(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetRegisterKey(vdk::PPCContext& ctx, uint8_t* base);
void __imp__NetDll_XNetUnregisterKey(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XOnlineStartup(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XOnlineCleanup(vdk::PPCContext& ctx, uint8_t* base);
