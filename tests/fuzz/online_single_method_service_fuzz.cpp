// The first single-method service's dispatcher on hostile bytes: the input is a request body
// (the method word, then the record) given to a serving endpoint whose method-1 operation (slot
// 24) counts its calls and checks the record it is handed. A dispatch either served method 1
// (the flag set; the operation called once with the reply exactly 01 80 00 00, or, for a record
// that does not read whole, not called and nothing written) or served nothing (the flag clear,
// nothing written, the operation not called); no read takes the position past the bytes held;
// every block the run made is given back.
#include <algorithm>
#include <array>
#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "fuzz_target.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/call_handlers/services/single_method_services.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/foundation/text/c_string.h"
#include "online_endpoint_serving.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kLargestWire = 4096;

// The service's operations: the test entries of the facades' run.
using U = uint32_t;
inline constexpr vdk::guest::Entry<ch::kServiceFacadeMethods.Address(ch::kFirstServiceFacadeTestEntry),
                                   void(U, U)>
    kUnused;
inline constexpr vdk::guest::Entry<
    ch::kServiceFacadeMethods.Address(ch::kFirstServiceFacadeTestEntry + 1), void(U, U, U, U)>
    kTakeRecord;

uint32_t calls = 0;
void Unused(U, U) { FuzzCheck(false, "the operation before method 1's is never called"); }
void TakeRecord(U, U first, U second, U record) {
  ++calls;
  FuzzCheck(first == 0 && second == 0, "the caller values are the endpoint's tags");
  // The text a record holds is a whole string of its own.
  const uint32_t chars = At<vdk::be_u32>(record + 20);
  FuzzCheck(chars != 0, "the record's text is there");
  fnd::StringLength(record + 20);
}
VDK_GUEST_FUNCTION(kUnused, Unused);
VDK_GUEST_FUNCTION(kTakeRecord, TakeRecord);

constexpr auto kSlots = cp::ServingEndpointSlots<2>(
    cp::kDeleteProtocolClientEntry.kAddress, ch::kDispatchSingleMethodCallEntry.kAddress,
    {kUnused.kAddress, kTakeRecord.kAddress});
constinit const fnd::FrameworkClass kServer{"FuzzSingleMethodServer", kSlots};

class SingleMethodServiceWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  SingleMethodServiceWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    WarmUp([this] {
      const uint8_t warm_up[] = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                                 4, 0, 0, 0, 2, 0, 'a', 0, 5, 0, 0, 0};
      Run(warm_up, sizeof(warm_up));
      Run(warm_up, 10);
    });
  }

  // Each input twice: the first run, not counted, makes what the framework makes once for such a
  // message; the second must end with the blocks it began with.
  void Run(const uint8_t* data, size_t size) {
    WarmThenRun([&] { RunOnce(data, size); });
  }

 private:
  void RunOnce(const uint8_t* data, size_t size) {
    RunScript(data, size, 0, [this](const uint8_t* d, size_t n) { Serve(d, n); });
  }

  void Serve(const uint8_t* wire, size_t size) {
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(size, kLargestWire));
    const tavo::online::connections::MasterLockScope scope(0);
    calls = 0;
    tavo::fuzz::ServeOnEndpoint(blocks_, kServer.Table(), wire, capacity,
                                [](const tavo::fuzz::ServedRequest& served) {
      if (served.answered) {
        FuzzCheck(served.method == 1, "only method 1 is served");
        FuzzCheck(calls <= 1, "the operation runs at most once");
        if (calls == 1) {
          FuzzCheck(served.written == 4 && At<vdk::be_u32>(served.data) == 0x01800000u,
                    "a served call answers 01 80 00 00");
        } else {
          FuzzCheck(served.written == 0,
                    "a record that does not read whole is answered with no body");
        }
      } else {
        FuzzCheck(served.method != 1, "method 1 is served");
        FuzzCheck(calls == 0 && served.written == 0, "an unserved method calls and writes nothing");
      }
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SingleMethodServiceWorld>(data, size);
}
