// One save body, ratio in one run: the save body of 100 saved script variables (about 4 KB:
// arrays of bytes, 16-bit and 32-bit words and floats, vectors and texts) written from the
// variable list in guest memory and read back (the whole body checked, the saved variables
// replaced from it in their pool), against the same format written from and read into host
// structs (a vector of variables with their bytes and texts; a read variable replaces one of the
// same name, letter case aside, as a declaration does). Both sides search for that variable only
// where the same filter of the listed names' hashes (4,096 bits, two a name) says it may be.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "guest_pair_bench.h"
#include "script/errors/errors_api.h"

namespace save_body_bench {
namespace {

namespace menus = tavo::frontend::menus;
using tavo::bench::Put;

constexpr uint32_t kScratch = 0x82CA0000;
constexpr uint32_t kValue = kScratch + 0x100;
constexpr uint32_t kText = kScratch + 0x200;
constexpr uint32_t kBody = kScratch + 0x1000;
constexpr uint32_t kVariables = 100;

// The host form: a variable's name, flags, count and its elements' bytes (texts one a string).
struct HostVariable {
  std::string name;
  uint8_t flags;
  uint8_t count;
  std::vector<uint8_t> bytes;       // types 1 to 5: the elements' bytes
  std::vector<std::string> texts;   // type 6
};

struct Shape {
  uint8_t type;
  uint8_t count;
};
constexpr Shape kShapes[] = {{3, 7}, {6, 1}, {5, 2}, {1, 29}, {2, 14}, {4, 7}};
const std::string kTextValue = "a text twenty-seven long...";

void BuildHost(const std::vector<HostVariable>& list, std::vector<uint8_t>& out,
               const std::vector<uint8_t>& records) {
  out.assign(records.begin(), records.end());
  for (const HostVariable& v : list) {
    if ((v.flags & 0x20) == 0) continue;
    out.push_back(static_cast<uint8_t>(v.name.size() + 1));
    out.insert(out.end(), v.name.begin(), v.name.end());
    out.push_back(0);
    out.push_back(v.flags);
    out.push_back(v.count);
    if ((v.flags & 0x0F) == 6) {
      for (const std::string& t : v.texts) {
        out.push_back(static_cast<uint8_t>(t.size() + 1));
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
      }
    } else {
      out.insert(out.end(), v.bytes.begin(), v.bytes.end());
    }
  }
  out.push_back(0);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The host form of the load's listed-name filter: FNV-1a of the lowered name, two bits of it.
class HostListedNames {
 public:
  void Build(const std::vector<HostVariable>& list) {
    bits_ = {};
    for (const HostVariable& v : list) Add(v.name);
  }
  bool MayBeListed(const std::string& name) const {
    const uint64_t hash = Hash(name);
    for (const uint64_t bit : {hash & 0xFFF, (hash >> 32) & 0xFFF})
      if ((bits_[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
    return true;
  }
  void Add(const std::string& name) {
    const uint64_t hash = Hash(name);
    for (const uint64_t bit : {hash & 0xFFF, (hash >> 32) & 0xFFF})
      bits_[bit / 64] |= uint64_t{1} << (bit % 64);
  }

 private:
  static uint64_t Hash(const std::string& name) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : name) {
      const uint8_t u = static_cast<uint8_t>(c);
      hash = (hash ^ (u >= 'A' && u <= 'Z' ? u + 32u : u)) * 0x100000001B3ull;
    }
    return hash;
  }
  std::array<uint64_t, 64> bits_{};
};

bool ParseHost(const std::vector<uint8_t>& body, std::vector<HostVariable>& list) {
  list.clear();
  HostListedNames listed;
  listed.Build(list);
  static constexpr uint8_t kSizes[] = {0, 1, 2, 4, 4, 12, 0};
  size_t at = 260;
  while (at < body.size()) {
    const uint8_t n = body[at++];
    if (n == 0) return true;
    if (at + n + 2 > body.size() || body[at + n - 1] != 0) return false;
    HostVariable v;
    v.name.assign(reinterpret_cast<const char*>(&body[at]), n - 1);
    at += n;
    v.flags = static_cast<uint8_t>((body[at++] & 0x0F) | 0x30);
    v.count = body[at++];
    const uint8_t type = v.flags & 0x0F;
    if (type == 0 || type > 6) return false;
    if (type == 6) {
      for (uint32_t i = 0; i < v.count; ++i) {
        if (at >= body.size()) return false;
        const uint8_t l = body[at++];
        if (l == 0 || at + l > body.size() || body[at + l - 1] != 0) return false;
        v.texts.emplace_back(reinterpret_cast<const char*>(&body[at]), l - 1);
        at += l;
      }
    } else {
      const size_t bytes = size_t{kSizes[type]} * v.count;
      if (at + bytes > body.size()) return false;
      v.bytes.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                     body.begin() + static_cast<std::ptrdiff_t>(at + bytes));
      at += bytes;
    }
    // As a declaration does: a variable of the same name (letter case aside) is replaced.
    if (listed.MayBeListed(v.name)) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (SameName(it->name, v.name)) {
          list.erase(it);
          break;
        }
      }
    }
    listed.Add(v.name);
    list.push_back(std::move(v));
  }
  return false;
}

void IgnoreRaisedError(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                       uint32_t) {}

void SaveBodyBuildAndParseVsHostStructs(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  namespace errors = tavo::script::errors;
  namespace memory = tavo::engine::memory;
  vdk::runtime::WriteFunctionTable(env.base(), errors::kRaiseError.kAddress,
                                   vdk::guest::HostFunction<&IgnoreRaisedError>());
  *memory::kHeapModule = errors::kInitErrorRecords();
  *memory::kEngineModule = errors::kInitErrorRecords();
  memory::kInitHeapManager(10);
  menus::kInitScriptVariables();

  std::vector<HostVariable> host;
  for (uint32_t i = 0; i < kVariables; ++i) {
    const Shape shape = kShapes[i % std::size(kShapes)];
    char name[8];
    std::snprintf(name, sizeof(name), "var%02u", i);
    vdk::guest::WriteString(kScratch, name, 16);
    menus::kDeclareScriptVariable(kScratch, shape.type, shape.count, 1, 1);
    HostVariable v{name, static_cast<uint8_t>(shape.type | 0x30), shape.count, {}, {}};
    for (uint32_t e = 0; e < shape.count; ++e) {
      if (shape.type == 6) {
        vdk::guest::WriteString(kText, kTextValue, 64);
        Put(kValue, kText);
        Put(kValue + 12, 9);
        v.texts.push_back(kTextValue);
      } else {
        static constexpr uint32_t kValueTypes[] = {0, 3, 5, 6, 8, 21};
        const uint32_t w = 0x01020304u * (e + 1);
        for (uint32_t k = 0; k < 3; ++k) Put(kValue + 4 * k, w + k);
        Put(kValue + 12, kValueTypes[shape.type]);
        const uint32_t size = shape.type == 5 ? 12 : shape.type <= 2 ? shape.type : 4;
        for (uint32_t k = 0; k < size; ++k) {
          const uint32_t word = w + k / 4;
          const uint32_t value = size < 4 ? w : word;
          const uint32_t shift = size < 4 ? 8 * (size - 1 - k) : 8 * (3 - k % 4);
          v.bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
      }
      menus::kSetScriptVariableElement(kScratch, e, kValue);
    }
    host.push_back(std::move(v));
  }
  const std::vector<uint8_t> records(260, 0x5A);
  std::vector<uint8_t> host_body;
  uint32_t guest_size = 0;
  bool host_ok = true;
  bool guest_ok = true;
  tavo::bench::TimePair(
      state, 1,
      [&] {
        BuildHost(host, host_body, records);
        host_ok = ParseHost(host_body, host) && host_ok;
      },
      [&] {
        guest_size = menus::BuildSaveBody(kBody);
        guest_ok = menus::CheckSaveBody(kBody, guest_size) && guest_ok;
        menus::DeleteSavedVariables();
        menus::TakeSavedVariables(kBody, guest_size);
      },
      "host_ns", "guest_ns");
  state.counters["body_bytes"] = guest_size;
  const bool same_size = guest_size == host_body.size() && guest_size > 3800 && guest_size <= 4096;
  const bool same_bytes =
      same_size && std::memcmp(vdk::guest::HostOf(kBody + 260), host_body.data() + 260,
                               guest_size - 260) == 0;
  menus::kReleaseScriptVariablePool();
  if (!host_ok || !guest_ok || !same_bytes) state.SkipWithError("the two bodies differ");
}
BENCHMARK(SaveBodyBuildAndParseVsHostStructs)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace save_body_bench
