/*
 * Gathers the network layer's guest-callable functions, the Winsock-style calls, the XNet calls
 * and the XOnline pair, into one list of Export records for the kernel side. It holds no state and
 * no behaviour: what a call does is decided where it is implemented, for example in
 * event_exports.cpp for the event calls. The names listed here match those which event_exports.cpp
 * and overlapped.cpp pass to VDK_DEFINE_EXPORT, so a rename has to be made in both places.
 */
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/net/exports.h>

#include "../kernel/export_families.h"

namespace vdk::kernel {

// Lives in vdk::kernel although the calls it lists are network ones. The vector is built anew on
// each call and returned by value, so the caller owns it and may move or extend it freely.
std::vector<Export> NetExports() {
  return {
      VDK_EXPORT_ENTRY(NetDll_WSAStartup),
      VDK_EXPORT_ENTRY(NetDll_WSACleanup),
      VDK_EXPORT_ENTRY(NetDll_WSAGetLastError),
      VDK_EXPORT_ENTRY(NetDll_socket),
      VDK_EXPORT_ENTRY(NetDll_closesocket),
      VDK_EXPORT_ENTRY(NetDll_bind),
      VDK_EXPORT_ENTRY(NetDll_getsockname),
      VDK_EXPORT_ENTRY(NetDll_connect),
      VDK_EXPORT_ENTRY(NetDll_listen),
      VDK_EXPORT_ENTRY(NetDll_accept),
      VDK_EXPORT_ENTRY(NetDll_send),
      VDK_EXPORT_ENTRY(NetDll_sendto),
      VDK_EXPORT_ENTRY(NetDll_recv),
      VDK_EXPORT_ENTRY(NetDll_recvfrom),
      VDK_EXPORT_ENTRY(NetDll_ioctlsocket),
      VDK_EXPORT_ENTRY(NetDll_setsockopt),
      VDK_EXPORT_ENTRY(NetDll_getsockopt),
      VDK_EXPORT_ENTRY(NetDll_select),
      VDK_EXPORT_ENTRY(NetDll___WSAFDIsSet),
      VDK_EXPORT_ENTRY(NetDll_inet_addr),
      VDK_EXPORT_ENTRY(NetDll_WSASendTo),
      VDK_EXPORT_ENTRY(NetDll_WSARecvFrom),
      VDK_EXPORT_ENTRY(NetDll_WSAGetOverlappedResult),
      VDK_EXPORT_ENTRY(NetDll_WSACreateEvent),
      VDK_EXPORT_ENTRY(NetDll_WSACloseEvent),
      VDK_EXPORT_ENTRY(NetDll_WSASetEvent),
      VDK_EXPORT_ENTRY(NetDll_WSAResetEvent),
      VDK_EXPORT_ENTRY(NetDll_WSAWaitForMultipleEvents),
      VDK_EXPORT_ENTRY(NetDll_XNetStartup),
      VDK_EXPORT_ENTRY(NetDll_XNetCleanup),
      VDK_EXPORT_ENTRY(NetDll_XNetSetSystemLinkPort),
      VDK_EXPORT_ENTRY(NetDll_XNetDnsLookup),
      VDK_EXPORT_ENTRY(NetDll_XNetDnsRelease),
      VDK_EXPORT_ENTRY(NetDll_XNetGetTitleXnAddr),
      VDK_EXPORT_ENTRY(NetDll_XNetGetConnectStatus),
      VDK_EXPORT_ENTRY(NetDll_XNetXnAddrToMachineId),
      VDK_EXPORT_ENTRY(NetDll_XNetXnAddrToInAddr),
      VDK_EXPORT_ENTRY(NetDll_XNetServerToInAddr),
      VDK_EXPORT_ENTRY(NetDll_XNetConnect),
      VDK_EXPORT_ENTRY(NetDll_XNetUnregisterInAddr),
      VDK_EXPORT_ENTRY(NetDll_XNetQosLookup),
      VDK_EXPORT_ENTRY(NetDll_XNetQosRelease),
      VDK_EXPORT_ENTRY(NetDll_XNetCreateKey),
      VDK_EXPORT_ENTRY(NetDll_XNetRegisterKey),
      VDK_EXPORT_ENTRY(NetDll_XNetUnregisterKey),
      VDK_EXPORT_ENTRY(XOnlineStartup),
      VDK_EXPORT_ENTRY(XOnlineCleanup),
  };
}

}  // namespace vdk::kernel
