/*
 * Exercises the flag registry through its public functions: registering and removing flags,
 * setting them by name as text, change callbacks, the text forms of each type and the wiping of
 * secret values. Flags, callbacks and pending values are found by name in one registry shared by
 * the whole program, so the tests use different names and remove what they register. The secret
 * tests look at raw memory, because a wiped value and a merely shortened one read the same through
 * the normal interface. The test on the library's own flags has to put their values back at the
 * end.
 */
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/cvar.h>
#include <vdkruntime/cvar/library_flags.h>

namespace {

using vdk::cvar::ChangeCallbackId;
using vdk::cvar::Flag;
using vdk::cvar::FlagEntry;
using vdk::cvar::FlagType;
using vdk::cvar::GetFlagByName;
using vdk::cvar::SetFlagByName;
using vdk::cvar::SetFlagStatus;

// Records every change callback call of a flag name while it lives.
class ChangeRecorder {
 public:
  // The callback holds this, so a recorder must stay at its address for as long as it is
  // registered.
  explicit ChangeRecorder(std::string_view name)
      : id_(vdk::cvar::RegisterChangeCallback(
            name, [this](std::string_view value) { values_.emplace_back(value); })) {}
  // Runs before the members are destroyed, so the callback is taken out while values_ still
  // exists.
  ~ChangeRecorder() { vdk::cvar::UnregisterChangeCallback(id_); }
  const std::vector<std::string>& values() const { return values_; }

