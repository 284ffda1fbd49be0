// The named-buffer service: dispatcher, handlers, reply readers and call wrappers.
#include "online/client_proxies/small_protocols/named_buffer_service.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/buffer_fields.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::StackLocal;

// Capacity given to the reply buffer of methods 1, 2, 3 and 6 when HandlerOutputs creates it. It
// does not set the length sent: a buffer the operation leaves alone still goes out empty.
constexpr uint32_t kBufferCapacity = 1024;

// The out-values a handler constructs for its service operation, destroyed in reverse order.
struct HandlerOutputs {
  // Starts as a failure, so an operation that returns without storing a result is reported to the
  // client as failed, not as a success with empty values.
  StackLocal<foundation::FrameworkResult> result;
  StackLocal<vdk::be_u32> value;
  StackLocal<foundation::PooledBufferView> buffer;
  StackLocal<AddressPairRecord> record;
  StackLocal<strings::FrameworkString> text;
  // Makes each place valid before the service sees it, because the operations receive only
  // addresses and the reply writer reads the places afterwards whatever the outcome. Handlers that
  // use only some of them, such as method 3 with the result and buffer, still construct the full
  // set.
  HandlerOutputs() {
    foundation::InitResultFailure(result.address());
    *value = 0;
    shared_objects::PooledBufferCreate(buffer.address(), kBufferCapacity);
    ConstructAddressPairRecord(record.address());
    strings::StringInitEmpty(text.address());
  }
  // Runs when the handler returns, after the reply has been written from these places. Only the
  // text, record and buffer need giving back; the result and the value are plain storage.
  ~HandlerOutputs() {
    strings::StringDestroy(text.address());
    DestroyAddressPairRecord(record.address());
    shared_objects::PooledBufferDestroy(buffer.address());
  }
  // Copying is barred because the destructor gives back guest objects, and a second owner would
  // give the same ones back again.
  HandlerOutputs(const HandlerOutputs&) = delete;
  HandlerOutputs& operator=(const HandlerOutputs&) = delete;
};

// A name read from the request into a local that starts empty.
struct RequestName {
  StackLocal<strings::FrameworkString> name;
  // Constructing this object consumes the name from the request stream, so where a handler
  // declares it decides which bytes it gets. The string is initialised first because the field
  // reader fills an existing string.
  explicit RequestName(uint32_t request) {
    strings::StringInitEmpty(name.address());
    protocol_types::ReadStringField(request, name.address());
  }
  ~RequestName() { strings::StringDestroy(name.address()); }
  RequestName(const RequestName&) = delete;
  RequestName& operator=(const RequestName&) = delete;
};

// The reply body of methods 1, 2 and 6: the number, the code, the value, the buffer, the record
// and, for 1 and 2, the text.
void WriteRecordReply(uint32_t reply, uint32_t method, const HandlerOutputs& out, bool text) {
  // Puts the reply number first: the method number with 0x8000 added, so method 2 gives 0x8002 and
  // method 6 gives 0x8006.
  BeginMessage(reply, ReplyNumber(method));
  protocol_types::WriteResultCode(reply, out.result.address());
  serialisation::StreamWrite(reply, out.value.address(), 4, 1);
  protocol_types::WriteBufferField(reply, out.buffer.address());
  WriteAddressPairRecord(reply, out.record.address());
  // Methods 1 and 2 end with the text; method 6 leaves it out, and its client reader stops after
  // the record.
  if (text) protocol_types::WriteStringField(reply, out.text.address());
}

// Locals are declared in the order they are needed: the name is read from the request before the
// outputs are built, and C++ destroys them in reverse once the reply is complete.
void HandleGetRecordForName(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetRecordForName">();
  RequestName name(request);
  HandlerOutputs out;
  // The operation returns its FrameworkResult by value, so under the guest calling convention the
  // place for it comes first and the service second. That is why the address is looked up and
  // called directly here, where HandleGetIdForName can use CallMethod.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      ServiceOperationAddress(service, 1), out.result.address(), service, name.name.address(),
      out.value.address(), out.buffer.address(), out.record.address(), out.text.address());
  WriteRecordReply(reply, 1, out, true);
}

