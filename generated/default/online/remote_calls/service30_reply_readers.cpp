// The reply readers of the thirty-method service: one body driven by the method table.
#include "online/remote_calls/service30_reply_readers.h"

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/remote_calls/service30_lists.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Whether the message still holds `bytes` bytes after its read position.
bool Holds(uint32_t message, uint32_t bytes) {
  const uint32_t position = foundation::MessageStreamGetPosition(message);
  const uint32_t size = foundation::MessageStreamSize(message);
  return position <= size && size - position >= bytes;
}

// A value of fixed size read into a scratch of the stream reader's and copied to `place` only
// when the message held all of it; the reader still runs when it did not (it sets the stream's
// error flag and moves the position to the end).
template <typename Scratch, typename Read>
bool ReadFixedValue(uint32_t message, uint32_t place, uint32_t size, Read read) {
  StackLocal<Scratch> scratch;
  const bool held = Holds(message, size);
  read(scratch.address());
  if (held && place != 0) At<Scratch>(place) = *scratch;
  return held;
}

// A list value read into `place`, or into a temporary list destroyed after.
bool ReadListValue(uint32_t message, uint32_t place, bool (*construct)(uint32_t),
                   bool (*read)(uint32_t, uint32_t), void (*destroy)(uint32_t)) {
  if (place != 0) return read(message, place);
  StackLocal<strings::LinkedList> scratch;
  if (!construct(scratch.address())) {
    // No storage for a temporary: the rest of the reply cannot be read in step.
    At<foundation::MessageStreamRecord>(message).error = 1;
    return false;
  }
  const bool whole = read(message, scratch.address());
  destroy(scratch.address());
  return whole;
}

bool ReadStringValue(uint32_t message, uint32_t place) {
  if (place != 0) return protocol_types::ReadStringField(message, place);
  StackLocal<strings::FrameworkString> scratch;
  strings::StringInitEmpty(scratch.address());
  const bool read = protocol_types::ReadStringField(message, scratch.address());
  strings::StringDestroy(scratch.address());
  return read;
}

bool ReadRecordValue(uint32_t message, uint32_t place) {
  if (place != 0) return call_handlers::ReadMethod7Record(message, place);
  StackLocal<call_handlers::Method7Record> scratch;
  call_handlers::ConstructMethod7Record(scratch.address());
  const bool read = call_handlers::ReadMethod7Record(message, scratch.address());
  call_handlers::DestroyMethod7Record(scratch.address());
  return read;
}

// An object through the installed factory into the holder at `place`, or into a scratch holder
// that deletes it at once. The factory may take any number of bytes, so whether it read whole
// is the stream's error flag.
bool ReadObjectValue(uint32_t message, uint32_t place) {
  const bool clean = At<foundation::MessageStreamRecord>(message).error == 0;
  bool filled = false;
  if (place != 0) {
    filled = protocol_types::FillHolderFromFactory(place, message);
  } else {
    StackLocal<protocol_types::OwningPointerRecord> scratch;
    protocol_types::ConstructOwningPointer(scratch.address(), 0);
    filled = protocol_types::FillHolderFromFactory(scratch.address(), message);
    protocol_types::DestroyOwningPointer(scratch.address());
  }
  return filled && clean && At<foundation::MessageStreamRecord>(message).error == 0;
}

// The bytes the target of a value of `form` takes (0 for a form no reply carries).
uint32_t TargetSize(ValueForm form) {
  switch (form) {
    case ValueForm::kU32: return sizeof(vdk::be_u32);
    case ValueForm::kU64: return sizeof(vdk::be_u64);
    case ValueForm::kString: return sizeof(strings::FrameworkString);
    case ValueForm::kMethod7Record: return sizeof(call_handlers::Method7Record);
    case ValueForm::kObject: return sizeof(protocol_types::OwningPointerRecord);
    case ValueForm::kHolderList:
    case ValueForm::kIdStringList:
    case ValueForm::kU32List: return sizeof(strings::LinkedList);
    case ValueForm::kBool:
    case ValueForm::kByte: return sizeof(vdk::be_u8);
    case ValueForm::kTwoWordRecord: break;
  }
  return 0;
}

