// The arguments of a thirty-method service call: checked, split and written by the method table.
#include "online/remote_calls/service30_call_arguments.h"

#include <vdk/guest/frame.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/remote_calls/service30_lists.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"

namespace tavo::online::remote_calls {
namespace {

// One input of `form` from its place.
bool WriteInput(uint32_t message, ValueForm form, uint32_t place) {
  // There is no default case, so a compiler that warns about unhandled enumerators will point here
  // when a form is added.
  switch (form) {
    case ValueForm::kByte:
      return serialisation::StreamWrite(message, place, 1, 1);
    case ValueForm::kU32:
      return serialisation::StreamWriteUInt32(message, place);
    case ValueForm::kU64:
      // The 64-bit value type and a plain 64-bit integer hold the same eight bytes.
      return serialisation::StreamWriteUInt64Value(message, place);
    case ValueForm::kString:
      return protocol_types::WriteStringField(message, place);
    case ValueForm::kObject:
      // The place holds an owning pointer, so the object is taken out of it first; the other forms
      // pass the place itself.
      return client_proxies::WriteDataObjectParameter(message, protocol_types::OwnedObject(place));
    case ValueForm::kTwoWordRecord:
      return client_proxies::WriteTwoWordRecord(message, place);
    case ValueForm::kU32List:
      return WriteU32List(message, place);
    case ValueForm::kBool:
    case ValueForm::kMethod7Record:
    case ValueForm::kHolderList:
    case ValueForm::kIdStringList:
      break;
  }
  // Reply-only forms (and the bool, which no request carries) are never a request's input.
  VDK_LOG_ERROR(foundation::OnlineLog(), "form {} is no request input",
                static_cast<uint32_t>(form));
  // The false reaches the caller through WriteService30Inputs, which goes on with the remaining
  // inputs.
  return false;
}

}  // namespace

// The pointer returned is the method's row from the lookup. Run this first: the functions below
// index the arguments without a bounds check and rely on the count having matched.
const Service30Method* CheckService30Arguments(uint32_t method_word,
                                               std::span<const uint32_t> arguments) {
  const Service30Method* method = FindService30Method(Service30MethodOfWord(method_word));
  if (method == nullptr) {
    VDK_LOG_WARN(foundation::OnlineLog(), "method word {:#x} names no method of the service",
                 method_word);
    return nullptr;
  }
  // The match must be exact, as extra arguments are refused like missing ones. A method with a
  // result, two inputs and one out-value takes 1 + 2 + 1 = 4.
  if (arguments.size() != Service30ArgumentCount(*method)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "method {} takes {} arguments, not {}", method->number,
                 Service30ArgumentCount(*method), arguments.size());
    return nullptr;
  }
  return method;
}

// Skips over the inputs to gather the places the reply fills. With a result, two inputs and one
// out-value, first_out is 1 + 2 = 3, so arguments 0 and 3 are registered and count is 2.
Service30OutPlaces Service30OutParameters(const Service30Method& method,
                                          std::span<const uint32_t> arguments) {
  Service30OutPlaces outs;
  if (method.returns != ReturnForm::kNothing) outs.places[outs.count++] = arguments[0];
  const uint32_t first_out = FirstInputArgument(method) + method.in_count;
  for (uint32_t i = 0; i < method.out_count; ++i) {
    // The array has room for a result and kService30MaxOutValues more, so a row's out_count must
    // not exceed that constant.
    outs.places[outs.count++] = arguments[first_out + i];
  }
  return outs;
}

// Looks at the inputs alone: a zero result or out-value place passes. It stops at the first
// missing input, so a single one is logged, and a method without inputs gives true.
bool Service30InputsPresent(const Service30Method& method, std::span<const uint32_t> arguments) {
  const uint32_t first = FirstInputArgument(method);
  for (uint32_t i = 0; i < method.in_count; ++i) {
    if (arguments[first + i] == 0) {
      VDK_LOG_WARN(foundation::OnlineLog(), "method {}: input {} has no place: no call",
                   method.number, i);
      return false;
    }
  }
  return true;
}

bool WriteService30Inputs(uint32_t message, const Service30Method& method,
                          std::span<const uint32_t> arguments) {
  vdk::guest::Enter<"WriteService30Inputs">();
  const uint32_t first = FirstInputArgument(method);
  bool written = true;
  for (uint32_t i = 0; i < method.in_count; ++i) {
    // The &= does not short-circuit, so a failed write does not stop the later inputs from being
    // attempted; one failure makes the whole result false.
    written &= WriteInput(message, method.in[i], arguments[first + i]);
  }
  return written;
}

}  // namespace tavo::online::remote_calls
