// Relaunch properties: the command line's quoting, set-all-or-nothing, and a restore that leaves
// alone what someone else changed.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/relaunch_properties.h"
#include "desktop_ico_builder.h"
#include "platform/files_temp_tree.h"

namespace {

namespace fs = std::filesystem;
using tavo::desktop::BuildRelaunchCommand;
using tavo::desktop::PropertyId;
using tavo::desktop::PropertyStore;
using tavo::desktop::PropertyValue;
using tavo::desktop::QuoteCommandArgument;
using tavo::desktop::RelaunchProperties;

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

TEST(RelaunchCommandTest, ArgumentsAreQuotedAsWindowsSplitsThem) {
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"with blank", R"("with blank")"},
      {R"(D:\Games\Home)", R"("D:\Games\Home")"},  // backslashes not before a quote stay single
      {R"(D:\)", R"("D:\\")"},                     // a drive root: the closing quote stays a quote
      {R"(C:\a\\)", R"("C:\a\\\\")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(/home/o"neil/Home\)", R"("/home/o\"neil/Home\\")"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(QuoteCommandArgument(c.argument), c.quoted) << c.argument;
  }
}

TEST(RelaunchCommandTest, LauncherAndHomeAreQuotedAroundTheSwitches) {
  EXPECT_EQ(BuildRelaunchCommand(R"(D:\Games\Home\app\tavo_launcher.exe)", R"(D:\Games\Home)"),
            R"("D:\Games\Home\app\tavo_launcher.exe" --play --home "D:\Games\Home")");
  // Left single, the backslash of the drive root would escape the closing quote and the argument
  // would not end there.
  EXPECT_EQ(BuildRelaunchCommand(R"(D:\app\tavo_launcher.exe)", R"(D:\)"),
            R"("D:\app\tavo_launcher.exe" --play --home "D:\\")");
}

// A store that can be told to fail one read or one write, and that counts the writes.
class ScriptedStore final : public PropertyStore {
 public:
  bool GetValue(PropertyId id, PropertyValue& value) override {
    // An empty optional equals no property, so nothing fails until a test names one. A refused
    // read leaves the caller's value untouched.
    if (fail_get == id) return false;
    const auto it = values.find(id);
    // A property that is not set is a successful read of an empty value, which lets the caller
    // tell it from a failure.
    value = it == values.end() ? PropertyValue() : PropertyValue(it->second);
    return true;
  }
  bool SetValue(PropertyId id, const PropertyValue& value) override {
    // A refused write changes nothing and is not counted.
    if (fail_set == id) return false;
    ++writes;
    if (value) {
      values[id] = *value;
    } else {
      // Writing an empty value removes the entry, so a property put back to unset compares equal
      // to one that was never set.
      values.erase(id);
    }
    return true;
  }

  // Tests change this map directly to play another program, which also keeps those changes out of
  // the write count.
  std::map<PropertyId, std::string> values;
  std::optional<PropertyId> fail_get;
  std::optional<PropertyId> fail_set;
  int writes = 0;
};

class RelaunchPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeHome(root_ / "Home"); }

  // <home>/app/ with the launcher; returns the icon path <home>/app/play_icon.ico.
  fs::path MakeHome(const fs::path& home) {
    fs::create_directories(home / "app");
    tavo::test::WriteBinaryFile(home / "app" / "tavo_launcher.exe", {});
    return home / "app" / "play_icon.ico";
  }
  fs::path IconPath() const { return root_ / "Home" / "app" / "play_icon.ico"; }

  RelaunchProperties MakeProperties() {
    // The window is ignored, which is why the tests can pass null. The function reads store_ when
    // it is called, so a test may swap in another store first, and the properties must not outlive
    // the fixture.
    return RelaunchProperties([this](SDL_Window*) {
      ++opened_;
      return store_;
    });
  }

  tavo::test::TempTree temp_;
  const fs::path root_ = temp_.top();
  std::shared_ptr<ScriptedStore> store_ = std::make_shared<ScriptedStore>();
  int opened_ = 0;
};

TEST_F(RelaunchPropertiesTest, SetWritesTheFourValuesAndRestorePutsTheOldOnesBack) {
  // With one value present and three missing, restoring has to write one back and remove the
  // others.
  store_->values[PropertyId::kAppUserModelId] = "Other.App";
  const auto before = store_->values;
  RelaunchProperties properties = MakeProperties();
  ASSERT_TRUE(properties.Set(nullptr, IconPath()));
  EXPECT_EQ(properties.count(), 4u);
  const fs::path home = root_ / "Home";
  // Comparing the whole map also shows that no fifth property was written.
  EXPECT_EQ(
      store_->values,
      (std::map<PropertyId, std::string>{
          {PropertyId::kRelaunchCommand, "\"" + (home / "app" / "tavo_launcher.exe").string() +
                                             "\" --play --home \"" + home.string() + "\""},
          {PropertyId::kRelaunchIconResource, IconPath().string() + ",0"},
          {PropertyId::kRelaunchDisplayNameResource, "Brisko Native"},
          {PropertyId::kAppUserModelId, "BriskoNative.Game"},
      }));
  properties.Restore();
  EXPECT_EQ(properties.count(), 0u);
  EXPECT_EQ(store_->values, before);
  const int writes = store_->writes;
  properties.Restore();  // nothing is held any more
  // The write count shows what the map cannot: a second restore that wrote the same values again.
  EXPECT_EQ(store_->writes, writes);
}

