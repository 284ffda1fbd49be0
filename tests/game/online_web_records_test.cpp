// The URL parts record and proxy settings: their setters' assignment rule, their destructors'
// order, the login texts and proxy texts wiped when their blocks go, and the proxy setting.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "game/online_allocation_hooks.h"
#include "online/collections/proxy_settings.h"
#include "online/collections/url_parts.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace col = tavo::online::collections;
namespace str = tavo::online::strings;

constexpr uint32_t kAllocHook =
    tavo::online::MethodRun(45, tavo::online::MethodGroup::kHttp).Address(60);
constexpr uint32_t kReleaseHook = kAllocHook + 4;
constexpr uint32_t kRecord = 0x82600000;   // UrlParts (36 bytes) or ProxySettings (16)
constexpr uint32_t kSources = 0x82600100;  // FrameworkString words, 4 bytes apart
constexpr uint32_t kTexts = 0x82601000;    // C texts, 0x100 apart

// A release as the hook saw it: the string's characters and their bytes at that moment.
struct Freed {
  uint32_t chars;
  uint32_t category;
  std::vector<uint8_t> bytes;
};

class OnlineWebRecordsTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
    before_release_ = [this](uint32_t pointer) {
      const uint32_t count = ReadU32(pointer);
      freed_.push_back({pointer + 4, std::get<2>(releases_.back()),
                        ReadBytes(pointer + 4, count < 64 ? count : 64)});
    };
  }

  // A FrameworkString word (source n) holding a copy of `text`; "null" sources are planted as 0.
  uint32_t Source(uint32_t n, const char* text) {
    const uint32_t word = kSources + 4 * n;
    if (text == nullptr) {
      PlantU32(word, 0);
      return word;
    }
    PlantString(kTexts + 0x100 * n, text);
    str::DuplicateString(word, kTexts + 0x100 * n);
    return word;
  }
  uint32_t Field(uint32_t offset) const { return ReadU32(kRecord + offset); }
  std::string FieldText(uint32_t offset) const {
    return Field(offset) == 0 ? "<null>" : ReadString(Field(offset));
  }
  void Forget() {
    allocs_.clear();
    releases_.clear();
    freed_.clear();
  }

  std::vector<Freed> freed_;
};

constexpr uint32_t kScheme = 0, kUser = 4, kPassword = 8, kHost = 12, kPort = 16, kPath = 20,
                   kParameters = 24, kQuery = 28, kFragment = 32;

TEST_F(OnlineWebRecordsTest, UrlSettersAssignTheirFieldsAndTheSchemeClearsThePort) {
  for (uint32_t i = 0; i < 9; ++i)
    PlantU32(kRecord + 4 * i, 0);
  PlantU32(kRecord + kPort, 8080);
  col::UrlSetScheme(kRecord, Source(0, "https"));
  EXPECT_EQ(FieldText(kScheme), "https");
  EXPECT_EQ(Field(kPort), 0u);
  col::UrlSetHostAndPort(kRecord, Source(1, "game.example"), 443);
  col::UrlSetPath(kRecord, Source(2, "/a/b"));
  col::UrlSetParameters(kRecord, Source(3, "p=1"));
  col::UrlSetQuery(kRecord, Source(4, "q=2"));
  col::UrlSetFragment(kRecord, Source(5, "top"));
  EXPECT_EQ(FieldText(kHost), "game.example");
  EXPECT_EQ(Field(kPort), 443u);
  EXPECT_EQ(FieldText(kPath), "/a/b");
  EXPECT_EQ(FieldText(kParameters), "p=1");
  EXPECT_EQ(FieldText(kQuery), "q=2");
  EXPECT_EQ(FieldText(kFragment), "top");
  // The field is a copy of its own.
  EXPECT_NE(Field(kHost), ReadU32(kSources + 4));

  // The same scheme again, even its very characters: nothing allocated or freed, the port 0.
  Forget();
  PlantU32(kSources + 40, Field(kScheme));
  col::UrlSetScheme(kRecord, kSources + 40);
  EXPECT_EQ(Field(kPort), 0u);
  // Each setter given its field's own characters: nothing allocated or freed.
  const struct {
    uint32_t offset;
    void (*set)(uint32_t, uint32_t);
  } own[] = {{kPath, col::UrlSetPath},
             {kParameters, col::UrlSetParameters},
             {kQuery, col::UrlSetQuery},
             {kFragment, col::UrlSetFragment}};
  for (const auto& c : own) {
    PlantU32(kSources + 40, Field(c.offset));
    c.set(kRecord, kSources + 40);
  }
  PlantU32(kSources + 40, Field(kHost));
  col::UrlSetHostAndPort(kRecord, kSources + 40, 80);
  EXPECT_EQ(Field(kPort), 80u);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());

  // A null source frees the old block and leaves the field null.
  col::UrlSetQuery(kRecord, Source(6, nullptr));
  EXPECT_EQ(Field(kQuery), 0u);
  EXPECT_EQ(releases_.size(), 1u);
  col::UrlPartsDestroy(kRecord);
  for (uint32_t n = 0; n < 6; ++n)
    str::StringDestroy(kSources + 4 * n);
}

