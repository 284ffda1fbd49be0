// Option texts parsed into an option set.
#include "online/connection_manager/texts/option_set.h"

#include <array>
#include <string>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/registry.h>
#include <vdk/guest/strings.h>

#include "online/collections/secret_strings.h"
#include "online/connection_manager/texts/option_set_records.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/text/argument_splitting.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connection_manager {
namespace {

using core_runtime::AllocationCategory;
using strings::Vector;
using vdk::guest::At;

// Turns a command line or a word array into a guest-memory list of options that own copies of
// their names and values. ParseOptionText has its line split and hands the words to
// ParseOptionWords, which groups them and calls AppendCopy once per option; FreeOption undoes that
// when a set is cleared or destroyed. Texts pass through host strings, so the source words may be
// freed after the parse. ConstructOptionSet must come before parsing, clearing or destroying,
// since these read the vector words it zeroes.
constexpr std::array<uint32_t, 1> kOptionSetSlots{kOptionSetDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kOptionSetClass{"OptionSet", kOptionSetSlots};

constexpr uint32_t kWordSize = 4;
// Supplies the word 0 that ParseOptionWords skips: "-a 1" is split as "**", "-a", "1", so the
// first real word is not lost.
constexpr char kWordZeroPrefix[] = "** ";

uint32_t Options(uint32_t set) {
  return set + static_cast<uint32_t>(offsetof(OptionSetRecord, options));
}

uint32_t ElementCount(const Vector& vector, uint32_t size) {
  return strings::VectorElementCount(vector.first, vector.last, size);
}

// A word's text (null: empty), read within guest memory and the longest option text: a word
// outside guest memory is empty, one whose bytes run out before a NUL ends where they do.
std::string WordText(uint32_t chars) {
  if (chars == 0) return {};
  return vdk::guest::ReadString(chars, foundation::HeldTextLength(chars, kLongestOptionText));
}

// The caller owns the returned characters; only the word that held their address ends with this
// frame.
uint32_t NewText(const std::string& text) {
  vdk::guest::StackLocal<vdk::be_u32> word;
  collections::StringFromHostText(word.address(), text);
  return *word;
}

// The option record's name and values as host texts, read before anything moves.
struct OptionCopy {
  std::string name;
  std::vector<std::string> values;
};
OptionCopy ReadOption(uint32_t record) {
  OptionCopy copy;
  // An unreadable record gives an empty copy, which AppendOptionRecord still appends as an option
  // with no name and no values.
  if (!vdk::guest::Holds<OptionRecord>(record)) return copy;
  const OptionRecord& option = At<OptionRecord>(record);
  copy.name = WordText(option.name);
  const uint32_t first = option.values.first;
  const uint32_t count = ElementCount(option.values, kWordSize);
  // The product is taken in 64 bits: a count of 0x40000000 would wrap to 0 bytes in 32 bits and
  // pass. When the array is not held, the name is kept and the values are left out.
  if (!vdk::guest::HoldsBytes(first, uint64_t{count} * kWordSize)) return copy;
  for (uint32_t i = 0; i < count; ++i)
    copy.values.push_back(WordText(At<vdk::be_u32>(first + i * kWordSize)));
  return copy;
}

// A new option record at the vector's end holding copies of the texts.
void AppendCopy(uint32_t vector, const OptionCopy& copy) {
  Vector& records = At<Vector>(vector);
  const uint32_t count = ElementCount(records, sizeof(OptionRecord));
  const uint32_t capacity = strings::VectorElementCount(records.first, records.storage_end,
                                                        sizeof(OptionRecord));
  // A full vector has to grow before the new record is written. If the limit is reached or the
  // reserve fails, the function returns with nothing appended.
  if (records.first == 0 || count == capacity) {
    const uint32_t largest = containers::ContainerMaxCount(sizeof(OptionRecord));
    if (count >= largest) return;
    const uint32_t grown = containers::ContainerGrownCapacity(capacity, count + 1, largest);
    if (!containers::ContainerVectorReserve(vector, grown, sizeof(OptionRecord))) return;
  }
  // `first` is read again because the reserve may have moved the storage. With 16-byte records and
  // a count of 2, the new record starts at first + 32.
  const uint32_t at = static_cast<uint32_t>(At<Vector>(vector).first) + count * sizeof(OptionRecord);
  OptionRecord& option = At<OptionRecord>(at);
  option.name = NewText(copy.name);
  // The new slot is raw storage, so its vector words must be zero before the reserve and push-back
  // calls read them.
  option.values.first = option.values.last = option.values.storage_end = 0;
  const uint32_t values = at + static_cast<uint32_t>(offsetof(OptionRecord, values));
  if (!copy.values.empty())
    containers::ContainerVectorReserve(values, static_cast<uint32_t>(copy.values.size()),
                                       kWordSize);
  for (const std::string& value : copy.values)
    containers::ContainerVectorPushBack32(values, NewText(value));
  // Moved last, so the vector never counts a record that is still being built.
  At<Vector>(vector).last = at + sizeof(OptionRecord);
}

void FreeOption(uint32_t record) {
  OptionRecord& option = At<OptionRecord>(record);
  strings::FreeStringBuffer(option.name);
  option.name = 0;
  const uint32_t first = option.values.first;
  const uint32_t count = ElementCount(option.values, kWordSize);
  // The characters go first, because the array released below holds their only addresses.
  if (vdk::guest::HoldsBytes(first, uint64_t{count} * kWordSize)) {
    for (uint32_t i = 0; i < count; ++i)
      strings::FreeStringBuffer(At<vdk::be_u32>(first + i * kWordSize));
  }
  containers::ContainerVectorRelease(record + static_cast<uint32_t>(offsetof(OptionRecord, values)));
}

}  // namespace

uint32_t OptionSetTable() {
  return kOptionSetClass.Table();
}

void ConstructOptionSet(uint32_t set) {
  vdk::guest::Enter<"ConstructOptionSet">();
  OptionSetRecord& record = At<OptionSetRecord>(set);
  record.table = OptionSetTable();
  record.options.first = record.options.last = record.options.storage_end = 0;
}

void ParseOptionText(uint32_t set, uint32_t text) {
  vdk::guest::Enter<"ParseOptionText">();
  // `text` is the address of a string word, so it takes one load to reach the characters. A null
  // address and a null string both leave just the prefix, which yields no options.
  const uint32_t chars = text != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(text)) : 0u;
  std::string line = kWordZeroPrefix + WordText(chars);
  vdk::guest::StackLocal<vdk::be_u32> temporary;
  collections::StringFromHostText(temporary.address(), line);
  vdk::guest::StackLocal<std::array<vdk::be_u32, 2>> split;
  // The splitter fills two adjacent words: the word array's address, then its count.
  strings::SplitCommandLine(*temporary, split.address(), split.address() + kWordSize);
  // The line is released before the words are read, which relies on the words not pointing into
  // it.
  strings::FreeStringBuffer(*temporary);
  ParseOptionWords(set, (*split)[0], (*split)[1]);
  // Must follow the parse, which copies each word out of this array.
  strings::FreeArgumentVector((*split)[0]);
}

