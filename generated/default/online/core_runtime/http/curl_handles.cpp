// libcurl handles kept as kernel objects of the process handle table.
#include "online/core_runtime/http/curl_handles.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vdkruntime/kernel/handles.h>

namespace tavo::online::core_runtime {
namespace {

// Keeps easy, multi and share handles and header lists in the handle table as objects that free
// them, while callers hold 32-bit numbers. The template serves the multi and share kinds; an easy
// handle has its own class, because libcurl keeps pointers to string lists that must outlive its
// use of them. The public functions look an object up by type and pass the work to it. When a list
// is swapped, libcurl gets the new one first and the old one is released afterwards.
template <typename Handle, auto kCleanup>
class CurlHandleObject final : public vdk::kernel::KernelObject {
 public:
  explicit CurlHandleObject(Handle* handle) : handle_(handle) {}
  ~CurlHandleObject() override { kCleanup(handle_); }
  CurlHandleObject(const CurlHandleObject&) = delete;
  CurlHandleObject& operator=(const CurlHandleObject&) = delete;

  std::string_view KindName() const override { return "libcurl handle"; }
  Handle* get() const { return handle_; }

 private:
  Handle* handle_;
};

// Zeroes the lines of a list before it is freed.
void WipeLines(curl_slist* list) {
  for (curl_slist* item = list; item != nullptr; item = item->next) {
    // Volatile makes the writes count as visible effects; otherwise the compiler could drop them,
    // since the memory is freed right after.
    volatile char* text = item->data;
    // Each byte is tested before it is zeroed, so the loop ends at the line's own terminator: for
    // "ab" it clears bytes 0 and 1 and stops at 2.
    for (size_t i = 0; text[i] != 0; ++i)
      text[i] = 0;
  }
}

// Goes by size, so zero bytes inside the text do not end it early. The length stays as it was:
// callers clear or overwrite the string afterwards if they need it empty.
void WipeText(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
}

// The options every framework easy handle starts with: the empty proxy text is "no proxy"
// (without it libcurl would take one from http_proxy, https_proxy or all_proxy), and HTTPS only
// (setting the URL restricts it again).
CURLcode ApplyEasyDefaults(CURL* easy) {
  // The first failing option ends the chain, and its code is what the caller gets.
  CURLcode code = curl_easy_setopt(easy, CURLOPT_PROXY, "");
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  return code;
}

// A list of header lines; its lines are wiped when the list goes (they may carry credentials).
class HeaderListObject final : public vdk::kernel::KernelObject {
 public:
  HeaderListObject() = default;
  ~HeaderListObject() override {
    // The wipe walks the nodes, so it must come before they are freed. Both calls accept the null
    // of a list that never got a line.
    WipeLines(list_);
    curl_slist_free_all(list_);
  }
  HeaderListObject(const HeaderListObject&) = delete;
  HeaderListObject& operator=(const HeaderListObject&) = delete;

  std::string_view KindName() const override { return "libcurl header list"; }
  curl_slist* get() const { return list_; }

  bool Append(const std::string& line) {
    std::lock_guard lock(mutex_);
    // libcurl copies the text up to its first zero byte. Appending to a non-empty list returns the
    // same head, so a list already given to an easy handle keeps its address while it grows.
    curl_slist* longer = curl_slist_append(list_, line.c_str());
    // On failure libcurl leaves the old list intact, so list_ must not be overwritten with the
    // null.
    if (longer == nullptr) return false;
    list_ = longer;
    return true;
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    // The lines are copied under the lock, so the caller's vector does not change with later
    // appends.
    std::vector<std::string> lines;
    for (const curl_slist* item = list_; item != nullptr; item = item->next)
      lines.emplace_back(item->data);
    return lines;
  }

 private:
  std::mutex mutex_;
  curl_slist* list_ = nullptr;
};

// An easy handle's object also keeps the name answers libcurl reads at a transfer's start. The
// proxy's name and port are among them: the answers are wiped when replaced or freed.
class EasyObject final : public vdk::kernel::KernelObject {
 public:
  explicit EasyObject(CURL* handle) : handle_(handle) {}
  ~EasyObject() override {
    // The easy handle goes first because it still points at the lists. The header list's reference
    // is dropped after this body, when the members are destroyed.
    curl_easy_cleanup(handle_);
    WipeLines(list_);
    curl_slist_free_all(list_);
    for (std::string& entry : entries_)
      WipeText(entry);
  }
  EasyObject(const EasyObject&) = delete;
  EasyObject& operator=(const EasyObject&) = delete;

