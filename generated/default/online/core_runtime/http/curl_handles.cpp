// libcurl handles kept as kernel objects of the process handle table.
#include "online/core_runtime/http/curl_handles.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <vdkruntime/kernel/handles.h>

namespace tavo::online::core_runtime {
namespace {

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

// An easy handle's object also keeps the name answers libcurl reads at a transfer's start.
class EasyObject final : public vdk::kernel::KernelObject {
 public:
  explicit EasyObject(CURL* handle) : handle_(handle) {}
  ~EasyObject() override {
    curl_easy_cleanup(handle_);
    curl_slist_free_all(list_);
  }
  EasyObject(const EasyObject&) = delete;
  EasyObject& operator=(const EasyObject&) = delete;

  std::string_view KindName() const override { return "libcurl handle"; }
  CURL* get() const { return handle_; }

  void Keep(CurlServerAnswer answer) {
    std::lock_guard lock(mutex_);
    server_ = std::move(answer);
  }
  CurlServerAnswer server() {
    std::lock_guard lock(mutex_);
    return server_;
  }

  CURLcode Pin(CurlPinnedName which, const std::string& entry) {
    std::lock_guard lock(mutex_);
    entries_[static_cast<uint32_t>(which)] = entry;
    curl_slist* list = nullptr;
    for (const std::string& line : entries_) {
      if (line.empty()) continue;
      curl_slist* longer = curl_slist_append(list, line.c_str());
      if (longer == nullptr) {
        curl_slist_free_all(list);
        return CURLE_OUT_OF_MEMORY;
      }
      list = longer;
    }
    const CURLcode code = curl_easy_setopt(handle_, CURLOPT_RESOLVE, list);
    if (code != CURLE_OK) {
      curl_slist_free_all(list);
      return code;
    }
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
  const std::shared_ptr<Object> object = vdk::kernel::HandleTable::Get().Lookup<Object>(handle);
  return object == nullptr ? nullptr : object->get();
}

}  // namespace

uint32_t NewCurlEasyHandle() {
  CURL* easy = curl_easy_init();
  // The empty proxy text is "no proxy": without it libcurl would take one from http_proxy,
  // https_proxy or all_proxy.
  if (easy != nullptr && curl_easy_setopt(easy, CURLOPT_PROXY, "") != CURLE_OK) {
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

bool CloseCurlHandle(uint32_t handle) {
  if (vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<MultiObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<ShareObject>(handle) == nullptr) {
    return false;  // not a libcurl handle: another kind's handle stays open
  }
  return vdk::kernel::HandleTable::Get().Close(handle);
}

}  // namespace tavo::online::core_runtime
