// The endpoint-link operation's address phase on target addresses from peers: the input is an
// endpoint address text (host names answered by a resolver double, so nothing leaves the
// process), copied into an operation as its target address; the address phase must read the
// same two parameters the address gives, add an entry only for a host, a port and the flag, and
// end the operation with 0x80050003 exactly when both parameters are 0. An operation that goes on
// has no endpoint, so its call phase cannot start a call and it must end with 0x8001000D. Every
// block the operation made goes back when it is destroyed.
#include <cstdint>
#include <cstring>
#include <memory>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_target.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace cm = tavo::online::connection_manager;
namespace rc = tavo::online::remote_calls;

constexpr uint32_t kLookupAnswer = 0x7F000003;
constexpr uint32_t kMostText = 4096;

class EndpointLinksWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  EndpointLinksWorld()
      : resolver_(std::make_shared<tavo::fuzz::AnsweringResolver>(kLookupAnswer)) {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    vdk::net::SetHostResolver(resolver_);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    static constexpr uint8_t kWarmUp[] =
        "udp://address=10.1.2.3;port=5000;linkfirst=7;linksecond=9;linkdirect=1";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    const auto length = static_cast<uint32_t>(size < kMostText ? size : kMostText);
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data, length);
    const uint32_t address = blocks_.Block(sizeof(tavo::online::shared_objects::EndpointAddressRecord));
    cm::ConstructEndpointAddressFromText(address, text);
    Link(address);
    cm::DestroyEndpointAddress(address);
    resolver_->Take();
    EndRun();
  }

 private:
  void Link(uint32_t address) {
    const uint32_t op = blocks_.Block(sizeof(rc::EndpointLinkOperationRecord));
    FuzzCheck(rc::ConstructEndpointLinkOperation(op, 0, address, 0, 0, 0, 0, -1), "a list head");
    const uint32_t target = op + offsetof(rc::EndpointLinkOperationRecord, target_address);
    const uint32_t first = cm::GetNamedAddressParameter(target, rc::kEndpointLinkFirstParameter);
    const uint32_t second = cm::GetNamedAddressParameter(target, rc::kEndpointLinkSecondParameter);
    const bool flag = cm::GetNamedAddressParameter(target, rc::kEndpointLinkFlagParameter) != 0;
    const bool port = cm::GetAddressPort(target) != 0;

    rc::ResolveEndpointLinkAddress(op);
    auto& record = vdk::guest::At<rc::EndpointLinkOperationRecord>(op);
    FuzzCheck(record.first_parameter == first, "the first parameter as the address gives it");
    FuzzCheck(record.second_parameter == second, "the second parameter as the address gives it");
    const uint32_t entries = tavo::online::client_proxies::AddressValueListCount(
        op + offsetof(rc::EndpointLinkOperationRecord, address_list));
    FuzzCheck(entries <= 1, "at most the target's entry");
    if (entries == 1) FuzzCheck(flag && port, "an entry only with the flag and a port");
    const bool none = first == 0 && second == 0;
    FuzzCheck((record.base.state == 5) == none, "finished exactly without parameters");
    if (none) {
      FuzzCheck(record.result.code == rc::kEndpointLinkNoParameters, "0x80050003");
    } else {
      record.base.state = 4;
      rc::RunEndpointLinkOperation(op);
      FuzzCheck(record.base.state == 5, "no endpoint: the call phase ends the operation");
      FuzzCheck(record.result.code == rc::kEndpointLinkCallNotStarted, "0x8001000D");
    }
    rc::DestroyEndpointLinkOperation(op);
  }

  std::shared_ptr<tavo::fuzz::AnsweringResolver> resolver_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EndpointLinksWorld>(data, size);
}
