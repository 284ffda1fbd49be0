// The connection manager's managed transfer: a POST through the shared HTTP client.
#include "online/connection_manager/calls/managed_transfers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#include <curl/curl.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/connections/http/connections_http_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/http/http_requests.h"
#include "online/connections/http/http_transfers.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/http/transfer_options.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/http_transfer_table.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::connection_manager {
namespace {

using foundation::CallContextRecord;
using foundation::PooledBufferView;
using vdk::guest::At;

// What one transfer keeps until its call has ended: the body source (a POST body's class: length
// slot 1, read slot 2) and the reply sink (write slot 1), each an object of one class word, the
// two buffers with a reference each, the read position and the response the client fills.
struct ManagedTransferRecord {
  vdk::be_u32 body_table;
  vdk::be_u32 sink_table;
  vdk::be_u32 request_buffer;
  vdk::be_u32 reply_buffer;
  vdk::be_u32 read_offset;
  connections::HttpResponse response;
};
VDK_RECORD_SIZE(ManagedTransferRecord, 36);
constexpr uint32_t kSinkOffset = offsetof(ManagedTransferRecord, sink_table);

constexpr std::array<uint32_t, 3> kBodySlots{0, kManagedBodyLengthEntry.kAddress,
                                             kManagedBodyReadEntry.kAddress};
constexpr std::array<uint32_t, 2> kSinkSlots{0, kManagedReplyWriteEntry.kAddress};
constinit const foundation::FrameworkClass kBodyClass{"ManagedTransferBody", kBodySlots};
constinit const foundation::FrameworkClass kSinkClass{"ManagedTransferReply", kSinkSlots};

ManagedTransferRecord& Transfer(uint32_t record) {
  return At<ManagedTransferRecord>(record);
}

// The valid bytes of a pooled buffer (its size cut to its capacity), 0 for none or for bytes
// that do not lie in guest memory.
uint32_t ValidBytes(uint32_t buffer) {
  if (buffer == 0 || !vdk::guest::Holds<PooledBufferView>(buffer)) return 0;
  const PooledBufferView& view = At<PooledBufferView>(buffer);
  const uint32_t size = std::min<uint32_t>(view.size, view.capacity);
  return size != 0 && vdk::guest::HoldsBytes(view.data, size) ? size : 0;
}

// The C string at `chars` when its zero lies within `most` characters in guest memory.
bool WholeText(uint32_t chars, uint32_t most, uint32_t* length) {
  if (chars == 0) return false;
  for (uint32_t i = 0; i <= most; ++i) {
    if (!vdk::guest::HoldsBytes(chars + i, 1)) return false;
    if (At<uint8_t>(chars + i) == 0) {
      *length = i;
      return true;
    }
  }
  return false;
}

// A web address: the FrameworkString's text, whole and of the http or https scheme.
bool WebAddress(uint32_t address_field) {
  if (!vdk::guest::Holds<strings::FrameworkString>(address_field)) return false;
  const uint32_t chars = At<strings::FrameworkString>(address_field).chars;
  uint32_t length = 0;
  if (!WholeText(chars, kManagedTransferMostAddressChars, &length)) return false;
  std::string scheme;
  for (uint32_t i = 0; i < length && i < 8; ++i) {
    scheme.push_back(static_cast<char>(std::tolower(At<uint8_t>(chars + i))));
  }
  return scheme.starts_with("http://") || scheme.starts_with("https://");
}

// The list's whole lines as a vector of FrameworkStrings (copies) at `headers`.
void CopyHeaderLines(uint32_t list, uint32_t headers) {
  if (list == 0 || !vdk::guest::HoldsBytes(list, 8)) return;
  const uint32_t lines = At<vdk::be_u32>(list);
  const uint32_t count = std::min<uint32_t>(At<vdk::be_u32>(list + 4),
                                            kManagedTransferMostHeaderLines);
  for (uint32_t i = 0; i < count && lines != 0 && vdk::guest::HoldsBytes(lines + 4 * i, 4); ++i) {
    const uint32_t line = At<vdk::be_u32>(lines + 4 * i);
    uint32_t length = 0;
    if (!WholeText(line, kManagedTransferMostHeaderChars, &length) || length == 0) continue;
    const uint32_t chars = strings::DuplicateCStringOrNull(line);
    if (chars != 0 && !containers::ContainerVectorPushBack32(headers, chars))
      strings::FreeStringBuffer(chars);
  }
}

// The transfer's parts let go: the buffers' references, the response's lines, the record.
void FreeTransfer(uint32_t record) {
  ManagedTransferRecord& t = Transfer(record);
  if (const uint32_t buffer = t.request_buffer; buffer != 0)
    foundation::RefCountedReleaseCall(buffer);
  if (const uint32_t buffer = t.reply_buffer; buffer != 0) foundation::RefCountedReleaseCall(buffer);
  const uint32_t lines = record + static_cast<uint32_t>(offsetof(ManagedTransferRecord, response) +
                                                        offsetof(connections::HttpResponse,
                                                                 header_lines));
  connections::ClearHttpHeaderLines(lines);
  containers::ContainerVectorRelease(lines);
  core_runtime::FrameworkDelete(record);
}

// The shared HTTP state's job-driven client (made on first use), or 0.
uint32_t SharedPolledClient() {
  uint32_t holder = serialisation::PeekSharedHttpState();
  // Made on first use: the making's reference is the state's own until the framework's exit.
  if (holder == 0) holder = serialisation::AcquireSharedHttpState();
  if (holder == 0 || !vdk::guest::Holds<serialisation::SharedHttpHolderRecord>(holder)) return 0;
  const uint32_t state = At<serialisation::SharedHttpHolderRecord>(holder).state;
  if (state == 0) return 0;
  const uint32_t registry = state + serialisation::kSharedHttpRegistryOffset;
  const uint32_t handle =
      serialisation::GetOrCreateTransferOfType(registry, serialisation::kPolledHttpClientKind);
  if (handle == 0xFFFFFFFFu) return 0;
  return serialisation::FindTransferByHandle(registry, handle);
}

}  // namespace

