// The URL record's parsing of text from outside: every field stays within the text (no longer
// than it, made only of its bytes in order), a composed URL parses back to the same URL, the tail
// composition agrees with the fields, and every block the record makes is freed by its
// destructor. Inputs are blocks of exactly their size in the checking heap.
#include <algorithm>
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/shared_objects/urls/url_record.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

constexpr uint32_t kFieldOffsets[] = {0, 4, 8, 12, 20, 24, 28, 32};

class OnlineUrlParsingWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineUrlParsingWorld() { tavo::fuzz::MakeFrameworkTextsOnce(blocks_); }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    const auto length = static_cast<uint32_t>(std::min<size_t>(size, 4096));
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data, length);
    const std::string input = vdk::guest::ReadString(text, length);

    const uint32_t record = blocks_.Block(36);
    so::UrlRecordInit(record, text);
    for (const uint32_t offset : kFieldOffsets) {
      const std::string field = Text(record + offset);
      FuzzCheck(field.size() <= input.size() || (offset == 0 && field == so::kUrlDefaultScheme),
                "a field is no longer than the text");
      FuzzCheck(offset == 0 || field.empty() || input.find(field) != std::string::npos,
                "a field is taken from the text");
    }

    // The tail: the path and its trailing parts with their leads.
    const uint32_t tail = blocks_.Block(4);
    so::UrlRecordComposeTail(tail, record);
    std::string expected = Text(record + 20);
    if (!Text(record + 24).empty()) expected += ";" + Text(record + 24);
    if (!Text(record + 28).empty()) expected += "?" + Text(record + 28);
    if (!Text(record + 32).empty()) expected += "#" + Text(record + 32);
    FuzzCheck(Text(tail) == expected, "the tail is the path and its parts");
    str::StringDestroy(tail);

    // Composed, parsed again and composed: the same URL.
    const uint32_t composed = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(composed) = 0;
    so::ComposeUrlText(composed, record);
    const std::string first = Text(composed);
    const uint32_t again = blocks_.Block(36);
    so::UrlRecordInit(again, vdk::guest::At<vdk::be_u32>(composed));
    const uint32_t recomposed = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(recomposed) = 0;
    so::ComposeUrlText(recomposed, again);
    // An empty host behind a user, or a host holding "@" behind an empty user, reads as user
    // information once composed (the syntax cannot tell them apart); every other URL parses back
    // to itself.
    const std::string host = Text(record + 12);
    const bool has_user = !Text(record + 4).empty();
    if (!(has_user && host.empty()) && (has_user || host.find('@') == std::string::npos)) {
      FuzzCheck(Text(recomposed) == first, "a composed URL parses back to itself");
      FuzzCheck(vdk::guest::At<vdk::be_u32>(again + 16) == vdk::guest::At<vdk::be_u32>(record + 16),
                "the port survives composition");
    }

    str::StringDestroy(composed);
    str::StringDestroy(recomposed);
    so::UrlRecordDestroy(again);
    so::UrlRecordDestroy(record);
    blocks_.End();
  }

 private:
  static std::string Text(uint32_t string) {
    const uint32_t chars = vdk::guest::At<vdk::be_u32>(string);
    return chars == 0 ? std::string() : vdk::guest::ReadString(chars, 0x20000);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineUrlParsingWorld>(data, size);
}
