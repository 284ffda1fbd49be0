// The bank listing's line parser on random text: the input is cut into lines at bytes 10 and 13
// and every line is treated as a listing line. The id set must hold exactly the ids of the lines
// long enough for both id fields (a plain model reads them), in its order (second word, then
// first); every definition handed to the named values must have a name that fits the 256-byte
// buffer with its terminator and a value other than -1. Emptying the set after each input frees
// every sound block of the run. Sound blocks come from the checking heap.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/objects/objects_sound_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_target.h"
#include "sound/data/bank_list_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace data = tavo::sound::data;
namespace framework = tavo::sound::framework;

constexpr uint32_t kTreeNil = 0x8283757C;  // the shared nil node (colour word +12: black)

// The model of one id field: eight characters, hex digits by value, anything else 0.
uint32_t ModelField(std::string_view line, size_t at) {
  uint32_t value = 0;
  for (size_t k = at; k < at + 8; ++k) {
    const char c = line[k];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    value = value * 16 + digit;
  }
  return value;
}

int g_definitions = 0;

void CheckDefinition(uint32_t name, uint32_t value) {
  const std::string text = vdk::guest::ReadString(name, 300);
  FuzzCheck(text.size() < 256, "a defined name fits its buffer");
  FuzzCheck(value != 0xFFFFFFFFu, "-1 is never defined");
  ++g_definitions;
}

class BankListingWorld {
 public:
  BankListingWorld() {
    tavo::fuzz::InstallFuzzSoundAllocator(world_.base());
    vdk::runtime::WriteFunctionTable(world_.base(),
                                     tavo::engine::objects::kRegisterSubtitleEntry.kAddress,
                                     vdk::guest::HostFunction<&CheckDefinition>());
    vdk::guest::At<vdk::be_u32>(kTreeNil + 12) = 1;
    set_ = data::GetSoundListIdSet();
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(input), size);
    // (second word, first word): the set's order.
    std::set<std::pair<uint32_t, uint32_t>> model;
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); ++k) {
      if (k < text.size() && text[k] != '\n' && text[k] != '\r') continue;
      const std::string_view line = text.substr(start, k - start);
      start = k + 1;
      if (line.empty()) continue;
      data::ParseSoundListLine(line);
      if (line.size() >= 29) model.emplace(ModelField(line, 21), ModelField(line, 9));
    }
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());

    FuzzCheck(set_->count == model.size(), "the set holds each id of a long enough line once");
    const uint32_t head = set_->head;
    uint32_t node = framework::SoundTreeBegin(set_);
    for (const auto& [low, high] : model) {
      FuzzCheck(node != head, "the set is as long as the model");
      FuzzCheck(vdk::guest::At<vdk::be_u32>(node + 16) == high &&
                    vdk::guest::At<vdk::be_u32>(node + 20) == low,
                "the set's ids come in their order");
      node = framework::SoundTreeNext(node);
    }
    framework::SoundTreeClear(set_, data::kSoundListIdSetOrder);
    kept_blocks_.CheckRunFreed();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::HeapChecks checks_;
  vdk::GuestPtr<framework::SoundTree> set_{0};
  tavo::fuzz::KeptSoundBlocks kept_blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BankListingWorld world;
  world.Run(data, size);
  return 0;
}
