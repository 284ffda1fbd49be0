// The search roots and the settings block accessors.
#include "script/parser/files/search_roots.h"

#include <string>

#include <vdk/ppc/fpu.h>

namespace tavo::script::parser {

namespace {

// A root gets the text when it fits (127 characters and the zero), else it is left empty: a cut
// directory would send the locator to another one.
void SetRoot(uint32_t root, uint32_t text) {
  const std::string value =
      text == 0 ? std::string() : vdk::guest::ReadString(text, kSearchRootSize);
  vdk::guest::WriteString(root, value.size() < kSearchRootSize ? value : std::string(),
                          kSearchRootSize);
}

}  // namespace

void SetSearchRoots(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SetSearchRoots">();
  SetRoot(kSearchRootA, a);
  SetRoot(kSearchRootB, b);
}

uint32_t GetSearchRootA() {
  vdk::guest::Enter<"GetSearchRootA">();
  return kSearchRootA;
}

uint32_t GetSearchRootB() {
  vdk::guest::Enter<"GetSearchRootB">();
  return kSearchRootB;
}

uint32_t HasSearchRootA() {
  vdk::guest::Enter<"HasSearchRootA">();
  return *vdk::guest::HostOf(kSearchRootA) != 0 ? 1 : 0;
}

uint32_t HasSearchRootB() {
  vdk::guest::Enter<"HasSearchRootB">();
  return *vdk::guest::HostOf(kSearchRootB) != 0 ? 1 : 0;
}

int32_t GetIntSetting(vdk::GuestPtr<SettingsBlock> block, int32_t i) {
  vdk::guest::Enter<"GetIntSetting">();
  if (i < 0 || i >= 4) return 0;
  return block->int_settings[i];
}

int32_t GetFloatSettingAsInt(vdk::GuestPtr<SettingsBlock> block, int32_t i) {
  vdk::guest::Enter<"GetFloatSettingAsInt">();
  if (i < 0 || i >= 3) return 0;
  const int64_t value = vdk::ppc::ConvertToInt64TowardZero(block->float_settings[i]);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace tavo::script::parser
