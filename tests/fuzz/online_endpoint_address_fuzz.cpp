// The endpoint address's parser and every parameter accessor on texts from peers: the text is
// parsed into a record (host names answered by a resolver double, so nothing leaves the process;
// under the master lock for inputs that ask for it), the fields checked against a model of the
// grammar worked out here on the host, the text built again and parsed to the same fields, then
// each parameter read, decoded into outputs of exactly their size, moved, removed and copied.
// Records, texts and outputs are blocks of exactly their size in the checking heap, and every
// block the address made is given back when it is destroyed.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cm = tavo::online::connection_manager;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;

constexpr uint32_t kLookupAnswer = 0x7F000003;
constexpr uint32_t kRecordSize = sizeof(so::EndpointAddressRecord);

using Map = std::map<std::string, std::string>;

// What the grammar says of a text.
struct Model {
  bool valid = false;
  int32_t kind = 0;
  uint32_t ipv4 = 0;
  uint16_t port = 0;
  Map main, extra;
};

bool SchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

int32_t StrtolLong32(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::optional<uint32_t> HostOf(const std::string& host, bool locked) {
  if (host == tavo::online::foundation::kBroadcastHostName) return 0xFFFFFFFF;
  if (host == tavo::online::foundation::kLocalHostName) return 0x7F000001;
  if (host.size() > tavo::online::foundation::kMaxHostNameLength) return std::nullopt;
  in_addr dotted{};
  if (::inet_aton(host.c_str(), &dotted) != 0 && ntohl(dotted.s_addr) != 0xFFFFFFFF)
    return ntohl(dotted.s_addr);
  if (locked) return std::nullopt;
  return kLookupAnswer;
}

// One part's items split at every ';': false at an empty item that is not the last, a malformed
// item or a host that does not resolve.
bool ModelPart(const std::string& part, bool main, bool locked, Model& model) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t mark = part.find(';', start);
    items.push_back(part.substr(start, mark == std::string::npos ? std::string::npos
                                                                 : mark - start));
    if (mark == std::string::npos) break;
    start = mark + 1;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.empty()) return i + 1 == items.size();
    const size_t equals = item.find('=');
    if (equals == 0 || equals == std::string::npos || equals + 1 == item.size() ||
        item.find('=', equals + 1) != std::string::npos)
      return false;
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    if (!main) {
      model.extra[key] = value;
    } else if (key == so::kAddressKey) {
      // A host that does not resolve leaves the no-address value in the socket address.
      const auto host = HostOf(value, locked);
      model.ipv4 = host.value_or(0xFFFFFFFF);
      if (!host) return false;
    } else if (key == so::kPortKey) {
      const int32_t port = StrtolLong32(value);
      if (port < 0 || port > 0xFFFF) return false;
      model.port = static_cast<uint16_t>(port);
    } else {
      model.main[key] = value;
    }
  }
  return true;
}

Model ModelOf(const std::string& text, bool locked) {
  Model model;
  const size_t separator = text.find(tavo::online::core_runtime::kSchemeSeparator);
  if (separator == std::string::npos || separator == 0 || separator >= 64) return model;
  const std::string scheme = text.substr(0, separator);
  if (!std::all_of(scheme.begin(), scheme.end(), SchemeCharacter)) return model;
  for (int32_t k = 0; k < 3; ++k) {
    if (scheme == tavo::online::core_runtime::kSchemeNames[k]) model.kind = k + 1;
  }
  if (model.kind == 0) return model;
  const std::string rest = text.substr(separator + 3);
  const size_t mark = rest.find('#');
  if (mark != std::string::npos && rest.find('#', mark + 1) != std::string::npos) return model;
  if (!ModelPart(rest.substr(0, mark), true, locked, model)) return model;
  model.valid = mark == std::string::npos || ModelPart(rest.substr(mark + 1), false, locked, model);
  return model;
}

class EndpointAddressWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  EndpointAddressWorld()
      : resolver_(std::make_shared<tavo::fuzz::AnsweringResolver>(kLookupAnswer)) {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    vdk::net::SetHostResolver(resolver_);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    static constexpr uint8_t kWarmUp[] = "\x07udp://address=name;port=1;a=1#b=2";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    // Byte 0 picks the master lock (bit 0) and the decoding outputs' sizes; the rest is the text.
    const uint8_t selector = size > 0 ? data[0] : 0;
    const size_t start = std::min<size_t>(size, 1);
    const auto length = static_cast<uint32_t>(std::min<size_t>(size - start, 4096));
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data + start, length);
    const std::string host_text(reinterpret_cast<const char*>(data + start),
                                strnlen(reinterpret_cast<const char*>(data + start), length));
    const bool locked = (selector & 1) != 0;
    {
      std::optional<tavo::online::connections::MasterLockScope> scope;
      if (locked) scope.emplace(0);
      Parse(text, host_text, locked);
    }
    Accessors(host_text, selector);
    resolver_->Take();
    EndRun();
  }

 private:
  static Map MapOf(uint32_t map, bool text_values) {
    Map out;
    st::ForEachInTree(map, [&](uint32_t node) {
      const auto& element = At<so::AddressParameterElement>(node + 16);
      out[vdk::guest::ReadString(element.key, 70000)] =
          text_values ? vdk::guest::ReadString(element.value, 70000)
                      : std::to_string(static_cast<uint32_t>(element.value));
    });
    return out;
  }
  static uint32_t Ipv4(uint32_t address) {
    return At<vdk::be_u32>(static_cast<uint32_t>(At<vdk::be_u32>(address)) + 4);
  }

  void Check(uint32_t address, const Model& model, const char* what) {
    FuzzCheck(cm::IsAddressValid(address) == model.valid, what);
    FuzzCheck(cm::GetAddressSchemeKind(address) == model.kind, "the scheme kind");
    FuzzCheck(Ipv4(address) == model.ipv4, "the host's address");
    FuzzCheck(cm::GetAddressPort(address) == model.port, "the port");
    FuzzCheck(MapOf(address + 28, true) == model.main, "the main parameters");
    FuzzCheck(MapOf(address + 48, true) == model.extra, "the extra parameters");
  }

  void Parse(uint32_t text, const std::string& host_text, bool locked) {
    const uint32_t address = blocks_.Block(kRecordSize);
    cm::ConstructEndpointAddressFromText(address, text);
    const Model model = ModelOf(host_text, locked);
    Check(address, model, "the text's validity");
    FuzzCheck(vdk::guest::ReadString(At<vdk::be_u32>(address + 68), 8192) == host_text,
              "the stored text is unchanged");
    // (The broadcast host's dotted text is no dotted address to the resolver: not compared.)
    if (model.valid && model.ipv4 != 0xFFFFFFFF) {
      // The text built from the fields parses to the same fields when it was not cut.
      cm::SetAddressPort(address, model.port);
      const std::string rebuilt = vdk::guest::ReadString(cm::GetAddressText(address), 2048);
      if (rebuilt.size() < so::kAddressTextCapacity - 1) {
        const uint32_t again = blocks_.Block(kRecordSize);
        cm::ConstructEndpointAddressFromText(again, cm::GetAddressText(address));
        Check(again, model, "the built text parses again");
        cm::DestroyEndpointAddress(again);
      }
    }
    cm::DestroyEndpointAddress(address);
  }

  void Accessors(const std::string& host_text, uint8_t selector) {
    const uint32_t address = blocks_.Block(kRecordSize);
    const uint32_t text = tavo::fuzz::PlantText(
        blocks_, reinterpret_cast<const uint8_t*>(host_text.data()),
        static_cast<uint32_t>(host_text.size()));
    cm::ConstructEndpointAddressFromText(address, text);
    const Model model = ModelOf(host_text, false);
    const uint32_t key = blocks_.Block(4);
    At<vdk::be_u32>(key) = tavo::fuzz::PlantText(blocks_, reinterpret_cast<const uint8_t*>("k"), 1);
    const uint32_t result = blocks_.Block(12);
    // Every main parameter as a byte block, into an output of a size the selector picks.
    const uint32_t size = (selector >> 1) % 40;
    const uint32_t out = blocks_.Block(size);
    for (const auto& [name, value] : model.main) {
      const uint32_t chars = tavo::fuzz::PlantText(
          blocks_, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint32_t>(name.size()));
      At<vdk::be_u32>(key) = chars;
      const bool fits = value.size() / 2 <= size;
      FuzzCheck(cm::GetAddressHexParameter(address, key, out, size) == fits,
                "a byte block decodes only when it fits");
      // The first number read moves the text into the value map.
      const uint32_t number = static_cast<uint32_t>(StrtolLong32(value));
      FuzzCheck(cm::GetAddressParameter(address, key, 0xDEAD) == number, "a text's number");
      FuzzCheck(cm::GetAddressParameter(address, key, 0xDEAD) == number, "the number kept");
      FuzzCheck(!cm::GetAddressHexParameter(address, key, out, size), "no text left");
    }
    FuzzCheck(cm::CountAddressParameters(address, 0) == (model.valid ? model.main.size() : 0),
              "the main count after the moves");
    cm::DecodeSecureAddress(address, blocks_.Block(cm::kSecureAddressSize));
    cm::DecodeKeyId(address, blocks_.Block(cm::kKeyIdSize));
    cm::DecodeKey(address, blocks_.Block(cm::kKeySize));
    cm::SetAddressStream(address, selector * 0x101u);
    FuzzCheck(cm::GetAddressStream(address) == selector, "the stream byte");
    cm::SetOrRemoveAddressParameter(address, 0);
    FuzzCheck(cm::GetAddressPeerId(address) == 0, "no peer id");
    cm::GetAddressStreamType(address);
    cm::GetAddressAuxiliary(address);
    cm::GetAddressRegistration(address);
    cm::GetAddressFlags(address);
    cm::GetAddressPortParameter(address);
    const uint32_t secure = blocks_.Block(cm::kSecureAddressSize);
    std::memset(vdk::guest::HostOf(secure), selector, cm::kSecureAddressSize);
    cm::SetAddressSecureKeys(address, secure, secure, secure);
    const uint32_t decoded = blocks_.Block(cm::kSecureAddressSize);
    FuzzCheck(cm::DecodeSecureAddress(address, decoded) &&
                  std::memcmp(vdk::guest::HostOf(decoded), vdk::guest::HostOf(secure),
                              cm::kSecureAddressSize) == 0,
              "the secure address decodes back");
    // Extra parameters removed one by one; a copy carries the fields.
    for (const auto& [name, value] : model.extra) {
      const uint32_t chars = tavo::fuzz::PlantText(
          blocks_, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint32_t>(name.size()));
      At<vdk::be_u32>(key) = chars;
      FuzzCheck(cm::RemoveAddressParameter(address, key, 1), "an extra parameter goes");
    }
    FuzzCheck(cm::CountAddressParameters(address, 1) == 0, "no extra parameter left");
    const uint32_t copy = blocks_.Block(kRecordSize);
    cm::ConstructEndpointAddressCopy(copy, address);
    FuzzCheck(cm::AddressesEqual(copy, address), "a copy is equal");
    const uint32_t host = blocks_.Block(4);
    cm::GetAddressHostText(host, copy);
    st::StringDestroy(host);
    cm::SetAddressHexParameter(result, copy, key, secure, cm::kSecureAddressSize);
    cm::DestroyEndpointAddress(copy);
    cm::DestroyEndpointAddress(address);
  }

  std::shared_ptr<tavo::fuzz::AnsweringResolver> resolver_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EndpointAddressWorld>(data, size);
}