  std::string_view KindName() const override { return "libcurl handle"; }
  CURL* get() const { return handle_; }

  // libcurl's options back to its defaults, then the framework's (ApplyEasyDefaults); the name
  // answers, the server answer and the header list kept for the old options go with them.
  CURLcode Reset() {
    std::lock_guard lock(mutex_);
    // The reset makes libcurl forget its pointers to the name answers and the header list; only
    // then may they be freed below.
    curl_easy_reset(handle_);
    WipeLines(list_);
    curl_slist_free_all(list_);
    list_ = nullptr;
    for (std::string& entry : entries_) {
      WipeText(entry);
      entry.clear();
    }
    server_ = CurlServerAnswer{};
    headers_.reset();
    // This has to come last, since the reset above also cleared the proxy and protocol options.
    return ApplyEasyDefaults(handle_);
  }

  void Keep(CurlServerAnswer answer) {
    std::lock_guard lock(mutex_);
    server_ = std::move(answer);
  }
  CurlServerAnswer server() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while another thread replaces
    // the answer.
    return server_;
  }

  CURLcode UseHeaders(std::shared_ptr<HeaderListObject> headers) {
    std::lock_guard lock(mutex_);
    const CURLcode code = curl_easy_setopt(handle_, CURLOPT_HTTPHEADER,
                                           headers == nullptr ? nullptr : headers->get());
    // The assignment may free the former list, so it waits until libcurl has taken the new
    // pointer. On an error headers_ still holds the former list.
    if (code == CURLE_OK) headers_ = std::move(headers);
    return code;
  }

  CURLcode Pin(CurlPinnedName which, const std::string& entry) {
    std::lock_guard lock(mutex_);
    WipeText(entries_[static_cast<uint32_t>(which)]);
    entries_[static_cast<uint32_t>(which)] = entry;
    // CURLOPT_RESOLVE takes one list for the whole handle, so changing one name rebuilds it from
    // both entries. With a server entry kept, pinning the proxy gives two lines, server first;
    // pinning "" for the server then leaves one. With both empty the list stays null.
    curl_slist* list = nullptr;
    for (const std::string& line : entries_) {
      if (line.empty()) continue;
      curl_slist* longer = curl_slist_append(list, line.c_str());
      if (longer == nullptr) {
        // The partial list belongs to this call alone; list_ is untouched, so the list libcurl
        // already has remains valid.
        WipeLines(list);
        curl_slist_free_all(list);
        return CURLE_OUT_OF_MEMORY;
      }
      list = longer;
    }
    // libcurl stores the pointer without copying the lines, which is why the object has to own the
    // list from here on.
    const CURLcode code = curl_easy_setopt(handle_, CURLOPT_RESOLVE, list);
    if (code != CURLE_OK) {
      WipeLines(list);
      curl_slist_free_all(list);
      return code;
    }
    WipeLines(list_);
    curl_slist_free_all(list_);  // libcurl holds the new list now
    list_ = list;
    return CURLE_OK;
  }

 private:
  CURL* handle_;
  std::mutex mutex_;
  std::array<std::string, 2> entries_;
  curl_slist* list_ = nullptr;
  CurlServerAnswer server_;
  std::shared_ptr<HeaderListObject> headers_;  // the list libcurl sends, kept while it is used
};

using MultiObject = CurlHandleObject<CURLM, &curl_multi_cleanup>;
using ShareObject = CurlHandleObject<CURLSH, &curl_share_cleanup>;

template <typename Object, typename Handle>
uint32_t Insert(Handle* handle) {
  if (handle == nullptr) return 0;
  // The object cleans the libcurl handle up also when the table refuses it.
  return vdk::kernel::HandleTable::Get().Insert(std::make_shared<Object>(handle));
}

template <typename Object>
auto* Of(uint32_t handle) {
  // The object reference is dropped on return, so the raw pointer may be used only while the
  // handle stays open.
  const std::shared_ptr<Object> object = vdk::kernel::HandleTable::Get().Lookup<Object>(handle);
  return object == nullptr ? nullptr : object->get();
}

}  // namespace