void ParseOptionWords(uint32_t set, uint32_t words, uint32_t count) {
  vdk::guest::Enter<"ParseOptionWords">();
  // Runs before the array is checked, so a rejected array leaves an empty set. The words must not
  // be texts the set itself owns, as they are freed here.
  ClearOptionSet(set);
  if (!vdk::guest::HoldsBytes(words, uint64_t{count} * kWordSize)) return;
  auto starts_option = [](const std::string& word) { return !word.empty() && word[0] == '-'; };
  uint32_t i = 1;
  // Each round takes one name and the values after it. For "**", "-a", "1", "2", "-b", i = 1 gives
  // "-a" with "1" and "2", then i = 4 gives "-b" with none. The name is not tested for '-', so a
  // first word such as "file" also becomes an option.
  while (i < count) {
    OptionCopy option{WordText(At<vdk::be_u32>(words + i * kWordSize)), {}};
    uint32_t j = i + 1;
    for (; j < count; ++j) {
      std::string word = WordText(At<vdk::be_u32>(words + j * kWordSize));
      if (starts_option(word)) break;
      option.values.push_back(std::move(word));
    }
    AppendCopy(Options(set), option);
    i = j;
  }
}

void AppendOptionRecord(uint32_t vector, uint32_t record) {
  vdk::guest::Enter<"AppendOptionRecord">();
  // ReadOption finishes before AppendCopy can move the vector's storage, which is why a record
  // inside that vector may be the source.
  AppendCopy(vector, ReadOption(record));
}

void ClearOptionSet(uint32_t set) {
  vdk::guest::Enter<"ClearOptionSet">();
  Vector& options = At<Vector>(Options(set));
  const uint32_t first = options.first;
  const uint32_t count = ElementCount(options, sizeof(OptionRecord));
  if (vdk::guest::HoldsBytes(first, uint64_t{count} * sizeof(OptionRecord))) {
    for (uint32_t i = 0; i < count; ++i)
      FreeOption(first + i * sizeof(OptionRecord));
  }
  // Only the end moves back; the storage stays for the next parse to fill.
  options.last = first;
}

void DestroyOptionSet(uint32_t set) {
  vdk::guest::Enter<"DestroyOptionSet">();
  ClearOptionSet(set);
  containers::ContainerVectorRelease(Options(set));
}

uint32_t DeleteOptionSet(uint32_t set, uint32_t flags) {
  vdk::guest::Enter<"DeleteOptionSet">();
  DestroyOptionSet(set);
  // The address returned after a release is only a value and must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(set, AllocationCategory::kObject);
  return set;
}
VDK_GUEST_FUNCTION(kOptionSetDeleteEntry, DeleteOptionSet);

uint32_t OptionCount(uint32_t set) {
  return ElementCount(At<Vector>(Options(set)), sizeof(OptionRecord));
}

uint32_t OptionAt(uint32_t set, uint32_t index) {
  const Vector& options = At<Vector>(Options(set));
  if (index >= ElementCount(options, sizeof(OptionRecord))) return 0;
  // The address holds until the set next changes: an append may move the records and a clear frees
  // their texts.
  return options.first + index * sizeof(OptionRecord);
}

}  // namespace tavo::online::connection_manager
