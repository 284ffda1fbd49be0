// The incoming-call handlers of the thirty-method service, written from its method table.
#include "online/call_handlers/thirty_method_service/service30_handlers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/remote_calls/service30_lists.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/remote_calls/service30_methods.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {
namespace {

namespace rc = remote_calls;
using rc::ReturnForm;
using rc::ValueForm;
using vdk::guest::At;

// The guest bytes a value of `form` takes in a handler's temporaries (8-aligned).
constexpr uint32_t TemporarySize(ValueForm form) {
  uint32_t size = 0;
  // Numbers of every width get a full 8 bytes, which lets them lie at the end of one big-endian
  // word and be built by a single store.
  switch (form) {
    case ValueForm::kByte:
    case ValueForm::kBool:
    case ValueForm::kU32:
    case ValueForm::kU64: size = 8; break;
    case ValueForm::kString: size = sizeof(strings::FrameworkString); break;
    case ValueForm::kObject: size = sizeof(protocol_types::OwningPointerRecord); break;
    case ValueForm::kTwoWordRecord: size = sizeof(client_proxies::TwoWordRecordFields); break;
    case ValueForm::kMethod7Record: size = sizeof(Method7Record); break;
    case ValueForm::kU32List:
    case ValueForm::kHolderList:
    case ValueForm::kIdStringList: size = sizeof(strings::LinkedList); break;
  }
  // Rounds up to a multiple of 8: a 4-byte string takes (4 + 7) & ~7 = 8 bytes, and the 64-byte
  // record stays at 64. Without it, a record with 64-bit fields placed after a string would be
  // misaligned.
  return (size + 7) & ~7u;
}

// The most temporary bytes any row takes (its in- and out-values at their largest).
constexpr uint32_t kMostTemporaryBytes =
    (rc::kService30MaxInValues + rc::kService30MaxOutValues) *
    std::max({TemporarySize(ValueForm::kMethod7Record), TemporarySize(ValueForm::kTwoWordRecord),
              TemporarySize(ValueForm::kU64)});

// Builds the empty value of `form` at `place`. False when a list's storage was refused (the value
// is then not built and must not be destroyed).
bool ConstructValue(ValueForm form, uint32_t place) {
  switch (form) {
    case ValueForm::kByte:
    case ValueForm::kBool:
    case ValueForm::kU32:
    // All 8 bytes are cleared, because a narrower read fills only the last one or four and leaves
    // the others as they are.
    case ValueForm::kU64: At<vdk::be_u64>(place) = 0; return true;
    case ValueForm::kString: strings::StringInitEmpty(place); return true;
    case ValueForm::kObject: protocol_types::ConstructOwningPointer(place, 0); return true;
    case ValueForm::kTwoWordRecord:
      client_proxies::ConstructTwoWordRecord(place, rc::kService30PairFirstDefault,
                                             rc::kService30PairSecondDefault);
      return true;
    case ValueForm::kMethod7Record: ConstructMethod7Record(place); return true;
    // The list forms are the only ones that can fail here, as their storage may be refused.
    case ValueForm::kU32List: return rc::ConstructU32List(place);
    case ValueForm::kHolderList: return rc::ConstructHolderList(place);
    case ValueForm::kIdStringList: return rc::ConstructIdStringList(place);
  }
  return false;
}

// Must mirror ConstructValue: a form that comes to own something needs a case here, or its content
// leaks. Plain numbers own nothing and fall to the default.
void DestroyValue(ValueForm form, uint32_t place) {
  switch (form) {
    case ValueForm::kString: strings::StringDestroy(place); break;
    case ValueForm::kObject: protocol_types::DestroyOwningPointer(place); break;
    // Flags 0 destroys the record without freeing it, because its storage is part of the handler's
    // stack frame and not a heap block.
    case ValueForm::kTwoWordRecord: client_proxies::DeleteTwoWordRecord(place, 0); break;
    case ValueForm::kMethod7Record: DestroyMethod7Record(place); break;
    case ValueForm::kU32List: rc::DestroyU32List(place); break;
    case ValueForm::kHolderList: rc::DestroyHolderList(place); break;
    case ValueForm::kIdStringList: rc::DestroyIdStringList(place); break;
    default: break;
  }
}

// Reads the value of `form` at `place` from the request. True when it read whole. A number is
// held in the low bytes of its 8-byte temporary's big-endian word, so it is read at its end.
bool ReadValue(ValueForm form, uint32_t request, uint32_t place) {
  switch (form) {
    case ValueForm::kByte:
    // A byte of 5 read at place + 7 makes the cleared temporary the big-endian number 5; read at
    // place, it would be 5 shifted up by 56 bits.
    case ValueForm::kBool: return serialisation::StreamRead(request, place + 7, 1, 1);
    case ValueForm::kU32: return serialisation::StreamRead(request, place + 4, 4, 1);
    case ValueForm::kU64: return serialisation::StreamRead(request, place, 8, 1);
    case ValueForm::kString: return protocol_types::ReadStringField(request, place);
    case ValueForm::kObject: return protocol_types::FillHolderFromFactory(place, request);
    case ValueForm::kTwoWordRecord: return client_proxies::ReadTwoWordRecord(request, place);
    case ValueForm::kMethod7Record: return ReadMethod7Record(request, place);
    case ValueForm::kU32List: return rc::ReadU32List(request, place);
    case ValueForm::kHolderList: return rc::ReadHolderList(request, place);
    case ValueForm::kIdStringList: return rc::ReadIdStringList(request, place);
  }
  return false;
}

// Uses the same offsets as ReadValue and ArgumentOf, since the operation leaves its out-values
// where ArgumentOf pointed. The writers' answers are dropped, so the caller learns nothing here
// about a reply that did not take a value.
void WriteValue(ValueForm form, uint32_t reply, uint32_t place) {
  switch (form) {
    case ValueForm::kByte: serialisation::StreamWrite(reply, place + 7, 1, 1); break;
    case ValueForm::kBool: serialisation::StreamWriteBoolByte(reply, place + 7); break;
    case ValueForm::kU32: serialisation::StreamWrite(reply, place + 4, 4, 1); break;
    case ValueForm::kU64: serialisation::StreamWrite(reply, place, 8, 1); break;
    case ValueForm::kString: protocol_types::WriteStringField(reply, place); break;
    case ValueForm::kObject:
      // Only the object's address is passed on; the holder still owns the object and deletes it
      // when the values are destroyed.
      client_proxies::WriteDataObjectParameter(reply, protocol_types::OwnedObject(place));
      break;
    case ValueForm::kTwoWordRecord: client_proxies::WriteTwoWordRecord(reply, place); break;
    case ValueForm::kMethod7Record: WriteMethod7Record(reply, place); break;
    case ValueForm::kU32List: rc::WriteU32List(reply, place); break;
    case ValueForm::kHolderList: rc::WriteHolderList(reply, place); break;
    case ValueForm::kIdStringList: rc::WriteIdStringList(reply, place); break;
  }
}

// The place of a value handed to the operation: a number's own width inside its temporary (the
// operation reads a byte, a u32 or a u64 there), anything else the temporary itself.
uint32_t ArgumentOf(ValueForm form, uint32_t place) {
  // Out-values go through here too, so the address is also where the operation stores its answer.
  // A u32 written at place instead of place + 4 would be missed by WriteValue.
  switch (form) {
    case ValueForm::kByte:
    case ValueForm::kBool: return place + 7;
    case ValueForm::kU32: return place + 4;
    default: return place;
  }
}

// Raising this limit also needs new cases in CallWithCount, whose default passes exactly eight
// words.
inline constexpr uint32_t kMostArguments = 8;
using Arguments = std::array<uint32_t, kMostArguments>;

template <typename R, size_t... I>
R CallWords(uint32_t code, const Arguments& words, std::index_sequence<I...>) {
  // The comma expression turns each index into the type uint32_t: indices 0, 1 and 2 give the
  // signature R(uint32_t, uint32_t, uint32_t) and pass words[0] to words[2].
  return vdk::guest::Call<R(decltype(I, uint32_t{})...)>(code, words[I]...);
}
// Calls `code` with the first `count` words (1 to 8), answering what the callee left in r3 for a
// bool; the exact arity keeps a typed callee on its typed face.
template <typename R>
R CallWithCount(uint32_t code, const Arguments& words, uint32_t count) {
  // The count is at least 1, because the service itself is always passed; 8 is the case that
  // reaches the default.
  switch (count) {
    case 1: return CallWords<R>(code, words, std::make_index_sequence<1>());
    case 2: return CallWords<R>(code, words, std::make_index_sequence<2>());
    case 3: return CallWords<R>(code, words, std::make_index_sequence<3>());
    case 4: return CallWords<R>(code, words, std::make_index_sequence<4>());
    case 5: return CallWords<R>(code, words, std::make_index_sequence<5>());
    case 6: return CallWords<R>(code, words, std::make_index_sequence<6>());
    case 7: return CallWords<R>(code, words, std::make_index_sequence<7>());
    default: return CallWords<R>(code, words, std::make_index_sequence<8>());
  }
}

// Every row fits the eight argument registers: a result slot, the service, its values.
constexpr bool RowsFitTheRegisters() {
  // Runs at compile time over the whole method table, so a row that is too wide stops the build
  // instead of overrunning the argument array or the frame.
  for (const rc::Service30Method& method : rc::kService30Methods) {
    // A row that returns a result and has three in-values and two out-values needs 1 + 1 + 3 + 2 =
    // 7 words.
    const uint32_t words = (method.returns == ReturnForm::kResult ? 1 : 0) + 1 + method.in_count +
                           method.out_count;
    if (words > kMostArguments) return false;
    // The bound is built from three forms only, so each row's real total is added up here; this
    // catches another form growing beyond them.
    uint32_t bytes = 0;
    for (uint32_t i = 0; i < method.in_count; ++i) bytes += TemporarySize(method.in[i]);
    for (uint32_t i = 0; i < method.out_count; ++i) bytes += TemporarySize(method.out[i]);
    if (bytes > kMostTemporaryBytes) return false;
  }
  return true;
}
static_assert(RowsFitTheRegisters());

// The values a handler builds, in order of construction (in-values, then out-values), and the
// number actually built so far: they are destroyed in reverse, however far the build got.
class Values {
 public:
  explicit Values(uint32_t first) : next_(first) {}
  ~Values() {
    // The count drops before the index is used, so the last value built goes first and an object
    // with nothing built does nothing.
    while (built_ > 0) {
      --built_;
      DestroyValue(forms_[built_], places_[built_]);
    }
  }
  // A copy would hold the same places and destroy each value a second time.
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;

