// Where the presence client looks for the Discord client's sockets.
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "discord/ipc_socket.h"
#include "runtime/scoped_env.h"

namespace {

using tavo::discord::IpcRuntimeDirectory;
using tavo::test::ScopedEnv;

struct RuntimeFolderCase {
  const char* name;
  // Not set and set to an empty string are separate inputs that must lead to the same result: the
  // variable is passed over.
  std::optional<std::string_view> xdg_runtime_dir, tmpdir, tmp, temp;  // nothing: not set
  const char* expected;
};

// The columns stand in order of precedence, with /tmp as the last resort. In "empty values
// skipped" the first two are empty, so TMP's /t/tmp wins over TEMP.
TEST(DiscordIpcSocketTest, RuntimeFolderIsTheFirstVariableSetAndNotEmpty) {
  const RuntimeFolderCase cases[] = {
      {"all set", "/run/user/7", "/t/tmpdir", "/t/tmp", "/t/temp", "/run/user/7"},
      {"no runtime folder", std::nullopt, "/t/tmpdir", "/t/tmp", "/t/temp", "/t/tmpdir"},
      {"empty values skipped", "", "", "/t/tmp", "/t/temp", "/t/tmp"},
      {"TEMP alone", std::nullopt, std::nullopt, std::nullopt, "/t/temp", "/t/temp"},
      {"none usable", std::nullopt, std::nullopt, "", std::nullopt, "/tmp"},
  };
  for (const RuntimeFolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All four variables are controlled in every row, unset ones included, so the environment of
    // the test run cannot influence the result.
    const ScopedEnv xdg_runtime_dir("XDG_RUNTIME_DIR", c.xdg_runtime_dir);
    const ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    const ScopedEnv tmp("TMP", c.tmp);
    const ScopedEnv temp("TEMP", c.temp);
    EXPECT_EQ(IpcRuntimeDirectory(), c.expected);
  }
}

}  // namespace