 private:
  // Must stay declared before id_: members are initialised in this order, and the vector has to
  // exist before a callback that appends to it is registered.
  std::vector<std::string> values_;
  ChangeCallbackId id_;
};

TEST(FlagRegistry, AnEntryWithItsOwnStorageIsReadAndWrittenThroughIt) {
  std::string storage = "initial";
  FlagEntry entry;
  entry.name = "reg_external";
  entry.type = FlagType::kString;
  entry.category = "GPU";
  // The setter and getter refer to the local string, so the flag has to be unregistered before the
  // test returns.
  entry.setter = [&storage](std::string_view text) {
    storage = text;
    return true;
  };
  entry.getter = [&storage] { return storage; };
  const std::optional<vdk::cvar::FlagId> id = vdk::cvar::RegisterFlag(entry);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(GetFlagByName("reg_external"), "initial");
  // The registry keeps no value of its own for such an entry: the new text arrives in storage
  // through the setter, as the next check shows.
  EXPECT_EQ(SetFlagByName("reg_external", "xenos").status, SetFlagStatus::kChanged);
  EXPECT_EQ(storage, "xenos");
  EXPECT_FALSE(vdk::cvar::RegisterFlag(entry).has_value()) << "a second flag of the same name";
  EXPECT_TRUE(vdk::cvar::UnregisterFlag("reg_external"));
  EXPECT_FALSE(GetFlagByName("reg_external").has_value());
  EXPECT_FALSE(vdk::cvar::UnregisterFlag("reg_external"));
}

TEST(FlagRegistry, RejectsInvalidEntries) {
  FlagEntry entry;
  entry.setter = [](std::string_view) { return true; };
  entry.getter = [] { return std::string(); };
  // Setter and getter are both present, so the name alone is the reason for refusal: empty, upper
  // case, a digit in front, a dash, a space.
  for (const char* name : {"", "Upper", "9lives", "with-dash", "with space"}) {
    entry.name = name;
    EXPECT_FALSE(vdk::cvar::RegisterFlag(entry).has_value()) << "'" << name << "'";
  }
  // Now the name is valid and the getter is what is missing.
  entry.name = "reg_no_getter";
  entry.getter = nullptr;
  EXPECT_FALSE(vdk::cvar::RegisterFlag(entry).has_value());
}

TEST(FlagRegistry, AFlagObjectUnregistersOnDestructionButNotAnotherOwnersFlag) {
  {
    Flag<int32_t> flag("reg_scoped", 1);
    EXPECT_TRUE(flag.registered());
    // The losing object still works as a plain value holder with its own default of 2, but it
    // cannot be reached by name.
    Flag<int32_t> duplicate("reg_scoped", 2);
    EXPECT_FALSE(duplicate.registered());
    EXPECT_EQ(duplicate.Get(), 2);
  }  // the duplicate's destruction must not remove the first flag; the first's removes it
  EXPECT_FALSE(GetFlagByName("reg_scoped").has_value());
}

TEST(FlagRegistry, SettingAnInvalidTextReportsItAndKeepsTheValue) {
  Flag<uint32_t> flag("reg_invalid", 5);
  const vdk::cvar::SetFlagResult result = SetFlagByName("reg_invalid", "-1");
  EXPECT_EQ(result.status, SetFlagStatus::kInvalidValue);
  // The message has to name both the flag and the refused text, so that a user can find the bad
  // setting.
  EXPECT_NE(result.error.find("reg_invalid"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("-1"), std::string::npos) << result.error;
  EXPECT_EQ(flag.Get(), 5u);
}

TEST(FlagRegistry, SettingAnUnknownFlagByTheProgramFails) {
  EXPECT_EQ(SetFlagByName("reg_never_registered", "1").status, SetFlagStatus::kUnknownFlag);
  EXPECT_FALSE(GetFlagByName("reg_never_registered").has_value());
  // An ill-formed name is told apart from a well-formed one that no flag has.
  EXPECT_EQ(SetFlagByName("Not Valid", "1").status, SetFlagStatus::kInvalidName);
}

TEST(FlagRegistry, ValuesReadBackInTheirTextForm) {
  Flag<bool> flag_bool("reg_text_bool", false);
  Flag<double> flag_double("reg_text_double", 0.1);
  // The last two bytes are the UTF-8 form of an accented e; they must come back unchanged and not
  // escaped.
  Flag<std::filesystem::path> flag_path("reg_text_path", "/tmp/caf\xc3\xa9");
  EXPECT_EQ(GetFlagByName("reg_text_bool"), "false");
  // Input is accepted in any of several spellings, but reading back gives the one form "true".
  SetFlagByName("reg_text_bool", "YES");
  EXPECT_EQ(GetFlagByName("reg_text_bool"), "true");
  // The text is the short form that parses to the same double, not the long decimal expansion of
  // the stored binary value.
  EXPECT_EQ(GetFlagByName("reg_text_double"), "0.1");
  SetFlagByName("reg_text_double", "1.189207");
  EXPECT_EQ(flag_double.Get(), 1.189207);
  EXPECT_EQ(GetFlagByName("reg_text_path"), "/tmp/caf\xc3\xa9");
}

TEST(FlagChangeCallbacks, RunOncePerChangeAndNotForAnUnchangedValue) {
  Flag<bool> flag("reg_watch", false);
  ChangeRecorder recorder("reg_watch");
  SetFlagByName("reg_watch", "true");
  // Values are compared after parsing: "1" means true, which the flag already holds, so no
  // callback runs.
  EXPECT_EQ(SetFlagByName("reg_watch", "1").status, SetFlagStatus::kUnchanged);
  SetFlagByName("reg_watch", "maybe");  // invalid: no change
  // A change made through the object is reported just like one made by name.
  flag.Set(false);
  EXPECT_EQ(recorder.values(), (std::vector<std::string>{"true", "false"}));
}

TEST(FlagChangeCallbacks, SeeAPendingValueAppliedAtRegistration) {
  // Callbacks belong to a name, not to a flag object, so one can be registered before the flag
  // exists.
  ChangeRecorder recorder("reg_watch_pending");
  vdk::cvar::SetFlagFromSource("reg_watch_pending", "3", vdk::cvar::FlagSource::kCommandLine);
  EXPECT_TRUE(recorder.values().empty());
  // The flag starts at 0 and takes the pending 3 while it is being registered; that counts as a
  // change.
  Flag<int32_t> flag("reg_watch_pending", 0);
  EXPECT_EQ(recorder.values(), std::vector<std::string>{"3"});
}

TEST(FlagChangeCallbacks, MayUseTheRegistryAndStopAfterUnregistering) {
  Flag<std::string> flag("reg_watch_reentrant", "a");
  std::vector<std::string> seen;
  const ChangeCallbackId id =
      vdk::cvar::RegisterChangeCallback("reg_watch_reentrant", [&seen](std::string_view) {
        // Calling back into the registry would deadlock if callbacks ran under a non-recursive
        // lock that lookups also take. The value read here is already the new one, "b".
        seen.push_back(GetFlagByName("reg_watch_reentrant").value_or("?"));
      });
  SetFlagByName("reg_watch_reentrant", "b");
  vdk::cvar::UnregisterChangeCallback(id);
  SetFlagByName("reg_watch_reentrant", "c");
  EXPECT_EQ(seen, std::vector<std::string>{"b"});
}

TEST(FlagChangeCallbacks, ConcurrentSetsEachReportTheirChange) {
  Flag<int32_t> flag("reg_watch_race", 0);
  // Atomic because the callback can run on several setting threads at once.
  std::atomic<int> calls{0};
  const ChangeCallbackId id = vdk::cvar::RegisterChangeCallback(
      "reg_watch_race", [&calls](std::string_view) { calls.fetch_add(1); });
  constexpr int kThreads = 4;
  constexpr int kSets = 200;
  std::atomic<int> changes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &changes] {
      for (int i = 0; i < kSets; ++i) {
        // The numbers are all different and none is the initial 0: thread 0 sets 1 to 200, thread
        // 3 sets 601 to 800. Every set is therefore a change in whatever order the threads run,
        // which makes the expected total exactly 800.
        const auto result = SetFlagByName("reg_watch_race", std::to_string(t * kSets + i + 1));
        if (result.status == SetFlagStatus::kChanged) changes.fetch_add(1);
        (void)GetFlagByName("reg_watch_race");
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  vdk::cvar::UnregisterChangeCallback(id);
  EXPECT_EQ(changes.load(), kThreads * kSets);
  EXPECT_EQ(calls.load(), kThreads * kSets);
}

struct TextCase {
  FlagType type;
  const char* text;
  bool valid;
};

// Gives each row of the table below its own test, so one wrong verdict does not hide the others.
class FlagValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FlagValueText, AcceptsExactlyTheValuesOfTheType) {
  EXPECT_EQ(vdk::cvar::IsValidFlagText(GetParam().type, GetParam().text), GetParam().valid)
      << vdk::cvar::FlagTypeName(GetParam().type) << " '" << GetParam().text << "'";
}

// Most rows sit at an edge. 0x7FFFFFFF is the int32 maximum, and 4294967296 is 2^32, one more than
// uint32 holds. "-0" is refused for an unsigned type although its value would fit. 1e-310 is a
// denormal double and accepted, while 1e999 overflows and is not. Spaces and trailing characters
// are refused, and an empty text is valid for a string but not for a bool.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagValueText,
    ::testing::Values(
        TextCase{FlagType::kBool, "On", true}, TextCase{FlagType::kBool, "2", false},
        TextCase{FlagType::kBool, "", false}, TextCase{FlagType::kInt32, "-2147483648", true},
        TextCase{FlagType::kInt32, "+12", true}, TextCase{FlagType::kInt32, "1 ", false},
        TextCase{FlagType::kInt32, "--1", false}, TextCase{FlagType::kInt32, "0x7FFFFFFF", true},
        TextCase{FlagType::kUint32, "4294967295", true},
        TextCase{FlagType::kUint32, "4294967296", false},
        TextCase{FlagType::kInt64, "-9223372036854775808", true},
        TextCase{FlagType::kUint64, "-0", false}, TextCase{FlagType::kDouble, "1e-310", true},
        TextCase{FlagType::kDouble, "1e999", false}, TextCase{FlagType::kDouble, " 1", false},
        TextCase{FlagType::kDouble, "1.5x", false}, TextCase{FlagType::kString, "", true}));

TEST(FlagValueText, DoublesReadBackExactly) {
  // 0.1 has no exact binary form and denorm_min is the smallest positive double; both lose their
  // value if too few digits are written.
  for (double value : {0.1, -2.5, 1e300, std::numeric_limits<double>::denorm_min()}) {
    EXPECT_EQ(vdk::cvar::ParseDoubleText(vdk::cvar::FormatDoubleText(value)), value);
  }
}

}  // namespace

