/*
 * Tests the environment layer, a copy of the process environment that the program reads and
 * changes in place of the real one, and the folder lookups that depend on it. Changes stay inside
 * the layer until a Block turns it into the array a child process is started with. The tests check
 * isolation from getenv, refusal of impossible names, use from several threads and what a real
 * child receives.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vdkruntime/platform/env.h>
#include <vdkruntime/platform/process.h>

#include "runtime/scoped_env.h"

namespace {

namespace env = vdk::platform::env;
using tavo::test::ScopedEnv;

TEST(EnvLayer, StartsAsACopyOfTheProcessEnvironment) {
  const char* path = std::getenv("PATH");
  // Must stop the test, since a std::string cannot be built from a null pointer.
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(env::get("PATH"), std::string(path));
}

TEST(EnvLayer, SetGetAndUnsetStayInsideTheLayer) {
  ASSERT_TRUE(env::set("VDK_ENV_TEST_VALUE", "one"));
  EXPECT_EQ(env::get("VDK_ENV_TEST_VALUE"), "one");
  EXPECT_EQ(std::getenv("VDK_ENV_TEST_VALUE"), nullptr) << "the process environment is untouched";
  ASSERT_TRUE(env::set("VDK_ENV_TEST_VALUE", ""));
  EXPECT_TRUE(env::is_set("VDK_ENV_TEST_VALUE")) << "an empty value is still set";
  env::unset("VDK_ENV_TEST_VALUE");
  EXPECT_FALSE(env::get("VDK_ENV_TEST_VALUE").has_value());
  env::unset("VDK_ENV_TEST_VALUE");  // unsetting twice is harmless
}

TEST(EnvLayer, RejectsNamesAndValuesThatCannotBeVariables) {
  EXPECT_FALSE(env::set("", "x"));
  EXPECT_FALSE(env::set("A=B", "x"));
  // The explicit length keeps the NUL inside the name; without it the view would end after "A", a
  // valid name.
  EXPECT_FALSE(env::set(std::string_view("A\0B", 3), "x"));
  EXPECT_FALSE(env::set("VDK_ENV_TEST_NUL", std::string_view("a\0b", 3)));
  EXPECT_FALSE(env::is_set("VDK_ENV_TEST_NUL"));
  EXPECT_FALSE(env::get("A=B").has_value());
}

TEST(EnvLayer, ReadersAndWritersOnManyThreadsSeeWholeValues) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 2000;
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([w] {
      // Each writer sets and unsets a variable of its own, so entries come and go while all
      // writers overwrite the shared one.
      const std::string name = "VDK_ENV_TEST_RACE_" + std::to_string(w);
      for (int i = 0; i < kRounds; ++i) {
        if (i % 3 == 2) {
          env::unset(name);
        } else {
          env::set(name, std::string(64, static_cast<char>('a' + i % 26)));
        }
        // One writer writes one letter 32 times, so any mix of letters seen by the reader means a
        // half-written value.
        env::set("VDK_ENV_TEST_RACE_SHARED", std::string(32, static_cast<char>('A' + w)));
      }
    });
  }
  threads.emplace_back([&torn] {
    for (int i = 0; i < kRounds; ++i) {
      const std::optional<std::string> value = env::get("VDK_ENV_TEST_RACE_SHARED");
      // No value is fine, as the reader may run before the first write. The length is tested
      // first, so front() is not reached for an empty string.
      if (value &&
          (value->size() != 32 || value->find_first_not_of(value->front()) != std::string::npos)) {
        torn = true;
      }
      (void)env::snapshot();
      (void)env::Block::Current();
    }
  });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_FALSE(torn.load());
  for (int w = 0; w < kWriters; ++w)
    env::unset("VDK_ENV_TEST_RACE_" + std::to_string(w));
  env::unset("VDK_ENV_TEST_RACE_SHARED");
}

TEST(EnvChildBlock, HoldsTheLayerAndTheOverridesAndEndsInNull) {
  ScopedEnv kept("VDK_ENV_TEST_CHILD", "from layer");
  ScopedEnv replaced("VDK_ENV_TEST_REPLACED", "old");
  const env::Block block =
      env::Block::Current({{"VDK_ENV_TEST_REPLACED", "new"}, {"VDK_ENV_TEST_EXTRA", "x"}});
  std::vector<std::string> entries;
  // Walks to the null pointer that ends the array, as exec and spawn do; size() does not count
  // that pointer.
  for (char* const* entry = block.envp(); *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  EXPECT_EQ(entries.size(), block.size());
  auto has = [&entries](const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  EXPECT_TRUE(has("VDK_ENV_TEST_CHILD=from layer"));
  EXPECT_TRUE(has("VDK_ENV_TEST_REPLACED=new"));
  EXPECT_FALSE(has("VDK_ENV_TEST_REPLACED=old"));
  EXPECT_TRUE(has("VDK_ENV_TEST_EXTRA=x"));

  env::set("VDK_ENV_TEST_CHILD", "changed later");
  const env::Block copy = block;  // copies point at their own strings
  EXPECT_STREQ(copy.envp()[0], block.envp()[0]);
  // Equal text at a different address: a copy that kept the old pointers would dangle once the
  // first block is gone.
  EXPECT_NE(copy.envp()[0], block.envp()[0]);
}

TEST(EnvChildBlock, IsTheEnvironmentAChildProcessReceives) {
  ScopedEnv variable("VDK_ENV_TEST_SPAWN", "seen by child");
  const env::Block block = env::Block::Current();
  // The shell does the comparison in the child and reports it as its exit status, 0 for a match.
  const char* argv[] = {"/bin/sh", "-c", "test \"$VDK_ENV_TEST_SPAWN\" = 'seen by child'", nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv),
                        block.envp()),
            0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessFolders, TheExecutableFolderHoldsThisProgram) {
  const std::filesystem::path folder = vdk::platform::GetExecutableFolder();
  EXPECT_TRUE(folder.is_absolute());
  // Relies on the test program being built under this name.
  EXPECT_TRUE(std::filesystem::exists(folder / "runtime_tests")) << folder;
}

TEST(ProcessFolders, TheUserFolderFollowsXdgThenHome) {
  {
    ScopedEnv data_home("XDG_DATA_HOME", "/xdg/data");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(vdk::platform::GetUserFolder(), std::filesystem::path("/xdg/data"));
  }
  {
    // A relative XDG_DATA_HOME counts as not set, so the path is built from HOME.
    ScopedEnv data_home("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(vdk::platform::GetUserFolder(), std::filesystem::path("/home/someone/.local/share"));
  }
  {
    // With neither variable to go by, the result depends on the machine, so the test asks just for
    // an absolute path.
    ScopedEnv data_home("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    const std::filesystem::path folder = vdk::platform::GetUserFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
  }
}

}  // namespace