uint32_t ManagedBodyLength(uint32_t body) {
  vdk::guest::Enter(kManagedBodyLengthEntry);
  const ManagedTransferRecord& t = Transfer(body);
  return ValidBytes(t.request_buffer);
}
VDK_GUEST_FUNCTION(kManagedBodyLengthEntry, ManagedBodyLength);

uint32_t ManagedBodyRead(uint32_t body, uint32_t buffer, uint32_t bytes) {
  vdk::guest::Enter(kManagedBodyReadEntry);
  ManagedTransferRecord& t = Transfer(body);
  const uint32_t valid = ValidBytes(t.request_buffer);
  const uint32_t offset = std::min<uint32_t>(t.read_offset, valid);
  const uint32_t n = std::min(bytes, valid - offset);
  if (n == 0 || !vdk::guest::HoldsBytes(buffer, n)) return 0;
  const uint32_t data = At<PooledBufferView>(t.request_buffer).data;
  std::memmove(vdk::guest::Base() + buffer, vdk::guest::Base() + data + offset, n);
  t.read_offset = offset + n;
  return n;
}
VDK_GUEST_FUNCTION(kManagedBodyReadEntry, ManagedBodyRead);

uint32_t ManagedReplyWrite(uint32_t sink, uint32_t bytes, uint32_t count) {
  vdk::guest::Enter(kManagedReplyWriteEntry);
  const uint32_t reply = Transfer(sink - kSinkOffset).reply_buffer;
  if (count == 0) return 1;
  if (reply == 0) return 1;  // no reply buffer: the body is dropped
  return shared_objects::PooledBufferWrite(reply, bytes, count, shared_objects::kPooledBufferAppend);
}
VDK_GUEST_FUNCTION(kManagedReplyWriteEntry, ManagedReplyWrite);

