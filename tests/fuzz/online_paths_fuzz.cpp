// The online framework's path texts, endpoint texts and login setters on text from outside: the
// path completion and its slash and dot forms, the refusal of paths that leave the framework's
// root (no drive is configured here, so every file call must be refused without a file being
// reached), the endpoint address's text setter (also from inside its own text) and the URL parts'
// login setters. Inputs are blocks of exactly their size in the checking heap; every block the
// code makes is freed by the end of the run.
#include <algorithm>
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/collections/file_paths.h"
#include "online/collections/socket_slots.h"
#include "online/collections/url_parts.h"
#include "online/strings/text/framework_string.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace col = tavo::online::collections;
namespace str = tavo::online::strings;

constexpr uint32_t kEndpointSize = 76;  // up to the text fields' end
constexpr uint32_t kTextWord = 68, kParsed = 72, kHasText = 73;

class OnlinePathsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // The framework's allocator object and its constant empty text are made once.
  OnlinePathsWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    const auto length = static_cast<uint32_t>(std::min<size_t>(size, 2048));
    const uint8_t selector = length > 0 ? data[0] : 0;
    const uint32_t text = tavo::fuzz::PlantText(blocks_, data, length);
    const std::string host_text = vdk::guest::ReadString(text, length);
    const uint32_t source = Block(4);
    vdk::guest::At<vdk::be_u32>(source) = text;

    Paths(source, host_text);
    Endpoint(text, static_cast<uint32_t>(host_text.size()), selector);
    Logins(source, selector);

    blocks_.End();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  std::string Result(uint32_t result) {
    const uint32_t chars = vdk::guest::At<vdk::be_u32>(result);
    return chars == 0 ? std::string() : vdk::guest::ReadString(chars, 0x20000);
  }

  void Paths(uint32_t source, const std::string& text) {
    const uint32_t result = Block(4);
    col::PathWithDefaultPrefix(result, source);
    const std::string completed = Result(result);
    FuzzCheck(completed == text || completed == std::string(col::kFrameworkFileRoot) + text,
              "a completed path is the text or the root and the text");
    str::StringDestroy(result);

    col::PathToForwardSlashes(result, source);
    const std::string slashes = Result(result);
    FuzzCheck(slashes.size() == text.size() && slashes.find('\\') == std::string::npos,
              "the slash form has the text's length and no backslash");
    str::StringDestroy(result);

    col::PathToDottedName(result, source);
    const std::string dotted = Result(result);
    FuzzCheck(dotted.size() <= text.size() && dotted.find_first_of("/\\") == std::string::npos,
              "the dot form is no longer and has no separator");
    str::StringDestroy(result);

    // No drive is served: every file call is refused.
    FuzzCheck(col::FileOpenExisting(source) == 0, "no file is opened");
    FuzzCheck(col::FileDelete(source) == 0, "no file is deleted");
  }

  void Endpoint(uint32_t text, uint32_t length, uint8_t selector) {
    const uint32_t address = Block(kEndpointSize);
    for (uint32_t i = 0; i < kEndpointSize; ++i)
      vdk::mem::Store8(base(), address + i, 0);
    col::SetOptionalString(address, text);
    const uint32_t first = vdk::guest::At<vdk::be_u32>(address + kTextWord);
    FuzzCheck(first != 0 && vdk::guest::ReadString(first, length + 1).size() == length,
              "the stored text is the given one");
    FuzzCheck(vdk::mem::Load8(base(), address + kHasText) == 1, "a text is stored");
    // Again from inside its own block.
    col::SetOptionalString(address, first + (length == 0 ? 0 : selector % (length + 1)));
    FuzzCheck(vdk::mem::Load8(base(), address + kParsed) == 0, "a new text is unparsed");
    col::SetOptionalString(address, 0);
    FuzzCheck(vdk::guest::At<vdk::be_u32>(address + kTextWord) == 0, "a null text frees it");
  }

  void Logins(uint32_t source, uint8_t selector) {
    const uint32_t parts = Block(36);
    for (uint32_t i = 0; i < 36; ++i)
      vdk::mem::Store8(base(), parts + i, 0);
    col::UrlSetUserInfo(parts, source, (selector & 1) != 0 ? source : parts + 4);
    col::UrlSetUserInfo(parts, parts + 4, parts + 8);  // the fields' own texts
    FuzzCheck(vdk::guest::At<vdk::be_u32>(parts + 8) != 0, "the password is never null");
    col::UrlSetScheme(parts, source);
    col::UrlPartsDestroy(parts);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlinePathsWorld>(data, size);
}
