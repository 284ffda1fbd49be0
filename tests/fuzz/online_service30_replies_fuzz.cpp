// The thirty-method service's reply dispatch on hostile replies: the input's first byte picks the
// method (1 to 30), its second which of the method's out-parameters are registered (bits 0 to 2:
// a null place; bit 3: one word more than the reply carries; bits 4 and 5: that many of the last
// places not registered; bit 6: the first place straddles guest memory's end, its value dropped),
// its third whether the call records its request method (bit 0) and whether the input's own
// bytes hold the reply word (bit 1; else the method's word comes first).
// The dispatch either reads the method's values (the call left as it was) or ends the call Failed
// with 0x80010002 for a reply it cannot take; no read takes the position past the bytes held;
// every out-parameter is a block of exactly its size (a write past it lands in its red zone);
// objects come from a factory that makes id records (none for a zero byte) or from the default
// one; every block made is given back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "fuzz_target.h"
#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online_service30_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace str = tavo::online::strings;
using rc::ValueForm;

constexpr size_t kHeaderBytes = 3;
constexpr uint32_t kLargestWire = 8192;
// A place whose target runs past the end of guest memory.
constexpr uint32_t kPastTheEnd = 0xFFFFFFFE;

// The forms of a reply's values in reader order: the result or bool first, then the out-values.
std::vector<ValueForm> ReplyForms(const rc::Service30Method& row) {
  std::vector<ValueForm> forms;
  if (row.returns == rc::ReturnForm::kResult) forms.push_back(ValueForm::kU32);  // a result
  if (row.returns == rc::ReturnForm::kBool) forms.push_back(ValueForm::kBool);
  for (uint32_t i = 0; i < row.out_count; ++i) forms.push_back(row.out[i]);
  return forms;
}

class Service30RepliesWorld
    : public tavo::fuzz::Service30FuzzWorld<Service30RepliesWorld, kHeaderBytes> {
 public:
  Service30RepliesWorld() {
    WarmUp([this] {
      for (uint8_t method = 0; method < 30; ++method) {
        const uint8_t warm_up[kHeaderBytes + 12] = {method, 0, 1, 1, 0, 0, 0x80, 2, 0, 'a', 0};
        Run(warm_up, sizeof(warm_up));
      }
    });
  }

  void Script(const uint8_t* data, size_t size) {
    const uint32_t method = 1 + data[0] % rc::kService30MethodCount;
    const uint8_t mask = data[1];
    const uint8_t flags = data[2];
    const bool own_factory = (data[0] & 0x80) != 0;
    tavo::fuzz::InstallService30FuzzFactory(own_factory);
    const rc::Service30Method& row = *rc::FindService30Method(method);

    std::vector<uint8_t> wire;
    if ((flags & 2) == 0) {
      const uint32_t word = rc::Service30ReplyWord(method);
      wire = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), 0, 0};
    }
    wire.insert(wire.end(), data + kHeaderBytes,
                data + kHeaderBytes + std::min<size_t>(size - kHeaderBytes, kLargestWire));
    uint32_t held = 0;
    const auto capacity = static_cast<uint32_t>(wire.size());
    const uint32_t message = tavo::fuzz::PlantHostileStream(blocks_, wire.data(), capacity,
                                                            capacity, 0, 0, held);

    const uint32_t call = blocks_.Block(sizeof(cp::ClientCallRecord));
    cp::ConstructClientCall(call, 0);
    if ((flags & 1) != 0) At<fnd::CallContextRecord>(call).request_method = method;
    std::vector<ValueForm> forms = ReplyForms(row);
    if ((mask & 8) != 0) forms.push_back(ValueForm::kU32);
    const size_t unregistered = std::min<size_t>(mask >> 4 & 3, forms.size());
    std::vector<std::pair<ValueForm, uint32_t>> places;
    for (size_t i = 0; i + unregistered < forms.size(); ++i) {
      const uint32_t place = (i < 3 && (mask >> i & 1) != 0) ? 0
                             : (i == 0 && (mask & 0x40) != 0) ? kPastTheEnd
                                                               : Make(forms[i]);
      places.emplace_back(forms[i], place);
      FuzzCheck(cp::AddOutParameter(call, place), "an out-parameter is registered");
    }

    rc::DispatchReplyReader(0, message, call);

    FuzzCheck(At<fnd::MessageStreamRecord>(message).position <= held,
              "a reply reader reads only the bytes held");
    const auto& context = At<fnd::CallContextRecord>(call);
    if (context.state != 0) {
      FuzzCheck(context.state == 3 && context.result.code == rc::kService30UnservedReplyCode,
                "a reply the call cannot take fails it with 0x80010002");
      FuzzCheck(At<fnd::MessageStreamRecord>(message).position == 4,
                "nothing is read after a word the call cannot take");
    }
    for (const auto& [form, place] : places)
      if (place != 0 && place != kPastTheEnd) Destroy(form, place);
    cp::DestroyClientCall(call);
  }

 private:
  uint32_t Make(ValueForm form) {
    switch (form) {
      case ValueForm::kString: {
        const uint32_t place = blocks_.Block(sizeof(str::FrameworkString));
        str::StringInitEmpty(place);
        return place;
      }
      case ValueForm::kU64: return Zeroed(8);
      case ValueForm::kMethod7Record: {
        const uint32_t place = blocks_.Block(sizeof(ch::Method7Record));
        ch::ConstructMethod7Record(place);
        return place;
      }
      case ValueForm::kObject: {
        const uint32_t place = blocks_.Block(sizeof(pt::OwningPointerRecord));
        pt::ConstructOwningPointer(place, 0);
        return place;
      }
      case ValueForm::kHolderList: return List(&rc::ConstructHolderList);
      case ValueForm::kIdStringList: return List(&rc::ConstructIdStringList);
      case ValueForm::kBool: return Zeroed(1);
      // A result place takes its three words; a u32 one.
      case ValueForm::kU32: return Zeroed(sizeof(fnd::FrameworkResult));
      default: return Zeroed(4);
    }
  }
  uint32_t Zeroed(uint32_t size) {
    const uint32_t place = blocks_.Block(size);
    for (uint32_t i = 0; i < size; ++i) At<uint8_t>(place + i) = 0;
    return place;
  }
  uint32_t List(bool (*construct)(uint32_t)) {
    const uint32_t place = blocks_.Block(sizeof(str::LinkedList));
    FuzzCheck(construct(place), "a list is made");
    return place;
  }
  static void Destroy(ValueForm form, uint32_t place) {
    switch (form) {
      case ValueForm::kString: str::StringDestroy(place); break;
      case ValueForm::kMethod7Record: ch::DestroyMethod7Record(place); break;
      case ValueForm::kObject: pt::DestroyOwningPointer(place); break;
      case ValueForm::kHolderList: rc::DestroyHolderList(place); break;
      case ValueForm::kIdStringList: rc::DestroyIdStringList(place); break;
      default: break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<Service30RepliesWorld>(data, size);
}