TEST_F(OnlineWebRecordsTest, UserInfoKeepsAnEmptyPasswordAndWipesTheLoginItReplaces) {
  for (uint32_t i = 0; i < 9; ++i)
    PlantU32(kRecord + 4 * i, 0);
  struct Case {
    const char* password;
    std::string stored;
  };
  const Case cases[] = {{"secret", "secret"}, {"", ""}, {nullptr, ""}, {"again", "again"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password == nullptr ? "null" : c.password);
    const uint32_t old_user = Field(kUser);
    const uint32_t old_password = Field(kPassword);
    freed_.clear();
    col::UrlSetUserInfo(kRecord, Source(0, "player"), Source(1, c.password));
    EXPECT_EQ(FieldText(kUser), "player");
    ASSERT_NE(Field(kPassword), 0u);  // never null
    EXPECT_EQ(ReadString(Field(kPassword)), c.stored);
    EXPECT_EQ(ReadU32(Field(kPassword) - 4), c.stored.size() + 1);  // capacity 1 when empty
    // The replaced login blocks were wiped before they went.
    for (const Freed& f : freed_) {
      if (f.chars != old_user && f.chars != old_password) continue;
      EXPECT_EQ(f.category, 9u);
      for (uint8_t b : f.bytes)
        EXPECT_EQ(b, 0u);
    }
    if (old_password != 0) {
      bool password_freed = false;
      for (const Freed& f : freed_)
        password_freed = password_freed || f.chars == old_password;
      EXPECT_TRUE(password_freed);
    }
    str::StringDestroy(kSources);
    str::StringDestroy(kSources + 4);
  }
  col::UrlPartsDestroy(kRecord);
}

TEST_F(OnlineWebRecordsTest, UrlPartsDestroyFreesTheFieldsInReverseOrder) {
  const char* texts[] = {"https", "user", "pw", "host", nullptr, "/p", "x", "y", "z"};
  for (uint32_t i = 0; i < 9; ++i) {
    if (i == 4) {
      PlantU32(kRecord + kPort, 443);
      continue;
    }
    PlantString(kTexts + 0x100 * i, texts[i]);
    str::DuplicateString(kRecord + 4 * i, kTexts + 0x100 * i);
  }
  std::vector<uint32_t> expected;
  for (const uint32_t offset : {kFragment, kQuery, kParameters, kPath, kHost, kPassword, kUser,
                                kScheme}) {
    expected.push_back(Field(offset));
  }
  Forget();
  col::UrlPartsDestroy(kRecord);
  std::vector<uint32_t> order;
  for (const Freed& f : freed_) {
    order.push_back(f.chars);
    EXPECT_EQ(f.category, 9u);
  }
  EXPECT_EQ(order, expected);
  // The login texts are zeroes when they go; the others keep their text.
  EXPECT_EQ(freed_[5].bytes, std::vector<uint8_t>(3, 0));
  EXPECT_EQ(freed_[6].bytes, std::vector<uint8_t>(5, 0));
  EXPECT_EQ(freed_[4].bytes, (std::vector<uint8_t>{'h', 'o', 's', 't', 0}));

  // A record of null fields frees nothing.
  for (uint32_t i = 0; i < 9; ++i)
    PlantU32(kRecord + 4 * i, 0);
  Forget();
  col::UrlPartsDestroy(kRecord);
  EXPECT_TRUE(releases_.empty());
}