// Runs after the client's own end of the call (HttpCallEnded, which forgets the request), so
// nothing of the transfer is used once its parts go.
void ManagedTransferEnded(uint32_t /*context*/, uint32_t argument_pointer) {
  vdk::guest::Enter(kManagedTransferEndedEntry);
  if (argument_pointer == 0 || !vdk::guest::HoldsBytes(argument_pointer, 4)) return;
  const uint32_t record = At<vdk::be_u32>(argument_pointer);
  if (record != 0) FreeTransfer(record);
}
VDK_GUEST_FUNCTION(kManagedTransferEndedEntry, ManagedTransferEnded);

uint32_t StartManagedTransfer(uint32_t manager, uint32_t call, uint32_t request_buffer,
                              uint32_t reply_buffer, uint32_t header_list, uint32_t address_field,
                              uint32_t time_limit_ms, uint32_t transfer_slot) {
  vdk::guest::Enter(kStartManagedTransferEntry);
  if (manager == 0 || !vdk::guest::Holds<CallContextRecord>(call) ||
      !vdk::guest::HoldsBytes(transfer_slot, 4))
    return 0;
  if (At<CallContextRecord>(call).state == static_cast<uint32_t>(foundation::CallState::kInProgress))
    return 0;
  for (const uint32_t buffer : {request_buffer, reply_buffer}) {
    if (buffer != 0 && !vdk::guest::Holds<PooledBufferView>(buffer)) return 0;
  }
  if (!WebAddress(address_field)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "managed transfer: not a web address, not started");
    return 0;
  }
  const uint32_t client = SharedPolledClient();
  if (client == 0) return 0;
  const uint32_t record =
      core_runtime::FrameworkNew(sizeof(ManagedTransferRecord), core_runtime::kNoSourceFile, 0);
  if (record == 0) return 0;
  std::memset(vdk::guest::Base() + record, 0, sizeof(ManagedTransferRecord));
  ManagedTransferRecord& t = Transfer(record);
  t.body_table = kBodyClass.Table();
  t.sink_table = kSinkClass.Table();
  if (request_buffer != 0) t.request_buffer = foundation::RefCountedAddRefCall(request_buffer);
  if (reply_buffer != 0) t.reply_buffer = foundation::RefCountedAddRefCall(reply_buffer);

  vdk::guest::StackLocal<strings::Vector> headers;
  *headers = {};
  CopyHeaderLines(header_list, headers.address());
  const uint32_t id = connections::PrepareHttpPostRequest(client, address_field,
                                                          headers.address(), record,
                                                          record + kSinkOffset);
  connections::ClearHttpHeaderLines(headers.address());
  containers::ContainerVectorRelease(headers.address());
  if (const uint32_t request = serialisation::FindHttpRequest(client, id);
      request != 0 && time_limit_ms != 0xFFFFFFFFu) {
    foundation::HttpTransferSetOptionValue(request, CURLOPT_TIMEOUT_MS,
                                           std::max<uint32_t>(time_limit_ms, 1));
  }

  // Under the master lock the call cannot end before its last callback is on it.
  const connections::MasterLockScope master;
  // The slot is the calls' owner reference: the client is in it before the call can end.
  const uint32_t earlier = At<vdk::be_u32>(transfer_slot);
  At<vdk::be_u32>(transfer_slot) = client;
  const uint32_t response =
      record + static_cast<uint32_t>(offsetof(ManagedTransferRecord, response));
  if (!connections::SubmitHttpRequestWithJob(client, call, id, response, transfer_slot)) {
    // A call that was begun has ended Failed; the request is forgotten (again, or for the first
    // time when nothing was begun), so nothing reads the transfer's parts any more.
    serialisation::TransferTableRemove(client, id);
    At<vdk::be_u32>(transfer_slot) = earlier;
    FreeTransfer(record);
    return 0;
  }
  vdk::guest::StackLocal<vdk::be_u32> argument;
  *argument = record;
  shared_objects::AddCompletionCallback(call, kManagedTransferEndedEntry.kAddress,
                                        argument.address(), true);
  return 1;
}
VDK_GUEST_FUNCTION(kStartManagedTransferEntry, StartManagedTransfer);

}  // namespace tavo::online::connection_manager