  // Builds one more value; its place, or 0 when its storage was refused.
  uint32_t Add(ValueForm form) {
    const uint32_t place = next_;
    // On refusal neither the count nor the next place moves, so the destructor does not touch the
    // unbuilt value.
    if (!ConstructValue(form, place)) return 0;
    forms_[built_] = form;
    places_[built_] = place;
    ++built_;
    // Advances by the rounded size, so every place is 8-aligned as long as the first one was.
    next_ += TemporarySize(form);
    return place;
  }
  // Meaningful only below the number of values built; the serving code asks only after all of them
  // were.
  uint32_t place(uint32_t index) const { return places_[index]; }

 private:
  static constexpr uint32_t kMost = rc::kService30MaxInValues + rc::kService30MaxOutValues;
  std::array<ValueForm, kMost> forms_{};
  std::array<uint32_t, kMost> places_{};
  uint32_t built_ = 0;
  uint32_t next_;
};

// The outcome of the call being served: the default failure, nothing answered in the body.
void RefuseRequest(uint32_t service) {
  // The failure is recorded on the service and the reply is not touched.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::InitResultFailure(result.address());
  client_proxies::RecordDispatchError(service, result.address());
}

}  // namespace

bool ServeService30Method(uint32_t n, uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"ServeService30Method">();
  const rc::Service30Method* method = rc::FindService30Method(n);
  // An unknown number is turned away before anything is read, and unlike a refused request it
  // records no error on the service.
  if (method == nullptr) return false;
  // One frame holds the result record followed by the temporaries. It is declared before `values`
  // so that it is released after them: their destructors still work on this memory.
  vdk::guest::StackFrame frame(kMostTemporaryBytes + sizeof(foundation::FrameworkResult));
  const uint32_t result = frame.locals();
  Values values(result + sizeof(foundation::FrameworkResult));

  bool whole = true;
  for (uint32_t i = 0; i < method->in_count && whole; ++i) {
    // The value is registered before it is read, so one that was only partly read is still
    // destroyed. The loop stops at the first failure, because the bytes after it can no longer be
    // matched to their fields.
    const uint32_t place = values.Add(method->in[i]);
    whole = place != 0 && ReadValue(method->in[i], request, place);
  }
  // The stream's own error flag is checked as well as the readers' answers, which also covers a
  // method with no in-values, where no reader ran.
  whole = whole && At<foundation::MessageStreamRecord>(request).error == 0;
  // Out-values start empty and are built only once the request has read whole, ready for the
  // operation to fill.
  for (uint32_t i = 0; i < method->out_count && whole; ++i)
    whole = values.Add(method->out[i]) != 0;
  if (!whole) {
    RefuseRequest(service);
    return false;
  }

  // The order is fixed: result slot if there is one, service, in-values, out-values. With a
  // result, two in-values and one out-value there are five words, and the last comes from place 2,
  // the first index after the in-values.
  Arguments words{};
  uint32_t count = 0;
  if (method->returns == ReturnForm::kResult) {
    // Starts as a failure, so an operation that never sets its result is answered as failed and
    // not with stale stack bytes.
    foundation::InitResultFailure(result);
    words[count++] = result;
  }
  words[count++] = service;
  for (uint32_t i = 0; i < method->in_count; ++i)
    words[count++] = ArgumentOf(method->in[i], values.place(i));
  for (uint32_t i = 0; i < method->out_count; ++i)
    words[count++] = ArgumentOf(method->out[i], values.place(method->in_count + i));

  const uint32_t code =
      vdk::guest::MethodAddress(service, rc::Service30OperationSlot(method->operation_after_dispatcher));
  // The answer needs a guest address because the stream writer reads its byte from guest memory.
  vdk::guest::StackLocal<vdk::be_u8> answer;
  if (method->returns == ReturnForm::kBool) {
    *answer = CallWithCount<bool>(code, words, count) ? 1 : 0;
  } else {
    CallWithCount<void>(code, words, count);
  }

  // The reply is begun only after the operation has returned, so a refused request leaves it
  // empty. After the header come the result or the bool, then the out-values in table order, and
  // the receiver must read them in that order.
  client_proxies::BeginMessage(reply, rc::Service30ReplyWord(n));
  if (method->returns == ReturnForm::kResult) protocol_types::WriteResultCode(reply, result);
  if (method->returns == ReturnForm::kBool) serialisation::StreamWriteBoolByte(reply, answer.address());
  for (uint32_t i = 0; i < method->out_count; ++i)
    WriteValue(method->out[i], reply, values.place(method->in_count + i));
  return true;
}