TEST_F(OnlineWebRecordsTest, ProxySettingsConstructAssignAndWipe) {
  // Default: three one-byte empty texts and port 0.
  PlantU32(kRecord + 4, 0xFFFFFFFF);
  EXPECT_EQ(col::ProxySettingsInit(kRecord), kRecord);
  for (const uint32_t offset : {0u, 8u, 12u}) {
    ASSERT_NE(Field(offset), 0u) << offset;
    EXPECT_EQ(ReadU32(Field(offset) - 4), 1u);
    EXPECT_EQ(ReadU8(Field(offset)), 0u);
  }
  EXPECT_EQ(Field(4), 0u);

  // The setters assign; the same characters change nothing.
  col::ProxySetHost(kRecord, Source(0, "proxy.lan"));
  col::ProxySetUser(kRecord, Source(1, "alice"));
  col::ProxySetPassword(kRecord, Source(2, "hunter2"));
  EXPECT_EQ(FieldText(0), "proxy.lan");
  EXPECT_EQ(FieldText(8), "alice");
  EXPECT_EQ(FieldText(12), "hunter2");
  Forget();
  PlantU32(kSources + 40, Field(12));
  col::ProxySetPassword(kRecord, kSources + 40);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());

  // The destructor frees exactly the blocks left in place: password, user, host, all wiped.
  const std::vector<uint32_t> expected{Field(12), Field(8), Field(0)};
  col::ProxySettingsDestroy(kRecord);
  ASSERT_EQ(freed_.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(freed_[i].chars, expected[i]);
    EXPECT_EQ(freed_[i].category, 9u);
    for (uint8_t b : freed_[i].bytes)
      EXPECT_EQ(b, 0u);
  }

  // From values: copies in the order host, port, user, password; a null one stays null.
  Forget();
  EXPECT_EQ(col::ProxySettingsInitFrom(kRecord, kSources, 3128, kSources + 4, Source(3, nullptr)),
            kRecord);
  EXPECT_EQ(col::ProxySettingsFromValues, &col::ProxySettingsInitFrom);
  EXPECT_EQ(FieldText(0), "proxy.lan");
  EXPECT_NE(Field(0), ReadU32(kSources));
  EXPECT_EQ(Field(4), 3128u);
  EXPECT_EQ(FieldText(8), "alice");
  EXPECT_EQ(Field(12), 0u);
  col::ProxySettingsDestroy(kRecord);
  EXPECT_EQ(freed_.size(), 2u);  // the null password skipped
  for (uint32_t n = 0; n < 3; ++n)
    str::StringDestroy(kSources + 4 * n);
}

TEST_F(OnlineWebRecordsTest, TheProxyComesFromTheFrameworksSetting) {
  col::ProxySettingsFromSetting(kRecord);  // none set: empty texts, port 0
  EXPECT_EQ(FieldText(0), "");
  EXPECT_EQ(Field(4), 0u);
  col::ProxySettingsDestroy(kRecord);

  col::SetFrameworkProxySetting({"10.0.0.8", 8080, "bob", "pw"});
  col::ProxySettingsFromSetting(kRecord);
  EXPECT_EQ(FieldText(0), "10.0.0.8");
  EXPECT_EQ(Field(4), 8080u);
  EXPECT_EQ(FieldText(8), "bob");
  EXPECT_EQ(FieldText(12), "pw");
  col::ProxySettingsDestroy(kRecord);

  // A framework reset forgets it.
  tavo::online::foundation::ResetFrameworkState();
  InstallHooks();
  col::ProxySettingsFromSetting(kRecord);
  EXPECT_EQ(FieldText(0), "");
  EXPECT_EQ(FieldText(8), "");
  col::ProxySettingsDestroy(kRecord);
}

}  // namespace

