// Stream port bindings and the probe sender.
#include "online/connection_manager/stream_port_bindings.h"

#include <atomic>

#include <vdk/guest/guest.h>

#include "online/connection_manager/stream_port_binding_records.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/network_host.h"
#include "online/connections/stream_ports.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Registers streams in the port table of their manager's network host part, builds probe senders
// on top of the port handler, and keeps one probe clock offset for the whole process. A bind
// passes from the stream to its manager, then to that manager's table, and the port chosen there
// comes back through the stream's own port byte. The offset is atomic, so it is read and set
// without a lock.
std::atomic<int32_t> g_probe_clock_offset{0};

void ResetProbeClockOffset() {
  g_probe_clock_offset.store(0);
}
// The bool exists only so that its initialiser hooks the reset in during static initialisation.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetProbeClockOffset);

}  // namespace

bool ManagerRegisterStreamPort(uint32_t manager, uint32_t stream, uint8_t port,
                               uint32_t port_out) {
  vdk::guest::Enter<"ManagerRegisterStreamPort">();
  const uint32_t table = connections::NetworkHostRegistry(manager);
  // A manager without a table fails the bind before anything is written.
  if (table == 0) return false;
  return connections::RegisterStreamPort(table, stream, port, port_out);
}

bool BindStreamPort(uint32_t stream, uint8_t port, uint32_t port_out) {
  vdk::guest::Enter<"BindStreamPort">();
  const uint32_t own_port = stream + static_cast<uint32_t>(offsetof(TransportStream, stream_byte));
  if (!ManagerRegisterStreamPort(At<TransportStream>(stream).manager, stream, port, own_port)) {
    return false;
  }
  // The port is read back from the stream because `port` may have been 0: with 15 taken and 14
  // free, the caller gets 14.
  if (port_out != 0) At<vdk::be_u8>(port_out) = static_cast<uint8_t>(At<vdk::be_u8>(own_port));
  return true;
}

int32_t ProbeClockOffset() {
  return g_probe_clock_offset.load();
}

void SetProbeClockOffset(int32_t offset_ms) {
  g_probe_clock_offset.store(offset_ms);
}

uint32_t ConstructProbeSender(uint32_t sender, uint32_t service, uint32_t manager) {
  vdk::guest::Enter<"ConstructProbeSender">();
  connections::ConstructPortHandler(sender, kProbeSenderStreamType, kProbeSenderPort, manager);
  ProbeSender& record = At<ProbeSender>(sender);
  record.word = 0;
  record.service = service;
  return sender;
}

}  // namespace tavo::online::connection_manager
