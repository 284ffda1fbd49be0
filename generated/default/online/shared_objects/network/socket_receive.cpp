// The datagram socket's receive start.
#include "online/shared_objects/network/socket_receive.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/shared_objects/logging/log_throttle.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::shared_objects {
namespace {

using core_runtime::ConnectionSocketRecord;
using foundation::SocketOperation;
using vdk::guest::At;

// The socket's second flag byte is its receiving byte: 0 until the receive is armed.
vdk::be_u8& ReceivingByte(uint32_t socket) {
  return At<ConnectionSocketRecord>(socket).receiving;
}

// A new buffer of `capacity` bytes with its storage, or 0 (the object given back).
uint32_t NewReceiveBuffer(uint32_t capacity) {
  const uint32_t buffer = PooledBufferObjectAlloc();
  if (buffer == 0) return 0;
  PooledBufferCreate(buffer, capacity);
  const foundation::PooledBufferView& view = At<foundation::PooledBufferView>(buffer);
  if (view.data == 0 || view.capacity != capacity) {
    foundation::RefCountedReleaseCall(buffer);
    return 0;
  }
  return buffer;
}

}  // namespace

bool SocketStartReceive(uint32_t socket, uint32_t capacity) {
  vdk::guest::Enter<"SocketStartReceive">();
  if (ReceivingByte(socket) != 0) return true;
  const uint32_t operation = At<ConnectionSocketRecord>(socket).receive_operation;
  if (!vdk::guest::Holds<SocketOperation>(operation)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "socket {:#010x}: no receive operation, not armed",
                 socket);
    return false;
  }
  const uint32_t buffer = capacity != 0 ? NewReceiveBuffer(capacity) : 0;
  if (buffer == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "socket {:#010x}: no receive buffer of {} bytes, not armed", socket, capacity);
    return false;
  }
  ReceivingByte(socket) = 1;
  At<SocketOperation>(operation).transferred = 0;
  const int32_t posted = core_runtime::NetSocketReceiveFrom(
      socket, At<foundation::PooledBufferView>(buffer).data, capacity,
      socket + offsetof(ConnectionSocketRecord, address), operation);
  if (posted != 0) {
    ReceivingByte(socket) = 0;
    foundation::RefCountedReleaseCall(buffer);
    // A sender can make every post fail (a datagram larger than the buffer does): the lines are
    // throttled, each counting the refused posts since the one before.
    static EventLogThrottle refused_posts(kHostileInputLogIntervalMs);
    if (const uint64_t refused = refused_posts.Count(strings::CurrentTime()); refused != 0) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "socket {:#010x}: the receive could not be posted ({}); {} refused post(s) "
                   "since the last such line",
                   socket, static_cast<int32_t>(At<SocketOperation>(operation).error), refused);
    }
    return false;
  }
  // Held once the post is made: the post clears the receive flags word, which is this word.
  At<SocketOperation>(operation).flags = buffer;
  return true;
}

}  // namespace tavo::online::shared_objects
