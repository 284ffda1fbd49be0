// An endpoint address text's parse, ratio in one run: a text of eight parameters (host, port and
// six more) parsed into the guest record (maps of framework strings in guest memory) against the
// same grammar (connection_manager/endpoint_address/address_grammar.h) applied to host maps of host strings.
// - EndpointAddressParseVsHost: 64 parses per pass on each side.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "guest_pair_bench.h"
#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/network/address_texts.h"

namespace {

namespace cm = tavo::online::connection_manager;

constexpr uint32_t kParsesPerPass = 64;
constexpr char kText[] = "udps://address=10.0.0.5;port=3074;alpha=1;beta=22;gamma=333;delta=4444;"
                         "epsilon=55555;zeta=666666";
// The record and the text sit at fixed guest addresses 0x100 bytes apart, so the record must fit
// in 256 bytes or it would run into the text.
constexpr uint32_t kRecord = 0x82600000;
constexpr uint32_t kTextAddress = 0x82600100;

// The host side's record: the same fields in host form.
struct HostAddress {
  // Zero means no known scheme; ParseHost stores 1 to 3 for a match.
  int32_t kind = 0;
  uint32_t ipv4 = 0;
  uint16_t port = 0;
  std::map<std::string, std::string, std::less<>> main, extra;
  bool valid = false;
};

void ParseHost(HostAddress& address, const std::string& text) {
  // Clearing the whole record keeps items of an earlier parse from surviving, and leaves valid
  // false on each early return below. It also empties the maps, so every parse builds its nodes
  // anew.
  address = HostAddress{};
  const size_t separator = text.find(tavo::online::core_runtime::kSchemeSeparator);
  if (separator == std::string::npos) return;
  const std::string_view scheme(text.data(), separator);
  // The kind is the matching name's index plus one, so a match at index 1 gives kind 2.
  for (int32_t k = 0; k < 3; ++k) {
    if (scheme == tavo::online::core_runtime::kSchemeNames[k]) address.kind = k + 1;
  }
  if (address.kind == 0) return;
  // The 3 is the separator's length. In kText the scheme "udps" ends at offset 4, so the rest
  // starts at offset 7 with "address=".
  const std::string_view rest = std::string_view(text).substr(separator + 3);
  address.valid = cm::ParseAddressRest(
      rest,
      [&](std::string_view key, std::string_view value) {
        if (key == tavo::online::shared_objects::kAddressKey) {
          // inet_pton needs a terminated string, which a string_view into the middle of the text
          // does not give, hence the copy.
          const std::string host(value);
          in_addr parsed{};
          if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1) return false;
          address.ipv4 = ntohl(parsed.s_addr);
          return true;
        }
        if (key == tavo::online::shared_objects::kPortKey) {
          const auto port = cm::PortItemValue(value);
          if (!port) return false;
          address.port = *port;
          return true;
        }
        // A repeated key keeps its last value. Address and port return earlier, so they never
        // enter this map.
        address.main.insert_or_assign(std::string(key), std::string(value));
        return true;
      },
      [&](std::string_view key, std::string_view value) {
        address.extra.insert_or_assign(std::string(key), std::string(value));
        return true;
      });
}

void EndpointAddressParseVsHost(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  // sizeof counts the terminating zero as well as the characters.
  vdk::guest::WriteString(kTextAddress, kText, sizeof(kText));
  cm::ConstructEndpointAddressFromText(kRecord, kTextAddress);
  // Parsing once before the timing lets a text that is not valid skip the benchmark instead of
  // timing failed parses.
  cm::EnsureAddressParsed(kRecord);
  if (!cm::IsAddressValid(kRecord)) {
    state.SkipWithError("the text does not parse");
    return;
  }
  // The host string is built once out here, so its construction is not charged to the host parses.
  const std::string host_text = kText;
  HostAddress host;
  uint64_t host_sum = 0;
  uint64_t guest_sum = 0;
  tavo::bench::TimePair(
      state, kParsesPerPass,
      [&] {
        for (uint32_t n = 0; n < kParsesPerPass; ++n) {
          ParseHost(host, host_text);
          host_sum += host.port + host.main.size();
        }
      },
      [&] {
        for (uint32_t n = 0; n < kParsesPerPass; ++n) {
          cm::ParseEndpointAddress(kRecord);
          // kText has six parameters besides address and port; the constant 6 takes the place of
          // the host side's main.size() without reading the guest maps.
          guest_sum += cm::GetAddressPort(kRecord) + (cm::IsAddressValid(kRecord) ? 6 : 0);
        }
      },
      "host_parse_ns", "guest_parse_ns");
  // Handing both sums to the benchmark library keeps the compiler from dropping the parses as
  // unused work.
  benchmark::DoNotOptimize(host_sum);
  benchmark::DoNotOptimize(guest_sum);
  // The record is destroyed while the framework state it was built under is still in place; the
  // reset comes after.
  cm::DestroyEndpointAddress(kRecord);
  tavo::online::foundation::ResetFrameworkState();
}
BENCHMARK(EndpointAddressParseVsHost)->Iterations(2000);

}  // namespace
