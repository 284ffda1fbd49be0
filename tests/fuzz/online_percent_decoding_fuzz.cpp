// Percent-decoding and escaping of text from outside: the decoded text matches a model of the
// escape rules (two characters after a "%" make a byte, a non-digit counting 0; the text ends at a
// decoded zero), escaping writes only letters, digits and "%XX" and decodes back to the text, and
// both stay within their source. Inputs are blocks of exactly their size in the checking heap.
#include <algorithm>
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/shared_objects/urls/url_escaping.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string ModelDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%' && text.size() - i > 2) {
      const char byte = static_cast<char>(Digit(text[i + 1]) * 16 + Digit(text[i + 2]));
      if (byte == 0) break;
      out += byte;
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool Alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

class OnlinePercentDecodingWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlinePercentDecodingWorld() { tavo::fuzz::MakeFrameworkTextsOnce(blocks_); }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    const auto length = static_cast<uint32_t>(std::min<size_t>(size, 4096));
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data, length);
    const std::string input = vdk::guest::ReadString(text, length);
    const uint32_t source = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(source) = text;

    const uint32_t decoded = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(decoded) = 0;
    FuzzCheck(so::PercentDecode(decoded, source) == decoded, "the result is the output string");
    const std::string got = Text(decoded);
    FuzzCheck(got == ModelDecode(input), "decoding follows the escape rules");
    FuzzCheck(got.size() <= input.size(), "decoding never grows the text");

    const uint32_t escaped = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(escaped) = 0;
    so::UrlEscape(escaped, source);
    const std::string escaped_text = Text(escaped);
    size_t expected_length = 0;
    for (const char c : input)
      expected_length += Alphanumeric(c) ? 1 : 3;
    FuzzCheck(escaped_text.size() == expected_length, "one or three characters a byte");
    for (size_t i = 0; i < escaped_text.size(); ++i) {
      FuzzCheck(Alphanumeric(escaped_text[i]) || escaped_text[i] == '%',
                "only letters, digits and escapes");
    }
    const uint32_t round = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(round) = 0;
    so::PercentDecode(round, escaped);
    FuzzCheck(Text(round) == input, "an escaped text decodes back to itself");

    str::StringDestroy(decoded);
    str::StringDestroy(escaped);
    str::StringDestroy(round);
    blocks_.End();
  }

 private:
  static std::string Text(uint32_t string) {
    const uint32_t chars = vdk::guest::At<vdk::be_u32>(string);
    return chars == 0 ? std::string() : vdk::guest::ReadString(chars, 0x40000);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlinePercentDecodingWorld>(data, size);
}