void HandleGetRecordForNameWithHolder(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetRecordForNameWithHolder">();
  RequestName name(request);
  // Must stay after the name: both constructors read from the same stream, and the client writes
  // the name first and the data object second.
  RequestDataObject object(request);
  HandlerOutputs out;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(ServiceOperationAddress(service, 2), out.result.address(), service,
                                   name.name.address(), out.value.address(), out.buffer.address(),
                                   out.record.address(), out.text.address(),
                                   object.holder());
  WriteRecordReply(reply, 2, out, true);
}

void HandleGetBufferForPair(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetBufferForPair">();
  // ReadMethodId serves here as a plain u32 read. The two reads are separate statements because
  // they consume the stream in turn; as arguments of one call their order would be unspecified and
  // the pair could arrive swapped.
  const uint32_t first = ReadMethodId(request);
  const uint32_t second = ReadMethodId(request);
  HandlerOutputs out;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      ServiceOperationAddress(service, 3), out.result.address(), service, first, second,
      out.buffer.address());
  // Method 3 replies with only the result code and the buffer, so it does not use
  // WriteRecordReply; the value, record and text in the outputs stay unsent.
  BeginMessage(reply, ReplyNumber(3));
  protocol_types::WriteResultCode(reply, out.result.address());
  protocol_types::WriteBufferField(reply, out.buffer.address());
}

void HandleGetIdForName(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetIdForName">();
  RequestName name(request);
  // The id comes back in a register, not through a result place, so the service is the first
  // argument and the ordinary method call fits. Method 4 is in slot 22 + 4 = 26.
  const uint32_t id = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(
      ServiceOperationSlot(4), service, name.name.address());
  BeginMessage(reply, ReplyNumber(4));
  // BeginMessage is used a second time simply to append a u32, here the id itself. An id of 7
  // makes the body 0x8004 followed by 7; there is no result code in this reply.
  BeginMessage(reply, id);
}

// The mirror of HandleGetIdForName: a u32 in and a string out, again without a result code.
void HandleGetNameForId(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetNameForId">();
  const uint32_t id = ReadMethodId(request);
  StackLocal<strings::FrameworkString> name;
  // The string is passed to the operation as an out-place, so it must be a valid empty string
  // beforehand; if the operation leaves it untouched, the client receives an empty name.
  strings::StringInitEmpty(name.address());
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(ServiceOperationAddress(service, 5),
                                                       name.address(), service, id);
  BeginMessage(reply, ReplyNumber(5));
  protocol_types::WriteStringField(reply, name.address());
  // Has to follow the write, since the reply takes its bytes from this string. No wrapper owns the
  // local here, so a return added above this line would need its own destroy.
  strings::StringDestroy(name.address());
}

// Method 2 without the name and the text: the data object is the whole request, and the holder
// stands directly after the service in the operation's arguments.
void HandleGetRecordWithHolder(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetRecordWithHolder">();
  RequestDataObject object(request);
  HandlerOutputs out;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      ServiceOperationAddress(service, 6), out.result.address(), service, object.holder(),
      out.value.address(), out.buffer.address(), out.record.address());
  WriteRecordReply(reply, 6, out, false);
}

// Position is meaning: method n runs entry n - 1, so method 1 is the first entry and method 6 the
// last. A new method goes at the end, and reordering entries would run the wrong handler for a
// number clients already send.
constexpr std::array<ServiceHandler, 6> kHandlers{
    &HandleGetRecordForName, &HandleGetRecordForNameWithHolder, &HandleGetBufferForPair,
    &HandleGetIdForName,     &HandleGetNameForId,               &HandleGetRecordWithHolder};

}  // namespace

void DispatchNamedBufferCall(uint32_t service, uint32_t request, uint32_t reply,
                             uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchNamedBufferCallEntry);
  // The size of the table also sets the range of accepted method numbers, here 1 to 6.
  DispatchServiceMethod(service, request, reply, reply_flag, kHandlers);
}
VDK_GUEST_FUNCTION(kDispatchNamedBufferCallEntry, DispatchNamedBufferCall);

// --- Reply readers ----------------------------------------------------------------------------