// `place` when its target of `bytes` bytes lies in guest memory, else 0 (logged): the value is
// then read and dropped as for a missing out-parameter, nothing is written outside memory.
uint32_t ReachablePlace(uint32_t place, uint32_t bytes) {
  if (place == 0 || vdk::guest::HoldsBytes(place, bytes)) return place;
  VDK_LOG_WARN(foundation::OnlineLog(),
               "thirty-method service reply: out-parameter {:#x} lies outside guest memory; its "
               "value is dropped",
               place);
  return 0;
}

bool ReadOutValue(ValueForm form, uint32_t message, uint32_t place) {
  place = ReachablePlace(place, TargetSize(form));
  switch (form) {
    case ValueForm::kU32:
      return ReadFixedValue<vdk::be_u32>(message, place, 4, [message](uint32_t at) {
        serialisation::StreamRead(message, at, 4, 1);
      });
    case ValueForm::kU64:
      // The framework's 64-bit value: eight bytes, stored whole or not at all.
      return ReadFixedValue<vdk::be_u64>(message, place, 8, [message](uint32_t at) {
        serialisation::StreamReadUInt64(message, at);
      });
    case ValueForm::kString:
      return ReadStringValue(message, place);
    case ValueForm::kMethod7Record:
      return ReadRecordValue(message, place);
    case ValueForm::kObject:
      return ReadObjectValue(message, place);
    case ValueForm::kHolderList:
      return ReadListValue(message, place, &ConstructHolderList, &ReadHolderList,
                           &DestroyHolderList);
    case ValueForm::kIdStringList:
      return ReadListValue(message, place, &ConstructIdStringList, &ReadIdStringList,
                           &DestroyIdStringList);
    case ValueForm::kU32List:
      return ReadListValue(message, place, &ConstructU32List, &ReadU32List, &DestroyU32List);
    case ValueForm::kBool:
      return ReadFixedValue<vdk::be_u8>(message, place, 1, [message](uint32_t at) {
        serialisation::StreamReadBoolByte(message, at);
      });
    case ValueForm::kByte:
      return ReadFixedValue<vdk::be_u8>(message, place, 1, [message](uint32_t at) {
        serialisation::StreamRead(message, at, 1, 1);
      });
    case ValueForm::kTwoWordRecord:
      break;  // no reply carries one
  }
  return false;
}

bool ReadReturnValue(ReturnForm form, uint32_t message, uint32_t place) {
  if (form == ReturnForm::kBool) return ReadOutValue(ValueForm::kBool, message, place);
  place = ReachablePlace(place, sizeof(foundation::FrameworkResult));
  // The result code: {code, the framework's location, line 27}, from a scratch preset to the
  // default failure.
  return ReadFixedValue<foundation::FrameworkResult>(message, place, 4, [message](uint32_t at) {
    foundation::InitResultFailure(at);
    protocol_types::ReadResultCode(message, at);
  });
}

}  // namespace

bool ReadService30ReplyValues(uint32_t method, uint32_t message, uint32_t call) {
  vdk::guest::Enter<"ReadService30ReplyValues">();
  const Service30Method* row = FindService30Method(method);
  if (row == nullptr) return true;
  bool whole = true;
  uint32_t index = 0;
  if (row->returns != ReturnForm::kNothing) {
    whole &= ReadReturnValue(row->returns, message,
                             client_proxies::GetOutParameterPointer(call, index++));
  }
  for (uint32_t i = 0; i < row->out_count; ++i) {
    whole &= ReadOutValue(row->out[i], message,
                          client_proxies::GetOutParameterPointer(call, index++));
  }
  return whole && At<foundation::MessageStreamRecord>(message).error == 0;
}

}  // namespace tavo::online::remote_calls