namespace {

TEST(CvarSecretFlags, WipingATextZeroesItsWholeBufferAndEmptiesIt) {
  // 37 characters are too many for the string's inline buffer, so the text lies on the heap.
  std::string text = "account-name-long-enough-for-the-heap";
  text.resize(7);  // the buffer keeps the characters past the new end
  const char* chars = text.data();
  const size_t capacity = text.capacity();
  ASSERT_GE(capacity, 37u);
  vdk::cvar::internal::WipeText(text);
  EXPECT_TRUE(text.empty());
  // Has to stop the test on failure: if the string had let go of its buffer, the loop below would
  // read freed memory.
  ASSERT_EQ(text.data(), chars);  // the same buffer, still the string's own
  for (size_t i = 0; i < capacity; ++i) EXPECT_EQ(chars[i], '\0') << i;
}

// Whether the bytes hold the text anywhere.
bool BytesHold(const unsigned char* bytes, size_t count, std::string_view text) {
  // The length is passed explicitly because the bytes contain zeros, at which a C string search
  // would stop.
  const std::string_view all(reinterpret_cast<const char*>(bytes), count);
  return all.find(text) != std::string_view::npos;
}

TEST(CvarSecretFlags, AReplacedOrDestroyedSecretLeavesNoneOfItsCharacters) {
  using Storage = vdk::cvar::internal::FlagStorage<std::string>;
  // A short value lives inside the storage object itself, so its bytes can be read there.
  for (const auto secrecy : {vdk::cvar::FlagSecrecy::kSecret, vdk::cvar::FlagSecrecy::kPlain}) {
    const bool secret = secrecy == vdk::cvar::FlagSecrecy::kSecret;
    SCOPED_TRACE(secret);
    // Placing the object in a local array keeps its bytes readable after the destructor has run.
    // The array starts zeroed, so text found in it was put there by the storage.
    alignas(Storage) unsigned char place[sizeof(Storage)] = {};
    auto* storage = new (place) Storage(std::string("sk-1234567"), secrecy);
    // Confirms that the ten characters really lie inside the object; otherwise the later searches
    // would find nothing for the wrong reason.
    ASSERT_TRUE(BytesHold(place, sizeof(place), "sk-1234567"));
    // A shorter value written over it keeps none of the old characters past its end.
    storage->Store(std::string("x"));
    EXPECT_EQ(storage->Load(), "x");
    // Writing "x" and its terminator replaces two characters, so "1234567" from the fourth on
    // survives in a plain value. The plain round thus proves that the search can find leftovers.
    EXPECT_EQ(BytesHold(place, sizeof(place), "1234567"), !secret);
    storage->Store(std::string("pw-7654321"));
    // An object made by placement new is not destroyed by itself; this call runs the wipe under
    // test.
    storage->~Storage();
    EXPECT_EQ(BytesHold(place, sizeof(place), "7654321"), !secret);
  }
}

TEST(CvarSecretFlags, ASecretFlagsValueIsWipedAndAPlainOneKept) {
  vdk::cvar::Flag<std::string> secret("sec_wipe_secret", "first-secret", "", "",
                                      vdk::cvar::FlagSecrecy::kSecret);
  vdk::cvar::Flag<std::string> plain("sec_wipe_plain", "first-plain");
  ASSERT_TRUE(secret.Set("second-secret").ok());
  EXPECT_EQ(secret.Get(), "second-secret");
  secret.WipeSecret();
  // On a flag not marked secret the same call leaves the value alone.
  plain.WipeSecret();
  EXPECT_EQ(secret.Get(), "");
  EXPECT_EQ(plain.Get(), "first-plain");
  // A secret set again after its wipe holds the new value.
  ASSERT_TRUE(secret.Set("third").ok());
  EXPECT_EQ(secret.Get(), "third");
}

TEST(CvarSecretFlags, TheLibrarysTeardownWipesItsSecretsOnly) {
  auto& library = vdk::cvar::Library();
  // The library's flags are shared with the other tests, so their values are copied before the
  // wipe destroys them.
  const std::string name = library.net_fixed_account_name.Get();
  const std::string key = library.net_ticket_server_key.Get();
  const std::string retail_key = library.image_retail_key.Get();
  const std::string development_key = library.image_development_key.Get();
  const std::string switch_name = library.net_fixed_account_switch.Get();
  // Non-empty values are set first, so that the empty results below come from the wipe.
  ASSERT_TRUE(library.net_fixed_account_name.Set("player-account").ok());
  ASSERT_TRUE(library.net_ticket_server_key.Set("00112233445566778899").ok());
  vdk::cvar::WipeLibrarySecrets();
  EXPECT_EQ(library.net_fixed_account_name.Get(), "");
  EXPECT_EQ(library.net_ticket_server_key.Get(), "");
  EXPECT_EQ(library.image_retail_key.Get(), "");
  EXPECT_EQ(library.image_development_key.Get(), "");
  // This flag goes through the same teardown and keeps its value, so the wipe does not simply
  // clear every flag.
  EXPECT_EQ(library.net_fixed_account_switch.Get(), switch_name);
  // The other tests of the program run with the settings as they were.
  library.net_fixed_account_name.Set(name);
  library.net_ticket_server_key.Set(key);
  library.image_retail_key.Set(retail_key);
  library.image_development_key.Set(development_key);
}

}  // namespace
