// The XGI service's enumerators: achievements (from the local record), statistics (no rows:
// statistics exist only online) and friends (none: nobody is signed in to the online service).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "xgi_requests.h"

namespace vdk::system {

namespace {

// At most this many statistics queries in one request (the console's limit is far lower).
inline constexpr uint32_t kMaxQueries = 64;
// Text units of an achievement's label and description written after the records.
inline constexpr size_t kMaxLabelUnits = 64;
inline constexpr size_t kMaxDescriptionUnits = 128;
// Bytes one detail record may take with its texts (within the 500 a caller gives each).
inline constexpr uint32_t kDetailWithTexts =
    kAchievementDetailSize + static_cast<uint32_t>(kMaxLabelUnits + 1 + kMaxDescriptionUnits + 1) * 2;

// Writes text after the records when it fits before end: its address, else 0.
uint32_t PlaceText(uint32_t& text, uint32_t end, const std::string& utf8, size_t max_units) {
  // The limit counts UTF-16 units, so the cut comes after the conversion.
  const std::u16string units = guest::Utf8ToUtf16(utf8).substr(0, max_units);
  // The extra unit is the closing zero: a title of 5 units takes 12 bytes.
  const uint32_t bytes = static_cast<uint32_t>(units.size() + 1) * 2;
  // text starts at or below end and moves only by what fits, so the subtraction cannot wrap. On a
  // miss text stays put, and a later, shorter text may still be placed.
  if (end - text < bytes) return 0;
  guest::WriteWideString(text, units, units.size() + 1);
  const uint32_t at = text;
  text += bytes;
  return at;
}

// Hands out its items front to back over several Next calls. Each batch puts the fixed-size
// records first and packs their texts behind them, and the records hold the guest addresses of
// those texts.
class AchievementEnumerator final : public Enumerator {
 public:
  explicit AchievementEnumerator(std::vector<AchievementInfo> items) : items_(std::move(items)) {}
  uint32_t item_size() const override { return kAchievementDetailSize; }

  uint32_t Next(uint32_t buffer, uint32_t buffer_size) override {
    const size_t fit = buffer_size / kAchievementDetailSize;
    // next_ does not pass items_.size(), so the difference cannot wrap; once all items are out,
    // count is 0.
    const size_t count = std::min(fit, items_.size() - next_);
    // Texts begin after the records really written, not after those that would fit: with room for
    // 10 and 3 items left, they begin behind the third record.
    uint32_t text = buffer + static_cast<uint32_t>(count) * kAchievementDetailSize;
    const uint32_t end = buffer + buffer_size;
    for (size_t i = 0; i < count; ++i) {
      const AchievementInfo& info = items_[next_ + i];
      GuestPtr<AchievementDetail> detail(buffer + static_cast<uint32_t>(i) * kAchievementDetailSize);
      detail->id = info.id;
      detail->label = 0;
      detail->description = 0;
      detail->unachieved = 0;
      detail->image_id = info.id;
      detail->gamerscore = info.gamerscore;
      detail->unlock_time = info.unlocked ? info.unlock_time : 0;
      detail->flags = info.unlocked ? kAchievementUnlocked : 0;
      // An empty title still gets an address, that of a lone zero unit, while an empty description
      // keeps address 0.
      detail->label = PlaceText(text, end, info.title, kMaxLabelUnits);
      if (!info.description.empty()) {
        detail->description = PlaceText(text, end, info.description, kMaxDescriptionUnits);
      }
    }
    // A record whose texts did not fit counts as delivered too, with address 0 in place of the
    // text.
    next_ += count;
    return static_cast<uint32_t>(count);
  }

 private:
  std::vector<AchievementInfo> items_;
  size_t next_ = 0;
};

// One batch: the results header and one view per query, each without rows.
class StatsEnumerator final : public Enumerator {
 public:
  explicit StatsEnumerator(std::vector<uint32_t> views) : views_(std::move(views)) {}
  uint32_t item_size() const override {
    // The item is the whole result, so its size grows with the queries: two queries need the
    // header plus two views. XamEnumerate refuses a smaller buffer.
    return sizeof(StatsResultsHeader) + static_cast<uint32_t>(views_.size() * sizeof(StatsResultsView));
  }
  uint32_t Next(uint32_t buffer, uint32_t buffer_size) override {
    // A buffer that is too small leaves done_ unset, so the batch can still be fetched with a
    // larger one.
    if (done_ || buffer_size < item_size()) return 0;
    done_ = true;
    GuestPtr<StatsResultsHeader> header(buffer);
    header->view_count = static_cast<uint32_t>(views_.size());
    // The views follow the header in the same buffer, and the header stores their guest address.
    header->views = views_.empty() ? 0 : buffer + sizeof(StatsResultsHeader);
    for (size_t i = 0; i < views_.size(); ++i) {
      GuestPtr<StatsResultsView> view(buffer + sizeof(StatsResultsHeader) +
                                      static_cast<uint32_t>(i * sizeof(StatsResultsView)));
      view->view_id = views_[i];
      view->total_view_rows = 0;
      view->row_count = 0;
      view->rows = 0;
    }
    // Header and views together count as one item, however many views there are.
    return 1;
  }

