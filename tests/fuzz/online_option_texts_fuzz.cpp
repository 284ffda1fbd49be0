// Option texts from requests: a text parsed into an option set, checked against the words the
// framework's splitter makes of the same line (the option set's rule: a word names an option and
// the words after it, up to the next word starting with '-', are its values; the first word is
// skipped), then parsed again (the set cleared first; once with every second word outside guest
// memory), a record appended from the set's own
// vector, and the set destroyed. The set, its text and its word array are blocks of exactly their
// size in the checking heap, and every block the set made is given back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/connection_manager/texts/option_set.h"
#include "online/connection_manager/texts/option_set_records.h"
#include "online/strings/text/argument_splitting.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cm = tavo::online::connection_manager;
namespace st = tavo::online::strings;

using Options = std::vector<std::pair<std::string, std::vector<std::string>>>;

// An address at which the fuzz world commits nothing.
constexpr uint32_t kOutsideGuestMemory = 0x10000000;

std::string Read(uint32_t chars) {
  return chars == 0 ? std::string() : vdk::guest::ReadString(chars, 70000);
}

Options SetOf(uint32_t set) {
  Options out;
  const auto& options = At<cm::OptionSetRecord>(set).options;
  for (uint32_t record = options.first; record < options.last; record += 16) {
    const auto& option = At<cm::OptionRecord>(record);
    std::vector<std::string> values;
    for (uint32_t v = option.values.first; v < option.values.last; v += 4)
      values.push_back(Read(At<vdk::be_u32>(v)));
    out.emplace_back(Read(option.name), std::move(values));
  }
  return out;
}

// The rule on the words of the line.
Options Group(const std::vector<std::string>& words) {
  Options out;
  for (size_t i = 1; i < words.size();) {
    out.push_back({words[i], {}});
    size_t j = i + 1;
    for (; j < words.size() && (words[j].empty() || words[j][0] != '-'); ++j)
      out.back().second.push_back(words[j]);
    i = j;
  }
  return out;
}

class OptionTextsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OptionTextsWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    FuzzCheck(!vdk::guest::HoldsBytes(kOutsideGuestMemory, 1), "the outside address holds nothing");
    static constexpr uint8_t kWarmUp[] = "-a 1 -b";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    const auto length = static_cast<uint32_t>(std::min<size_t>(size, 4096));
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data, length);
    // An empty input may come with no data at all.
    const std::string host_text =
        length == 0 ? std::string()
                    : std::string(reinterpret_cast<const char*>(data),
                                  strnlen(reinterpret_cast<const char*>(data), length));
    // The splitter's words of the same line.
    const std::string line = "** " + host_text;
    const uint32_t line_text = tavo::fuzz::PlantText(
        blocks_, reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
    const uint32_t split = blocks_.Block(8);
    st::SplitCommandLine(line_text, split, split + 4);
    const uint32_t vector = At<vdk::be_u32>(split);
    const uint32_t count = At<vdk::be_u32>(split + 4);
    std::vector<std::string> words;
    for (uint32_t i = 0; i < count; ++i)
      words.push_back(Read(At<vdk::be_u32>(vector + 4 * i)));
    FuzzCheck(!words.empty() && words[0] == "**", "the first word is the two asterisks");

    const uint32_t set = blocks_.Block(sizeof(cm::OptionSetRecord));
    cm::ConstructOptionSet(set);
    const uint32_t word = blocks_.Block(4);
    At<vdk::be_u32>(word) = text;
    cm::ParseOptionText(set, word);
    const Options expected = Group(words);
    FuzzCheck(SetOf(set) == expected, "the options follow the words");
    // The word array itself gives the same set, after the set is cleared.
    const uint32_t array = blocks_.Block(std::max<uint32_t>(count, 1) * 4);
    for (uint32_t i = 0; i < count; ++i)
      At<vdk::be_u32>(array + 4 * i) = At<vdk::be_u32>(vector + 4 * i);
    cm::ParseOptionWords(set, array, count);
    FuzzCheck(SetOf(set) == expected, "the word array gives the same options");
    // Every second word outside guest memory: read as an empty word, never followed.
    std::vector<std::string> hostile_words = words;
    for (uint32_t i = 1; i < count; i += 2) {
      At<vdk::be_u32>(array + 4 * i) = kOutsideGuestMemory;
      hostile_words[i].clear();
    }
    cm::ParseOptionWords(set, array, count);
    FuzzCheck(SetOf(set) == Group(hostile_words), "words outside guest memory read as empty");
    for (uint32_t i = 0; i < count; ++i)
      At<vdk::be_u32>(array + 4 * i) = At<vdk::be_u32>(vector + 4 * i);
    cm::ParseOptionWords(set, array, count);
    st::FreeArgumentVector(vector);
    if (!expected.empty()) {
      cm::AppendOptionRecord(set + 4, At<cm::OptionSetRecord>(set).options.first);
      Options grown = expected;
      grown.push_back(expected.front());
      FuzzCheck(SetOf(set) == grown, "a record of the set appended whole");
    }
    cm::DestroyOptionSet(set);
    EndRun();
  }

 private:
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OptionTextsWorld>(data, size);
}