TEST_F(RelaunchPropertiesTest, RestoreLeavesWhatAnotherProgramChanged) {
  store_->values[PropertyId::kRelaunchCommand] = "old command";
  store_->values[PropertyId::kRelaunchIconResource] = "old icon";
  RelaunchProperties properties = MakeProperties();
  ASSERT_TRUE(properties.Set(nullptr, IconPath()));
  store_->values[PropertyId::kRelaunchIconResource] = "their icon";
  // Removing a value counts as a change too, so the restore must not bring anything back here.
  // Only the command still holds what Set wrote, and it alone returns to its old text.
  store_->values.erase(PropertyId::kRelaunchDisplayNameResource);
  // Same text with one character more: not what was written.
  store_->values[PropertyId::kAppUserModelId] = "BriskoNative.Game ";
  properties.Restore();
  EXPECT_EQ(store_->values, (std::map<PropertyId, std::string>{
                                {PropertyId::kRelaunchCommand, "old command"},
                                {PropertyId::kRelaunchIconResource, "their icon"},
                                {PropertyId::kAppUserModelId, "BriskoNative.Game "},
                            }));
}

TEST_F(RelaunchPropertiesTest, DestructionRestores) {
  {
    RelaunchProperties properties = MakeProperties();
    ASSERT_TRUE(properties.Set(nullptr, IconPath()));
  }
  // The store started empty, so the destructor has to remove all four values.
  EXPECT_TRUE(store_->values.empty());
}

// Runs every property through a failed read and a failed write, so the failure comes both before
// and after other values have been set.
TEST_F(RelaunchPropertiesTest, AFailedReadOrWriteRollsBackWhatWasSet) {
  for (const PropertyId id : RelaunchProperties::kProperties) {
    for (const bool on_write : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "property " << static_cast<int>(id) << (on_write ? " write" : " read"));
      // A new store for each pass, as the failure set in the last one would otherwise still be
      // active.
      store_ = std::make_shared<ScriptedStore>();
      // Two properties have old values and two have none, so rolling back may need both rewriting
      // and removing.
      store_->values = {{PropertyId::kRelaunchCommand, "saved command"},
                        {PropertyId::kAppUserModelId, "Saved.Id"}};
      const auto before = store_->values;
      (on_write ? store_->fail_set : store_->fail_get) = id;
      RelaunchProperties properties = MakeProperties();
      // The failure stays active while Set rolls back. That does no harm, because the refused
      // property was never written.
      EXPECT_FALSE(properties.Set(nullptr, IconPath()));
      EXPECT_EQ(properties.count(), 0u);
      EXPECT_EQ(store_->values, before);
    }
  }
}

TEST_F(RelaunchPropertiesTest, WithoutALauncherFileTheStoreIsNeverOpened) {
  const fs::path launcher = root_ / "Home" / "app" / "tavo_launcher.exe";
  const struct {
    const char* name;
    void (*make)(const fs::path& launcher, const fs::path& root);
  } cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}},
      {"folder", [](const fs::path& l, const fs::path&) { fs::create_directory(l); }},
      {"link_to_a_file",
       [](const fs::path& l, const fs::path& r) {
         tavo::test::WriteBinaryFile(r / "real.exe", {});
         // The link leads to a regular file and is refused all the same, so the launcher itself
         // must be a regular file.
         fs::create_symlink(r / "real.exe", l);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the launcher made by SetUp or the folder left by the case before; a symbolic link
    // would be removed without its target.
    fs::remove_all(launcher);
    c.make(launcher, root_);
    RelaunchProperties properties = MakeProperties();
    EXPECT_FALSE(properties.Set(nullptr, IconPath()));
    // The launcher is checked before the store is asked for, so a refusal never touches the
    // window.
    EXPECT_EQ(opened_, 0);
    EXPECT_EQ(properties.count(), 0u);
  }
}

TEST_F(RelaunchPropertiesTest, NoStoreForTheWindowFails) {
  RelaunchProperties properties([](SDL_Window*) { return std::shared_ptr<PropertyStore>(); });
  EXPECT_FALSE(properties.Set(nullptr, IconPath()));
}

// Here a backslash is an ordinary character in a folder name. In the launcher path a slash follows
// it, so it stays single; as the last character of home it stands before the closing quote and is
// doubled. Two of them stay two in the launcher path and become four at the end of home.
TEST_F(RelaunchPropertiesTest, HomeFoldersWithQuotesAndBackslashesAreQuoted) {
  const struct {
    const char* home;
    const char* launcher_quoted;
    const char* home_quoted;
  } cases[] = {
      {R"(O"Neil Home)", R"(O\"Neil Home/app/tavo_launcher.exe")", R"(O\"Neil Home")"},
      {R"(Home\)", R"(Home\/app/tavo_launcher.exe")", R"(Home\\")"},
      {R"(Two\\)", R"(Two\\/app/tavo_launcher.exe")", R"(Two\\\\")"},
  };
  const std::string root = root_.string() + "/";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    // Destroyed at the end of each pass, which empties the shared store again for the next home.
    RelaunchProperties properties = MakeProperties();
    ASSERT_TRUE(properties.Set(nullptr, MakeHome(root_ / c.home)));
    EXPECT_EQ(store_->values[PropertyId::kRelaunchCommand],
              "\"" + root + c.launcher_quoted + " --play --home \"" + root + c.home_quoted);
  }
}

}  // namespace