uint32_t NewCurlEasyHandle() {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return 0;
  // No object owns the handle yet, so a failure here has to clean it up by hand. Applying the
  // options before the insert also means no easy handle enters the table without them.
  if (ApplyEasyDefaults(easy) != CURLE_OK) {
    curl_easy_cleanup(easy);
    return 0;
  }
  return Insert<EasyObject>(easy);
}

uint32_t NewCurlMultiHandle() {
  return Insert<MultiObject>(curl_multi_init());
}

uint32_t NewCurlShareHandle() {
  return Insert<ShareObject>(curl_share_init());
}

CURLcode ResetCurlEasyHandle(uint32_t handle) {
  // The local shared pointer keeps the object alive through the call even if another thread closes
  // the handle meanwhile.
  const std::shared_ptr<EasyObject> object =
      vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle);
  if (object == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
  return object->Reset();
}

CURL* CurlEasyOf(uint32_t handle) {
  return Of<EasyObject>(handle);
}

CURLM* CurlMultiOf(uint32_t handle) {
  return Of<MultiObject>(handle);
}

CURLSH* CurlShareOf(uint32_t handle) {
  return Of<ShareObject>(handle);
}

CURLcode PinCurlName(uint32_t handle, CurlPinnedName which, const std::string& entry) {
  const std::shared_ptr<EasyObject> object =
      vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle);
  if (object == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
  return object->Pin(which, entry);
}

bool KeepCurlServerAnswer(uint32_t handle, CurlServerAnswer answer) {
  const std::shared_ptr<EasyObject> object =
      vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle);
  if (object == nullptr) return false;
  object->Keep(std::move(answer));
  return true;
}

CurlServerAnswer CurlServerAnswerOf(uint32_t handle) {
  const std::shared_ptr<EasyObject> object =
      vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle);
  return object == nullptr ? CurlServerAnswer{} : object->server();
}

uint32_t AppendCurlHeaderLine(uint32_t list, const std::string& line) {
  if (list == 0) {
    auto fresh = std::make_shared<HeaderListObject>();
    // The first line goes in before the insert, so a failure uses up no handle and a list in the
    // table has at least one line, hence a head that no longer moves.
    if (!fresh->Append(line)) return 0;
    return vdk::kernel::HandleTable::Get().Insert(std::move(fresh));
  }
  const std::shared_ptr<HeaderListObject> object =
      vdk::kernel::HandleTable::Get().Lookup<HeaderListObject>(list);
  // A 0 here does not close the list, so a caller should keep its old handle until it has seen a
  // non-zero result.
  if (object == nullptr || !object->Append(line)) return 0;
  return list;
}

std::vector<std::string> CurlHeaderLinesOf(uint32_t list) {
  const std::shared_ptr<HeaderListObject> object =
      vdk::kernel::HandleTable::Get().Lookup<HeaderListObject>(list);
  return object == nullptr ? std::vector<std::string>{} : object->Lines();
}

CURLcode SetCurlHeaderList(uint32_t handle, uint32_t list) {
  const std::shared_ptr<EasyObject> easy =
      vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle);
  if (easy == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
  std::shared_ptr<HeaderListObject> headers;
  // List 0 leaves the pointer empty, which removes the header option. An unknown non-zero list is
  // refused before libcurl is called, so the headers already in use stay.
  if (list != 0) {
    headers = vdk::kernel::HandleTable::Get().Lookup<HeaderListObject>(list);
    if (headers == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
  }
  return easy->UseHeaders(std::move(headers));
}

bool CloseCurlHandle(uint32_t handle) {
  if (vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<HeaderListObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<MultiObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<ShareObject>(handle) == nullptr) {
    return false;  // not a libcurl handle: another kind's handle stays open
  }
  return vdk::kernel::HandleTable::Get().Close(handle);
}

}  // namespace tavo::online::core_runtime