namespace {

// Sets net_http_proxy and the login variables for one case and puts them back after it.
class ScopedProgramProxy {
 public:
  ScopedProgramProxy(const std::string& text, const char* user, const char* password)
      : saved_(vdk::cvar::Library().net_http_proxy.Get()) {
    vdk::cvar::Library().net_http_proxy.Set(text);
    SetOrUnset(col::kProxyUserVariable, user);
    SetOrUnset(col::kProxyPasswordVariable, password);
  }
  ~ScopedProgramProxy() {
    vdk::cvar::Library().net_http_proxy.Set(saved_);
    SetOrUnset(col::kProxyUserVariable, nullptr);
    SetOrUnset(col::kProxyPasswordVariable, nullptr);
  }

 private:
  static void SetOrUnset(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::string saved_;
};

TEST_F(OnlineWebRecordsTest, WithoutAnInstalledSettingTheProgramsSettingAndTheEnvironmentHold) {
  {
    ScopedProgramProxy program("proxy.lan:3128", "carol", "s3cret");
    col::ProxySettingsFromSetting(kRecord);
    EXPECT_EQ(FieldText(0), "proxy.lan");
    EXPECT_EQ(Field(4), 3128u);
    EXPECT_EQ(FieldText(8), "carol");
    EXPECT_EQ(FieldText(12), "s3cret");
    col::ProxySettingsDestroy(kRecord);

    // An installed setting takes its place; clearing it goes back to the program's.
    col::SetFrameworkProxySetting({"10.0.0.8", 8080, "", ""});
    col::ProxySettingsFromSetting(kRecord);
    EXPECT_EQ(FieldText(0), "10.0.0.8");
    col::ProxySettingsDestroy(kRecord);
    col::ClearFrameworkProxySetting();
    col::ProxySettingsFromSetting(kRecord);
    EXPECT_EQ(FieldText(0), "proxy.lan");
    col::ProxySettingsDestroy(kRecord);
  }
  {
    // A text that is not host:port uses no proxy at all.
    ScopedProgramProxy program("user:pw@proxy.lan:3128", nullptr, nullptr);
    col::ProxySettingsFromSetting(kRecord);
    EXPECT_EQ(FieldText(0), "");
    EXPECT_EQ(Field(4), 0u);
    col::ProxySettingsDestroy(kRecord);
  }
}

TEST(OnlineWebProxyTextTest, OnlyAHostAndAPortOfOneTo65535AreTaken) {
  struct Case {
    const char* text;
    bool taken;
    const char* host;
    uint32_t port;
  };
  const Case cases[] = {
      {"", true, "", 0},
      {"proxy.lan:3128", true, "proxy.lan", 3128},
      {"10.0.0.1:1", true, "10.0.0.1", 1},
      {"10.0.0.1:65535", true, "10.0.0.1", 65535},
      {"10.0.0.1:65536", false, "", 0},
      {"10.0.0.1:0", false, "", 0},
      {"10.0.0.1", false, "", 0},
      {":3128", false, "", 0},
      {"proxy.lan:", false, "", 0},
      {"proxy.lan:31a8", false, "", 0},
      {"user@proxy.lan:3128", false, "", 0},
      {"http://proxy.lan:3128", false, "", 0},
      {"proxy lan:3128", false, "", 0},
      {"proxy.lan:99999999999", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<col::ProxySetting> setting = col::ParseProxySetting(c.text, "u", "p");
    ASSERT_EQ(setting.has_value(), c.taken);
    if (!setting) continue;
    EXPECT_EQ(setting->host, c.host);
    EXPECT_EQ(setting->port, c.port);
    // No proxy carries no login.
    EXPECT_EQ(setting->user, c.port != 0 ? "u" : "");
    EXPECT_EQ(setting->password, c.port != 0 ? "p" : "");
  }
}

}  // namespace
