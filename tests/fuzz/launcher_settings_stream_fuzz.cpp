// The Settings app's reader of the settings model stream, on any output of the settings script,
// as from a run that ended with 0 and from one that failed. A refused stream leaves the model,
// the UI text map and the UI language as they were, and its error text quotes at most the bounded
// end of the output; an accepted one rebuilds all three, the language the model's; success leaves
// the error text as it was and holds the completeness rules. The UTF-8 decoding gives well-formed
// UTF-16 of at most one unit per byte.
#include <cstdint>
#include <string>

#include "fuzz_target.h"
#include "settings_stream.h"
#include "text_ops.h"

namespace {

namespace launcher = tavo::launcher;
using tavo::fuzz::FuzzCheck;

// A text no field can hold: the stream's lines are cut at every line feed.
const std::wstring kBefore = L"before\n";
constexpr wchar_t kRefusal[] = L"the installation could not be read (exit code ";

void CheckUtf16(const std::string& bytes, const std::wstring& text) {
  FuzzCheck(text.size() <= bytes.size(), "at most one unit per byte");
  for (size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<uint32_t>(text[i]);
    FuzzCheck(unit <= 0xFFFF, "UTF-16 code units");
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    const bool after_high = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    FuzzCheck(!low || after_high, "a low surrogate follows a high one");
    FuzzCheck(!high || (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF),
              "a high surrogate is followed by a low one");
    if (high) ++i;
  }
}

void Read(const std::string& output, uint32_t exit_code) {
  launcher::SettingsModel model;
  model.home = kBefore;
  launcher::UiTextMap text_map = {{kBefore, kBefore}};
  std::wstring language = kBefore;
  std::wstring error = kBefore;
  const bool read =
      launcher::ReadSettingsStream(output, exit_code, model, text_map, language, error);
  FuzzCheck(!read || exit_code == 0, "the stream of a failed run is refused");
  if (read) {
    FuzzCheck(error == kBefore, "success leaves the error text");
    FuzzCheck(!model.languageKey.empty() && !text_map.empty(), "a language and its texts");
    FuzzCheck(model.presets.size() == 3 && !model.settings.empty(), "the presets and settings");
    FuzzCheck(model.padBindings.size() == model.padButtons.size(), "a binding per button");
  } else {
    FuzzCheck(!error.empty() && error != kBefore, "a refusal says why");
  }
  if (error.starts_with(kRefusal)) {
    FuzzCheck(model.home == kBefore && language == kBefore, "a refused stream keeps the model");
    FuzzCheck(text_map.size() == 1 && text_map.begin()->first == kBefore,
              "a refused stream keeps the text map");
    FuzzCheck(error.size() <= std::size(kRefusal) + 16 + 3 + launcher::kStreamErrorTailChars,
              "the error quotes a bounded tail");
  } else {
    FuzzCheck(model.home != kBefore && !text_map.contains(kBefore), "an accepted stream rebuilds");
    FuzzCheck(language == model.language, "the UI language is the model's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string output(reinterpret_cast<const char*>(data), size);
  CheckUtf16(output, launcher::DecodeUtf8(output));
  Read(output, 0);
  Read(output, 1);
  return 0;
}