 private:
  std::vector<uint32_t> views_;
  bool done_ = false;
};

class FriendsEnumerator final : public Enumerator {
 public:
  uint32_t item_size() const override { return kFriendRecordSize; }
  uint32_t Next(uint32_t, uint32_t) override { return 0; }
};

// Tests an output word before anything is created, so that Hand can store to it without a check of
// its own.
bool Writable(GuestPtr<be_u32> word) { return word && guest::Holds<be_u32>(word.address()); }

// Shared last step of the create calls. The handle table takes over the enumerator; if it gives no
// handle, neither output word is written. buffer_size may be null, but handle must have passed
// Writable.
uint32_t Hand(std::shared_ptr<Enumerator> enumerator, uint32_t batch_bytes,
              GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle) {
  const uint32_t value = kernel::HandleTable::Get().Insert(std::move(enumerator));
  if (value == 0) return kErrorNotSupported;
  if (buffer_size) *buffer_size = batch_bytes;
  *handle = value;
  return kErrorSuccess;
}

}  // namespace

uint32_t XamUserCreateStatsEnumerator(uint32_t /*title_id*/, uint32_t /*rank_start*/,
                                      uint64_t /*xuid_pivot*/, uint32_t /*row_count*/,
                                      uint32_t query_count, uint32_t queries,
                                      GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle) {
  if (!Writable(handle) || (buffer_size && !Writable(buffer_size))) return kErrorInvalidParameter;
  // The count is bounded before the range check and the loop below, which both depend on it.
  if (query_count == 0 || query_count > kMaxQueries ||
      !guest::Holds<XgiStatsQuery>(queries, query_count)) {
    return kErrorInvalidParameter;
  }
  std::vector<uint32_t> views;
  for (uint32_t i = 0; i < query_count; ++i)
    views.push_back(GuestPtr<XgiStatsQuery>(queries + i * sizeof(XgiStatsQuery))->view_id);
  auto enumerator = std::make_shared<StatsEnumerator>(std::move(views));
  // Read before the move below, which leaves enumerator null.
  const uint32_t bytes = enumerator->item_size();
  return Hand(std::move(enumerator), bytes, buffer_size, handle);
}

uint32_t XamUserCreateAchievementEnumerator(uint32_t /*title_id*/, uint32_t user_index,
                                            uint64_t /*xuid*/, uint32_t /*detail_flags*/,
                                            uint32_t start_index, uint32_t count,
                                            GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle) {
  if (!Writable(handle) || (buffer_size && !Writable(buffer_size))) return kErrorInvalidParameter;
  if (user_index >= kLocalUsers || count == 0) return kErrorInvalidParameter;
  std::vector<AchievementInfo> catalog = AchievementCatalog();
  std::vector<AchievementInfo> items;
  // A start at or past the end of the catalog is no error: the handle is still made, and its first
  // batch is empty.
  if (start_index < catalog.size()) {
    // The sum is taken in 64 bits so that a huge count cannot wrap. With 50 entries, start 40 and
    // count 20, last is 50 and ten items are kept.
    const size_t last = std::min<size_t>(catalog.size(), uint64_t{start_index} + count);
    items.assign(std::make_move_iterator(catalog.begin() + start_index),
                 std::make_move_iterator(catalog.begin() + static_cast<ptrdiff_t>(last)));
  }
  // Sized by the count asked for, not by the items found, with room for the texts. The cap on
  // count keeps the product within 32 bits.
  const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(count, 0x10000)) * kDetailWithTexts;
  return Hand(std::make_shared<AchievementEnumerator>(std::move(items)), bytes, buffer_size, handle);
}

uint32_t CreateFriendsEnumerator(uint32_t block, uint32_t block_size) {
  // Size and range are checked before the first field is read.
  if (block_size < sizeof(FriendsEnumeratorBlock) || !guest::Holds<FriendsEnumeratorBlock>(block)) {
    return kErrorInvalidParameter;
  }
  GuestPtr<FriendsEnumeratorBlock> request(block);
  // Both addresses are read once into locals, so the words checked are the words Hand writes.
  const GuestPtr<be_u32> handle = request->handle;
  const GuestPtr<be_u32> buffer_size = request->buffer_size;
  if (!Writable(handle) || (buffer_size && !Writable(buffer_size))) return kErrorInvalidParameter;
  if (request->user_index >= kLocalUsers) return kErrorInvalidParameter;
  // The cap limits only the reported size: a count of 250 gives the bytes of 100 records. The
  // count does not reach the enumerator, whose batches are empty anyway.
  const uint32_t bytes = static_cast<uint32_t>(std::min<uint32_t>(request->count, 100)) * kFriendRecordSize;
  return Hand(std::make_shared<FriendsEnumerator>(), bytes, buffer_size, handle);
}

}  // namespace vdk::system