void DispatchNamedBufferReply(uint32_t /*proxy*/, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kDispatchNamedBufferReplyEntry);
  const uint32_t number = ReadReplyMethod(reply);
  switch (number) {
    case ReplyNumber(1):
    // Methods 1 and 2 differ only in their request; their reply bodies are laid out alike, so one
    // reader serves both.
    case ReplyNumber(2):
      ReadGetRecordForNameReply(reply, call);
      return;
    case ReplyNumber(3):
      ReadGetBufferForPairReply(reply, call);
      return;
    case ReplyNumber(4):
      // The last argument is an out-parameter index: methods 4 and 5 registered a single place, so
      // their value goes to index 0.
      ReadU32ReplyValue(reply, call, 0);
      return;
    case ReplyNumber(5):
      ReadStringReplyValue(reply, call, 0);
      return;
    case ReplyNumber(6):
      ReadGetRecordWithHolderReply(reply, call);
      return;
    default:
      // The layout behind an unknown number is unknown too, so none of the remaining bytes are
      // read.
      ReportUnservedReply(number);
  }
}
VDK_GUEST_FUNCTION(kDispatchNamedBufferReplyEntry, DispatchNamedBufferReply);

// The body is that of method 6 with a text behind it, so the shared reader takes values 0 to 3 and
// only the text, value 4, is read here. A change to ReadGetRecordWithHolderReply therefore changes
// methods 1 and 2 as well.
void ReadGetRecordForNameReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadGetRecordForNameReply">();
  ReadGetRecordWithHolderReply(reply, call);
  ReadStringReplyValue(reply, call, 4);
}

// The buffer is out-parameter 1 here, whereas it is 2 in the record replies, because method 3 has
// no value between the result and the buffer.
void ReadGetBufferForPairReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadGetBufferForPairReply">();
  ReadResultReplyValue(reply, call, 0);
  ReadBufferReplyValue(reply, call, 1);
}

// The reads must run in this order to keep step with WriteRecordReply. The indexes must also match
// the outputs array in RecordWithHolder and the first four entries of the one in RecordForName.
void ReadGetRecordWithHolderReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadGetRecordWithHolderReply">();
  ReadResultReplyValue(reply, call, 0);
  ReadU32ReplyValue(reply, call, 1);
  ReadBufferReplyValue(reply, call, 2);
  ReadAddressPairReplyValue(reply, call, 3);
}

// --- Call wrappers and request builders -------------------------------------------------------
// Each method's one body (CallOrBuild: a message of 0 sends, else builds into the message).

namespace {

// Shared by methods 1 and 2. Method 1 comes here with holder 0, and its request is the name alone.
bool RecordForName(uint32_t proxy, uint32_t call, uint32_t message, uint32_t method,
                   uint32_t result, uint32_t name, uint32_t value, uint32_t buffer,
                   uint32_t record, uint32_t text, uint32_t holder) {
  // The place at index i receives reply value i, so this array follows the reply's order and not
  // that of the wrapper's arguments, where the name stands between result and value.
  const std::array<uint32_t, 5> outputs{result, value, buffer, record, text};
  return CallOrBuild(proxy, call, message, method, outputs, [name, holder](uint32_t request) {
    protocol_types::WriteStringField(request, name);
    WriteHolderParameter(request, holder);
  });
}

bool BufferForPair(uint32_t proxy, uint32_t call, uint32_t message, uint32_t result,
                   uint32_t first, uint32_t second, uint32_t buffer) {
  const std::array<uint32_t, 2> outputs{result, buffer};
  return CallOrBuild(proxy, call, message, 3, outputs, [first, second](uint32_t request) {
    // `first` and `second` are guest addresses of the numbers, not the numbers themselves. They
    // are written in the order the handler reads them.
    WriteU32Parameter(request, first);
    WriteU32Parameter(request, second);
  });
}

// Here `id` is the place for the answer and `name` the input; NameForId below has the two roles
// exchanged.
bool IdForName(uint32_t proxy, uint32_t call, uint32_t message, uint32_t id, uint32_t name) {
  const std::array<uint32_t, 1> outputs{id};
  return CallOrBuild(proxy, call, message, 4, outputs, [name](uint32_t request) {
    protocol_types::WriteStringField(request, name);
  });
}

bool NameForId(uint32_t proxy, uint32_t call, uint32_t message, uint32_t name, uint32_t id) {
  const std::array<uint32_t, 1> outputs{name};
  // The id is passed by address, as with the other u32 inputs.
  return CallOrBuild(proxy, call, message, 5, outputs,
                     [id](uint32_t request) { WriteU32Parameter(request, id); });
}

bool RecordWithHolder(uint32_t proxy, uint32_t call, uint32_t message, uint32_t result,
                      uint32_t holder, uint32_t value, uint32_t buffer, uint32_t record) {
  // The same order as the first four outputs of RecordForName, which lets both use one reader for
  // those values.
  const std::array<uint32_t, 4> outputs{result, value, buffer, record};
  return CallOrBuild(proxy, call, message, 6, outputs,
                     [holder](uint32_t request) { WriteHolderParameter(request, holder); });
}

}  // namespace

