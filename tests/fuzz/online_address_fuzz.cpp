// The online framework's readers of address texts and address records that come from peers and
// servers: the scheme of an address text (extraction and kind), host names to IPv4 addresses
// (special names, dotted text, else the network layer's name lookup, answered here by a resolver
// double so nothing leaves the process), the text forms of socket addresses, and the network
// address record's fields and name, and an HTTP transfer's URL and proxy texts (their host
// looked up and pinned). Every source and destination is a block of exactly its size
// in the checking heap, so a write past one is caught; each result is checked against what the
// text says, worked out here on the host.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "online/foundation/results/results_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/http/host_pinning.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/foundation/sockets/net_address_record.h"
#include "online/foundation/sockets/sockets_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;

// What the resolver double answers for every name it is asked: a loopback address the policy
// lets through.
constexpr uint32_t kLookupAnswer = 0x7F000002;

class RecordingResolver final : public vdk::net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    std::lock_guard lock(mutex_);
    names_.push_back(name);
    return std::vector<uint32_t>{kLookupAnswer};
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(names_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
};

bool IsSchemeCharacter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The result code and scheme the text gives, worked out from its characters.
struct ExpectedScheme {
  uint32_t code;
  std::string scheme;
};
ExpectedScheme SchemeOf(const std::string& text, uint32_t capacity) {
  size_t n = 0;
  while (n < text.size() && IsSchemeCharacter(static_cast<uint8_t>(text[n])))
    ++n;
  if (n == 0 || text.compare(n, 3, "://") != 0) return {0x80050003, {}};
  if (capacity < n + 1) return {fnd::kResultNoRoom, {}};
  return {fnd::kResultSuccess, text.substr(0, n)};
}

class OnlineAddressWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineAddressWorld() : resolver_(std::make_shared<RecordingResolver>()) {
    vdk::net::NetworkOptions options;  // loopback only
    vdk::net::SetNetworkOptions(options);
    vdk::net::SetHostResolver(resolver_);
    FuzzCheck(vdk::net::NetDll_XNetStartup(1, 0) == 0, "the network layer starts");
    transfer_ = core::NewCurlEasyHandle();
    FuzzCheck(transfer_ != 0, "an HTTP transfer's handle");
    // One run first makes what the framework and the layer make once (the fixed texts, the
    // lookup service, the counters), before a run counts the live blocks.
    static constexpr uint8_t kWarmUp[] = "\x10\x10\x7f\x00\x00\x01\x00\x01udp://name";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    // Bytes 0 and 1 pick capacities, 2 to 7 an address and a port, the rest is the text.
    const auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    const uint32_t capacity = byte(0) % 80;
    const uint32_t room = byte(1) % 24;
    const uint32_t ipv4 =
        uint32_t{byte(2)} << 24 | uint32_t{byte(3)} << 16 | uint32_t{byte(4)} << 8 | byte(5);
    const auto port = static_cast<uint16_t>(byte(6) << 8 | byte(7));
    const size_t start = std::min<size_t>(size, 8);
    const auto length = static_cast<uint32_t>(std::min<size_t>(size - start, 1024));
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data + start, length);
    const std::string host_text(reinterpret_cast<const char*>(data + start),
                                strnlen(reinterpret_cast<const char*>(data + start), length));

    Scheme(text, host_text, capacity);
    Resolve(text, host_text);
    PinHost(host_text, byte(1));
    SocketAddressTexts(ipv4, port, room);
    AddressRecord(data + start, length, text, host_text, ipv4, room);

    EndRun();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  std::string Text(uint32_t address, uint32_t limit) const {
    std::string out;
    while (out.size() < limit && vdk::mem::Load8(base(), address + out.size()) != 0)
      out.push_back(static_cast<char>(vdk::mem::Load8(base(), address + out.size())));
    return out;
  }

  void Scheme(uint32_t text, const std::string& host_text, uint32_t capacity) {
    const ExpectedScheme expected = SchemeOf(host_text, capacity);
    const uint32_t result = Block(sizeof(fnd::FrameworkResult));
    const uint32_t destination = Block(capacity);
    core::ParseAddressScheme(result, text, destination, capacity);
    const uint32_t code = vdk::mem::Load32(base(), result);
    FuzzCheck(code == expected.code, "the scheme's result follows the text");
    if (code == fnd::kResultSuccess)
      FuzzCheck(Text(destination, capacity) == expected.scheme, "the scheme is the text's");
    // The same text through an address object's text field.
    const uint32_t object = Block(4);
    vdk::mem::Store32(base(), object, text);
    core::ExtractAddressScheme(result, object, destination, capacity);
    FuzzCheck(vdk::mem::Load32(base(), result) == expected.code, "the field's scheme agrees");

    const ExpectedScheme whole = SchemeOf(host_text, core::kSchemeCapacity);
    uint32_t kind = 0;
    for (uint32_t k = 0; k < 3 && whole.code == fnd::kResultSuccess; ++k) {
      if (whole.scheme == core::kSchemeNames[k]) kind = k + 1;
    }
    FuzzCheck(core::GetAddressSchemeKind(text) == kind, "the scheme's kind");
  }

  void Resolve(uint32_t text, const std::string& host_text) {
    const uint32_t out = Block(4);
    const uint32_t stored = fnd::ResolveHostAddress(out, text);
    const uint32_t address = vdk::mem::Load32(base(), out);
    const std::vector<std::string> asked = resolver_->Take();
    in_addr dotted{};
    const bool numeric = !host_text.empty() && ::inet_aton(host_text.c_str(), &dotted) != 0 &&
                         ntohl(dotted.s_addr) != vdk::net::kInaddrNone;
    if (host_text == fnd::kBroadcastHostName) {
      FuzzCheck(stored == 1 && address == 0xFFFFFFFF, "the broadcast host");
    } else if (host_text == fnd::kLocalHostName) {
      FuzzCheck(stored == 1 && address == 0x7F000001, "the local host");
    } else if (host_text.size() > fnd::kMaxHostNameLength) {
      FuzzCheck(stored == 0 && address == 0xFFFFFFFF, "a long name is refused");
    } else if (numeric) {
      FuzzCheck(stored == 1 && address == ntohl(dotted.s_addr), "a dotted address");
    } else if (host_text.empty()) {
      FuzzCheck(stored == 0 && address == 0xFFFFFFFF, "no name");
    } else {
      FuzzCheck(stored == 1 && address == kLookupAnswer, "the lookup's answer");
    }
    if (!asked.empty()) {
      FuzzCheck(asked.size() == 1 && asked[0] == host_text, "the name asked is the text");
    }
  }

  // An HTTP transfer's URL or proxy text: its host is looked up through the layer (the resolver
  // double) and pinned, or nothing is pinned for a text the URL parser refuses.
  void PinHost(const std::string& host_text, uint8_t selector) {
    const auto which =
        (selector & 0x80) != 0 ? core::CurlPinnedName::kProxy : core::CurlPinnedName::kServer;
    const CURLcode code = fnd::PinHttpHost(transfer_, which, host_text);
    FuzzCheck(code == CURLE_OK || code == CURLE_COULDNT_RESOLVE_HOST ||
                  code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_URL_MALFORMAT ||
                  code == CURLE_OUT_OF_MEMORY || code == CURLE_BAD_FUNCTION_ARGUMENT,
              "a pinning result");
    for (const std::string& name : resolver_->Take())
      FuzzCheck(name.size() <= host_text.size(), "a name looked up is part of the text");
  }

  void SocketAddressTexts(uint32_t ipv4, uint16_t port, uint32_t room) {
    const uint32_t address = Block(sizeof(fnd::SockAddr));
    fnd::SockAddrInit(address);
    fnd::SockAddrSetAddress(address, ipv4);
    fnd::SockAddrSetPort(address, port);
    const uint32_t output = Block(room);
    const uint32_t formatted = fnd::SockAddrFormatAddress(address, output, room);
    FuzzCheck(formatted == (room >= 16 ? 1u : 0u), "the address text's room");
    if (formatted == 1) {
      in_addr back{};
      const std::string dotted = Text(output, room);
      FuzzCheck(dotted.size() < room && ::inet_aton(dotted.c_str(), &back) != 0 &&
                    ntohl(back.s_addr) == ipv4,
                "the dotted text reads back");
    }
    fnd::SockAddrFormatPort(address, output, room);
    const std::string decimal = std::to_string(port);
    FuzzCheck(Text(output, room) == decimal.substr(0, room), "the port's digits, cut to the room");
    FuzzCheck(fnd::FormatIpv4(ipv4, output, room) == (room >= 17 ? 1u : 0u), "the IPv4 room");
  }

  void AddressRecord(const uint8_t* bytes, uint32_t length, uint32_t text,
                     const std::string& host_text, uint32_t ipv4, uint32_t room) {
    const uint32_t record = Block(sizeof(fnd::NetAddressRecord));
    for (uint32_t i = 0; i < sizeof(fnd::NetAddressRecord); ++i)
      vdk::mem::Store8(base(), record + i, i < length ? bytes[i] : 0);
    vdk::mem::Store32(base(), record + offsetof(fnd::NetAddressRecord, name), ipv4 & 1 ? 0 : text);
    const uint32_t output = Block(room);
    const uint32_t wide = Block(room * 4);
    fnd::NetAddressRecordFormatA(record, output, room);
    fnd::NetAddressRecordFormatB(record, output, room);
    fnd::NetAddressRecordFormatC(record, wide, room * 4);
    fnd::NetAddressRecordFormatFlags(record, output, room);
    const uint32_t named = fnd::NetAddressRecordFormatName(record, output, room);
    FuzzCheck(named == ((ipv4 & 1) ? 0u : 1u), "a name is formatted when there is one");
    if (named == 1) {
      const std::string copied = Text(output, room);
      FuzzCheck(copied == host_text.substr(0, copied.size()) &&
                    copied.size() >= std::min<size_t>(host_text.size(), room == 0 ? 0 : room - 1),
                "the name is the text's, cut to the room");
    }
    fnd::NetAddressRecordFormatConsoleAddress(record, wide, room * 4);
  }

  std::shared_ptr<RecordingResolver> resolver_;
  uint32_t transfer_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineAddressWorld>(data, size);
}