// Gives each method a function of its own with its own entry name. The bool answer is dropped
// because a handler returns nothing; a refused request shows through the error recorded on the
// service.
#define TAVO_SERVICE30_HANDLER(n)                                                   \
  void HandleMethod##n(uint32_t request, uint32_t reply, uint32_t service) {       \
    vdk::guest::Enter<"HandleMethod" #n>();                                         \
    ServeService30Method(n, request, reply, service);                               \
  }
TAVO_SERVICE30_HANDLER(1)
TAVO_SERVICE30_HANDLER(2)
TAVO_SERVICE30_HANDLER(3)
TAVO_SERVICE30_HANDLER(4)
TAVO_SERVICE30_HANDLER(5)
TAVO_SERVICE30_HANDLER(6)
TAVO_SERVICE30_HANDLER(7)
TAVO_SERVICE30_HANDLER(8)
TAVO_SERVICE30_HANDLER(9)
TAVO_SERVICE30_HANDLER(10)
TAVO_SERVICE30_HANDLER(11)
TAVO_SERVICE30_HANDLER(12)
TAVO_SERVICE30_HANDLER(13)
TAVO_SERVICE30_HANDLER(14)
TAVO_SERVICE30_HANDLER(15)
TAVO_SERVICE30_HANDLER(16)
TAVO_SERVICE30_HANDLER(17)
TAVO_SERVICE30_HANDLER(18)
TAVO_SERVICE30_HANDLER(19)
TAVO_SERVICE30_HANDLER(20)
TAVO_SERVICE30_HANDLER(21)
TAVO_SERVICE30_HANDLER(22)
TAVO_SERVICE30_HANDLER(23)
TAVO_SERVICE30_HANDLER(24)
TAVO_SERVICE30_HANDLER(25)
TAVO_SERVICE30_HANDLER(26)
TAVO_SERVICE30_HANDLER(27)
TAVO_SERVICE30_HANDLER(28)
TAVO_SERVICE30_HANDLER(29)
TAVO_SERVICE30_HANDLER(30)
#undef TAVO_SERVICE30_HANDLER

Service30Handler Service30HandlerOf(uint32_t n) {
  // Position decides the method, with method n at index n - 1, so the order must not change.
  static constexpr std::array<Service30Handler, rc::kService30MethodCount> kHandlers{
      HandleMethod1,  HandleMethod2,  HandleMethod3,  HandleMethod4,  HandleMethod5,
      HandleMethod6,  HandleMethod7,  HandleMethod8,  HandleMethod9,  HandleMethod10,
      HandleMethod11, HandleMethod12, HandleMethod13, HandleMethod14, HandleMethod15,
      HandleMethod16, HandleMethod17, HandleMethod18, HandleMethod19, HandleMethod20,
      HandleMethod21, HandleMethod22, HandleMethod23, HandleMethod24, HandleMethod25,
      HandleMethod26, HandleMethod27, HandleMethod28, HandleMethod29, HandleMethod30};
  // The subtraction is unsigned, so one comparison checks both ends: 0 wraps to 0xFFFFFFFF and
  // gives null, 30 becomes index 29, and 31 becomes 30, which is out of range.
  return n - 1 < rc::kService30MethodCount ? kHandlers[n - 1] : nullptr;
}

}  // namespace tavo::online::call_handlers
