// The game's command line, from the process's arguments to the game's option words: the input is
// cut at its zero bytes into up to 64 arguments after the program's path, the runtime library's
// flags are parsed from them (vdk::cvar::Init), the launch-line flag becomes the launch command
// line the title sees, and the console entry's work runs with the game's main routine
// (RunTitleStart, GameMain). GameMain stops at its display set-up, which answers failure here, so
// that what runs is the launch string's copy and option words, the start-up settings read, the
// main thread's handle, the module ids and the engine core's start (the last three doubles that do
// nothing). Checked: the positional arguments are the input's own in their order, none a flag
// before a "--"; every flag reads as a value of its type; the copy is the first 255 characters of
// the launch line; each option word as the four option texts give it; every guest block freed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/title_start.h>
#include <vdkruntime/cvar/command_line.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "engine/game/game_api.h"
#include "engine/game/boot/game_main_api.h"
#include "engine/game/boot/game_main_records.h"
#include "engine/game/loop/level_loop_api.h"
#include "engine/game/boot/module_init_api.h"
#include "engine/memory/memory_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;

constexpr size_t kMaxArguments = 64;
// The option texts as this world plants them (the image's own are not known here).
constexpr std::string_view kOptionTexts[4] = {"-vpool", "-build", "-nobg", "-fe"};
// What the image gives the words before GameMain reads the options.
constexpr uint32_t kInitialWords[4] = {0, 0, 5, 0};

void Nothing() {}
void NothingWithSlots(uint32_t) {}
uint8_t FirstModule() {
  return 0;
}
uint32_t NoDisplay() {
  return 0;
}
void ProfileStringRead(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

class CommandLineWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  CommandLineWorld() {
    uint8_t* const base = guest_.base();
    Bind<&ProfileStringRead>(base, game::kGetProfileString.kAddress);
    Bind<&FirstModule>(base, tavo::script::errors::kInitErrorRecords.kAddress);
    Bind<&NothingWithSlots>(base, tavo::engine::memory::kInitHeapManager.kAddress);
    Bind<&Nothing>(base, tavo::resource::shared::kInstallMaterialRefCallbacks.kAddress);
    Bind<&Nothing>(base, game::kInitEngineModules.kAddress);
    Bind<&NoDisplay>(base, game::kSetUpDisplay.kAddress);
    const uint32_t texts[4] = {game::kLaunchOptionTextA, game::kLaunchOptionTextB,
                               game::kLaunchOptionTextC, game::kLaunchOptionTextD};
    for (int i = 0; i < 4; ++i)
      vdk::guest::WriteString(texts[i], kOptionTexts[i], 12);
    vdk::cvar::Library();  // the library's flags registered before the first parse
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint64_t live_before = heap.Stats().live_blocks;

    // The arguments: the program's path, then the input cut at its zero bytes.
    std::vector<std::string> arguments{"tavo"};
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at <= input.size() && arguments.size() <= kMaxArguments;) {
      const size_t end = std::min(input.find('\0', at), input.size());
      arguments.emplace_back(input.substr(at, end - at));
      at = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    const std::vector<std::string> positional =
        vdk::cvar::Init(static_cast<int>(argv.size()), argv.data());
    CheckPositional(arguments, positional);
    for (const vdk::cvar::FlagInfo& flag : vdk::cvar::ListFlags()) {
      const vdk::cvar::SetFlagResult again =
          vdk::cvar::SetFlagFromSource(flag.name, flag.value, vdk::cvar::FlagSource::kCommandLine);
      FuzzCheck(again.status == vdk::cvar::SetFlagStatus::kUnchanged ||
                    again.status == vdk::cvar::SetFlagStatus::kKept,
                "a flag reads as a value of its type");
    }
    ForgetPendingNames();

    // The console entry's work with the game's main routine.
    const std::string launch = vdk::cvar::Library().launch_line.Get();
    vdk::kernel::SetLaunchCommandLine(launch);
    const vdk::GuestPtr<vdk::be_u32> words[4] = {game::kLaunchOptionWordA, game::kLaunchOptionWordB,
                                                 game::kLaunchOptionWordC,
                                                 game::kLaunchOptionWordD};
    for (int i = 0; i < 4; ++i)
      *words[i] = kInitialWords[i];
    vdk::crt::TitleStart start;
    start.main = game::kGameMain.kAddress;
    FuzzCheck(vdk::crt::RunTitleStart(start) == game::kDisplaySetUpFailed,
              "main ends at the display set-up");
    if (*game::kMainThreadHandle != 0) vdk::kernel::CloseHandle(*game::kMainThreadHandle);
    *game::kMainThreadHandle = 0;

    const std::string copy = vdk::guest::ReadString(game::kLaunchStringCopy.address(), 300);
    const std::string expected = launch.substr(0, game::kLaunchStringBytes - 1);
    FuzzCheck(copy == expected, "the copy is the launch line's first 255 characters");
    const auto has = [&](int option) { return expected.find(kOptionTexts[option]) != npos; };
    uint32_t model[4] = {kInitialWords[0], kInitialWords[1], kInitialWords[2], kInitialWords[3]};
    if (has(0)) {
      model[0] = 1;
    } else if (has(1)) {
      model[1] = 1;
      model[0] = 1;
    }
    if (has(2)) {
      model[2] = 0;
    } else if (has(3)) {
      model[3] = 1;
    }
    for (int i = 0; i < 4; ++i)
      FuzzCheck(*words[i] == model[i], "an option word as the option texts give it");
    FuzzCheck(heap.Stats().live_blocks == live_before, "every guest block of the run is freed");
    checks_.AfterRun(heap);
  }

 private:
  static constexpr size_t npos = std::string::npos;

  // The positionals are the arguments after the path in their order, each taken whole; one that
  // reads as a flag is one of the arguments after the first "--".
  static void CheckPositional(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& positional) {
    size_t next = 1;
    for (const std::string& value : positional) {
      while (next < arguments.size() && arguments[next] != value)
        ++next;
      FuzzCheck(next < arguments.size(), "a positional is one of the arguments, in order");
      ++next;
    }
    const auto end = std::find(arguments.begin() + 1, arguments.end(), "--");
    std::multiset<std::string> after(end == arguments.end() ? end : end + 1, arguments.end());
    for (const std::string& value : positional) {
      if (value.rfind("--", 0) != 0) continue;
      const auto found = after.find(value);
      FuzzCheck(found != after.end(), "no flag is a positional before --");
      after.erase(found);
    }
  }

  // Names the parse kept pending (no flag has them) are claimed and dropped, so that they do not
  // pile up from one input to the next.
  static void ForgetPendingNames() {
    for (const std::string& name : vdk::cvar::UnclaimedFlags()) {
      vdk::cvar::FlagEntry entry;
      entry.name = name;
      entry.setter = [](std::string_view) { return true; };
      entry.getter = [] { return std::string(); };
      if (vdk::cvar::RegisterFlag(std::move(entry))) vdk::cvar::UnregisterFlag(name);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<CommandLineWorld>(data, size);
}
