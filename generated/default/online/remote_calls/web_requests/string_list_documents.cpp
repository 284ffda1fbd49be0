// String-list documents: the list request's JSON answer read into a map of names to lists.
#include "online/remote_calls/web_requests/string_list_documents.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <cjson/cJSON.h>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_trees.h"
#include "online/collections/secret_strings.h"
#include "online/connections/http/http_requests.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Where an element keeps its list.
constexpr uint32_t kItems = 4;

struct JsonDelete {
  void operator()(cJSON* document) const { cJSON_Delete(document); }
};
using JsonDocument = std::unique_ptr<cJSON, JsonDelete>;

// The C string at `text` as host text, when its terminator lies within `limit` bytes of readable
// guest memory.
std::optional<std::string> GuestTextWithin(uint32_t text, uint32_t limit) {
  std::string out;
  for (uint32_t i = 0; i <= limit; ++i) {
    if (!vdk::guest::HoldsBytes(text + i, 1)) return std::nullopt;
    const char c = static_cast<char>(At<uint8_t>(text + i));
    if (c == '\0') return out;
    out.push_back(c);
  }
  return std::nullopt;
}

// The list of `node` (an array of strings) as a new vector at `items`; false (nothing kept) when
// an item is not a string or storage runs out.
bool BuildItems(const cJSON* list, uint32_t items) {
  At<strings::Vector>(items) = {};
  const int count = cJSON_GetArraySize(list);
  if (count > 0 && !containers::ContainerVectorReserve(items, static_cast<uint32_t>(count), 4))
    return false;
  for (const cJSON* item = list->child; item != nullptr; item = item->next) {
    if (!cJSON_IsString(item) || item->valuestring == nullptr) {
      ReleaseStringListItems(items);
      return false;
    }
    vdk::guest::StackLocal<strings::FrameworkString> string;
    collections::StringFromHostText(string.address(), item->valuestring);
    if (!containers::ContainerVectorPushBack32(items, string->chars)) {
      strings::StringDestroy(string.address());
      ReleaseStringListItems(items);
      return false;
    }
  }
  return true;
}

uint32_t FindName(uint32_t map, uint32_t name) {
  return strings::TreeFind(
      map, [&](uint32_t element) { return strings::StringLess(element, name); },
      [&](uint32_t element) { return strings::StringLess(name, element); });
}

// The map's entry of `name` given the list at `items` (taken over), made with a copy of the
// name when absent; an earlier list is released. False (the list released) when refused.
bool SetEntry(uint32_t map, uint32_t name, uint32_t items) {
  const uint32_t found = FindName(map, name);
  if (found != strings::TreeEnd(map)) {
    const uint32_t element = strings::TreeElement(found);
    ReleaseStringListItems(element + kItems);
    At<strings::Vector>(element + kItems) = At<strings::Vector>(items);
    return true;
  }
  const collections::TreeInsertResult inserted = collections::ContainerTreeEmplaceUnique(
      map, sizeof(StringListElement),
      [&](uint32_t element) { return strings::StringLess(name, element); },
      [&](uint32_t element) { return strings::StringLess(element, name); },
      [&](uint32_t element) {
        strings::StringCopy(element, name);
        At<strings::Vector>(element + kItems) =
            At<strings::Vector>(items);
      });
  if (!inserted.inserted) {
    ReleaseStringListItems(items);
    return false;
  }
  return true;
}

}  // namespace

void ReleaseStringListItems(uint32_t items) {
  const strings::Vector& v = At<strings::Vector>(items);
  const uint32_t first = v.first;
  const uint32_t last = v.last;
  for (uint32_t at = first; first != 0 && at < last; at += 4)
    strings::StringDestroy(at);
  containers::ContainerVectorRelease(items);
}

bool StringListMapInit(uint32_t map) {
  vdk::guest::Enter<"StringListMapInit">();
  return collections::ContainerTreeInit(map);
}

void StringListMapDestroy(uint32_t map) {
  vdk::guest::Enter<"StringListMapDestroy">();
  collections::ContainerTreeDestroy(map, [](uint32_t element) {
    ReleaseStringListItems(element + kItems);
    strings::StringDestroy(element);
  });
}

uint32_t StringListMapFind(uint32_t map, const char* name) {
  vdk::guest::StackLocal<strings::FrameworkString> key;
  collections::StringFromHostText(key.address(), name);
  const uint32_t node = FindName(map, key.address());
  strings::StringDestroy(key.address());
  if (node == strings::TreeEnd(map)) return 0;
  return strings::TreeElement(node) + kItems;
}

int32_t ParseStringListMap(uint32_t text, uint32_t map) {
  vdk::guest::Enter<"ParseStringListMap">();
  if (text == 0) return -1;
  const std::optional<std::string> host =
      GuestTextWithin(text, connections::CurrentHttpResponseLimits().body_bytes);
  if (!host) return -1;
  const JsonDocument document(cJSON_ParseWithLength(host->data(), host->size()));
  if (document == nullptr || !cJSON_IsArray(document.get())) return -1;
  const int count = cJSON_GetArraySize(document.get());
  for (const cJSON* element = document->child; element != nullptr; element = element->next) {
    // cJSON_GetObjectItem compares member names without regard to case.
    const cJSON* name = cJSON_GetObjectItem(element, kStringListNameMember);
    if (name == nullptr || !cJSON_IsString(name) || name->valuestring == nullptr) break;
    const cJSON* list = cJSON_GetObjectItem(element, kStringListItemsMember);
    if (list == nullptr || !cJSON_IsArray(list)) break;
    vdk::guest::StackLocal<strings::Vector> items;
    if (!BuildItems(list, items.address())) break;
    vdk::guest::StackLocal<strings::FrameworkString> key;
    collections::StringFromHostText(key.address(), name->valuestring);
    const bool set = SetEntry(map, key.address(), items.address());
    strings::StringDestroy(key.address());
    if (!set) break;
  }
  return At<strings::OrderedTree>(map).size == static_cast<uint32_t>(count) ? 0 : -1;
}

int32_t ParseStringListReply(uint32_t text, uint32_t map) {
  vdk::guest::Enter<"ParseStringListReply">();
  // Read into a map of its own first, so a refused answer loses nothing of the target's.
  vdk::guest::StackLocal<strings::OrderedTree> fresh;
  if (!StringListMapInit(fresh.address())) return -1;
  if (ParseStringListMap(At<strings::FrameworkString>(text).chars, fresh.address()) != 0) {
    StringListMapDestroy(fresh.address());
    return -1;
  }
  // An answer that names nothing ends its request as holding no data, a failure: the target keeps
  // what it had.
  if (At<strings::OrderedTree>(fresh.address()).size == 0) {
    StringListMapDestroy(fresh.address());
    return 0;
  }
  if (At<strings::OrderedTree>(map).head != 0) StringListMapDestroy(map);
  // The tree's nodes name its head node, never the 8-byte record, so the record's words move.
  At<strings::OrderedTree>(map) = At<strings::OrderedTree>(fresh.address());
  return static_cast<int32_t>(At<strings::OrderedTree>(map).size);
}

}  // namespace tavo::online::remote_calls