bool CallGetRecordForName(uint32_t proxy, uint32_t call, uint32_t result, uint32_t name,
                          uint32_t value, uint32_t buffer, uint32_t record, uint32_t text) {
  vdk::guest::Enter<"CallGetRecordForName">();
  // The 0 after the call is the message, which selects sending through the proxy; the final 0 is
  // the absent holder.
  return RecordForName(proxy, call, 0, 1, result, name, value, buffer, record, text, 0);
}

bool BuildGetRecordForName(uint32_t call, uint32_t message, uint32_t result, uint32_t name,
                           uint32_t value, uint32_t buffer, uint32_t record, uint32_t text) {
  vdk::guest::Enter<"BuildGetRecordForName">();
  // Building needs no proxy, so 0 is passed for it, and the non-zero message selects building. A
  // message of 0 here would select the sending path with no proxy.
  return RecordForName(0, call, message, 1, result, name, value, buffer, record, text, 0);
}

bool CallGetRecordForNameWithHolder(uint32_t proxy, uint32_t call, uint32_t result,
                                    uint32_t name, uint32_t value, uint32_t buffer,
                                    uint32_t record, uint32_t text, uint32_t holder) {
  vdk::guest::Enter<"CallGetRecordForNameWithHolder">();
  return RecordForName(proxy, call, 0, 2, result, name, value, buffer, record, text, holder);
}

bool BuildGetRecordForNameWithHolder(uint32_t call, uint32_t message, uint32_t result,
                                     uint32_t name, uint32_t value, uint32_t buffer,
                                     uint32_t record, uint32_t text, uint32_t holder) {
  vdk::guest::Enter<"BuildGetRecordForNameWithHolder">();
  return RecordForName(0, call, message, 2, result, name, value, buffer, record, text, holder);
}

bool CallGetBufferForPair(uint32_t proxy, uint32_t call, uint32_t result, uint32_t first,
                          uint32_t second, uint32_t buffer) {
  vdk::guest::Enter<"CallGetBufferForPair">();
  return BufferForPair(proxy, call, 0, result, first, second, buffer);
}

bool BuildGetBufferForPair(uint32_t call, uint32_t message, uint32_t result, uint32_t first,
                           uint32_t second, uint32_t buffer) {
  vdk::guest::Enter<"BuildGetBufferForPair">();
  return BufferForPair(0, call, message, result, first, second, buffer);
}

bool CallGetIdForName(uint32_t proxy, uint32_t call, uint32_t id, uint32_t name) {
  vdk::guest::Enter<"CallGetIdForName">();
  return IdForName(proxy, call, 0, id, name);
}

bool BuildGetIdForName(uint32_t call, uint32_t message, uint32_t id, uint32_t name) {
  vdk::guest::Enter<"BuildGetIdForName">();
  return IdForName(0, call, message, id, name);
}

bool CallGetNameForId(uint32_t proxy, uint32_t call, uint32_t name, uint32_t id) {
  vdk::guest::Enter<"CallGetNameForId">();
  return NameForId(proxy, call, 0, name, id);
}

bool BuildGetNameForId(uint32_t call, uint32_t message, uint32_t name, uint32_t id) {
  vdk::guest::Enter<"BuildGetNameForId">();
  return NameForId(0, call, message, name, id);
}

bool CallGetRecordWithHolder(uint32_t proxy, uint32_t call, uint32_t result, uint32_t holder,
                             uint32_t value, uint32_t buffer, uint32_t record) {
  vdk::guest::Enter<"CallGetRecordWithHolder">();
  return RecordWithHolder(proxy, call, 0, result, holder, value, buffer, record);
}

bool BuildGetRecordWithHolder(uint32_t call, uint32_t message, uint32_t result, uint32_t holder,
                              uint32_t value, uint32_t buffer, uint32_t record) {
  vdk::guest::Enter<"BuildGetRecordWithHolder">();
  return RecordWithHolder(0, call, message, result, holder, value, buffer, record);
}

}  // namespace tavo::online::client_proxies
