// One save body, ratio in one run: the save body of 100 saved script variables (about 4 KB:
// arrays of bytes, 16-bit and 32-bit words and floats, vectors and texts) written from the
// variable list in guest memory, checked whole, the saved variables deleted and each record
// declared and filled again in the variables' pool; against the same algorithm on native host
// memory (save_body_host_list.h: the same list, blocks, filter, walks and format).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "guest_pair_bench.h"
#include "save_body_host_list.h"
#include "script/errors/errors_api.h"

namespace save_body_bench {
namespace {

namespace menus = tavo::frontend::menus;
using tavo::bench::Put;

// Gives a guest variable list and a host list the same 100 variables, then times one round trip on
// each side. A round builds the body, checks it, deletes the saved variables and takes them back
// from that body, so a run leaves the full set for the next one. The order matters, since the
// check and the take use the size that the build returned. After the timing, the sizes, bytes and
// variable counts of both sides must agree, or the benchmark reports an error.
constexpr uint32_t kScratch = 0x82CA0000;
constexpr uint32_t kValue = kScratch + 0x100;
constexpr uint32_t kText = kScratch + 0x200;
constexpr uint32_t kBody = kScratch + 0x1000;
constexpr uint32_t kVariables = 100;

struct Shape {
  uint8_t type;
  uint8_t count;
};
// Used in rotation by i % 6: 100 variables make 16 full rounds plus 4, so the first four shapes
// occur 17 times and the last two 16 times.
constexpr Shape kShapes[] = {{3, 7}, {6, 1}, {5, 2}, {1, 29}, {2, 14}, {4, 7}};
const std::string kTextValue = "a text twenty-seven long...";

// Element e of the host variable set as the guest's is: the word w's low bytes, or the vector
// (w, w + 1, w + 2), or the text.
bool SetHostElement(HostVariable& v, uint32_t e, uint32_t w) {
  const uint8_t type = HostType(v);
  if (HostScalarType(type)) {
    // A single scalar lives in the value itself, not in a block. The whole word is cleared first,
    // so a byte or half leaves no old bits beside it.
    if (v.count == 1) {
      v.value.word = 0;
      if (type == menus::kVariableByte) v.value.byte = static_cast<uint8_t>(w);
      else if (type == menus::kVariableHalf) v.value.half = static_cast<uint16_t>(w);
      else v.value.word = w;
    } else if (type == menus::kVariableByte) {
      static_cast<uint8_t*>(v.value.block)[e] = static_cast<uint8_t>(w);
    } else if (type == menus::kVariableHalf) {
      static_cast<uint16_t*>(v.value.block)[e] = static_cast<uint16_t>(w);
    } else {
      static_cast<uint32_t*>(v.value.block)[e] = w;
    }
    return true;
  }
  // Vector and text elements are separate allocations, and the variable holds their pointers. An
  // earlier pointer would be overwritten without being freed, so an element is to be set once.
  void* block = nullptr;
  if (type == menus::kVariableVector) {
    auto* vector = static_cast<uint32_t*>(std::calloc(1, menus::kVectorBytes));
    if (vector != nullptr)
      for (uint32_t k = 0; k < 3; ++k) vector[k] = w + k;
    block = vector;
  } else {
    block = HostCopyText(kTextValue.c_str());
  }
  if (block == nullptr) return false;
  if (v.count == 1)
    v.value.block = block;
  else
    static_cast<void**>(v.value.block)[e] = block;
  return true;
}

// Takes the place of the raise-error routine in the function table, so a raised error just returns
// to its caller.
void IgnoreRaisedError(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                       uint32_t) {}

void SaveBodyBuildAndParseVsHostList(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  namespace errors = tavo::script::errors;
  namespace memory = tavo::engine::memory;
  vdk::runtime::WriteFunctionTable(env.base(), errors::kRaiseError.kAddress,
                                   vdk::guest::HostFunction<&IgnoreRaisedError>());
  *memory::kHeapModule = errors::kInitErrorRecords();
  *memory::kEngineModule = errors::kInitErrorRecords();
  memory::kInitHeapManager(10);
  menus::kInitScriptVariables();

  HostList host;
  bool host_ok = true;
  for (uint32_t i = 0; i < kVariables; ++i) {
    const Shape shape = kShapes[i % std::size(kShapes)];
    char name[8];
    std::snprintf(name, sizeof(name), "var%02u", i);
    vdk::guest::WriteString(kScratch, name, 16);
    menus::kDeclareScriptVariable(kScratch, shape.type, shape.count, 1, 1);
    HostVariable* v = HostDeclare(host, name, shape.type, shape.count, true, true, nullptr);
    host_ok = v != nullptr && host_ok;
    for (uint32_t e = 0; e < shape.count; ++e) {
      // Multiples of 0x01020304 keep four different bytes without a carry up to the longest array:
      // e = 28 gives 0x1D3A5774. A wrong width or byte order therefore changes the body: e = 1
      // gives 0x02040608, stored as 0x08 in a byte and 0x0608 in a half.
      const uint32_t w = 0x01020304u * (e + 1);
      if (shape.type == menus::kVariableText) {
        vdk::guest::WriteString(kText, kTextValue, 64);
        Put(kValue, kText);
        Put(kValue + 12, 9);
      } else {
        // Turns variable types 1 to 5 into the type word that follows the three value words, so
        // type 3 becomes 6. Type 6 has no entry here; texts take the branch above.
        static constexpr uint32_t kValueTypes[] = {0, 3, 5, 6, 8, 21};
        for (uint32_t k = 0; k < 3; ++k) Put(kValue + 4 * k, w + k);
        Put(kValue + 12, kValueTypes[shape.type]);
      }
      menus::kSetScriptVariableElement(kScratch, e, kValue);
      // The call stands before host_ok so that it still runs after an earlier failure, while a
      // null v skips it.
      host_ok = v != nullptr && SetHostElement(*v, e, w) && host_ok;
    }
  }
  uint8_t records[kHostRecordsBytes];
  std::memset(records, 0x5A, sizeof(records));
  uint8_t host_body[menus::kSaveBodyCapacity];
  uint32_t host_size = 0;
  uint32_t guest_size = 0;
  bool guest_ok = true;
  tavo::bench::TimePair(
      state, 1,
      [&] {
        host_size = HostBuildBody(host, records, host_body);
        host_ok = HostCheckBody(host_body, host_size) && host_ok;
        HostDeleteSaved(host);
        host_ok = HostTakeBody(host, host_body, host_size) && host_ok;
      },
      [&] {
        guest_size = menus::BuildSaveBody(kBody);
        guest_ok = menus::CheckSaveBody(kBody, guest_size) && guest_ok;
        menus::DeleteSavedVariables();
        guest_ok = menus::TakeSavedVariables(kBody, guest_size) && guest_ok;
      },
      "host_ns", "guest_ns");
  state.counters["body_bytes"] = guest_size;
  const bool same_size = guest_size == host_size && guest_size > 3800 && guest_size <= 4096;
  // The size test comes first, so memcmp runs on accepted sizes only. It starts after the records,
  // because the host builder was handed a 0x5A fill for those.
  const bool same_bytes =
      same_size && std::memcmp(vdk::guest::HostOf(kBody + kHostRecordsBytes),
                               host_body + kHostRecordsBytes, guest_size - kHostRecordsBytes) == 0;
  const bool same_count = host.count == kVariables && uint32_t{menus::kScriptVariables->count} == kVariables;
  HostDeleteAll(host);
  menus::kReleaseScriptVariablePool();
  if (!host_ok || !guest_ok || !same_bytes || !same_count)
    state.SkipWithError("the two sides differ");
}
BENCHMARK(SaveBodyBuildAndParseVsHostList)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace save_body_bench
