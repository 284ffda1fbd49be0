// libcurl handles kept as kernel objects of the process handle table.
#include "online/core_runtime/curl_handles.h"

#include <memory>
#include <string_view>

#include <vdkruntime/kernel/handles.h>

namespace tavo::online::core_runtime {
namespace {

// Wraps libcurl handles in kernel objects whose destructor frees them, and hands out the table's
// 32-bit number in place of the pointer. The New functions pass a fresh handle through Insert, the
// Of functions find it again by type, and CloseCurlHandle closes a number after checking its kind.
// The cleanup function is a template argument, so the easy, multi and share objects are distinct
// types even where libcurl declares their handles as the same void.
template <typename Handle, auto kCleanup>
class CurlHandleObject final : public vdk::kernel::KernelObject {
 public:
  explicit CurlHandleObject(Handle* handle) : handle_(handle) {}
  ~CurlHandleObject() override { kCleanup(handle_); }
  // A copy would run the cleanup a second time on the same handle.
  CurlHandleObject(const CurlHandleObject&) = delete;
  CurlHandleObject& operator=(const CurlHandleObject&) = delete;

  std::string_view KindName() const override { return "libcurl handle"; }
  Handle* get() const { return handle_; }

 private:
  Handle* handle_;
};

using EasyObject = CurlHandleObject<CURL, &curl_easy_cleanup>;
using MultiObject = CurlHandleObject<CURLM, &curl_multi_cleanup>;
using ShareObject = CurlHandleObject<CURLSH, &curl_share_cleanup>;

template <typename Object, typename Handle>
uint32_t Insert(Handle* handle) {
  // A failed init arrives as null; it gets no table entry and no cleanup call.
  if (handle == nullptr) return 0;
  // The object cleans the libcurl handle up also when the table refuses it.
  return vdk::kernel::HandleTable::Get().Insert(std::make_shared<Object>(handle));
}

template <typename Object>
auto* Of(uint32_t handle) {
  // The shared pointer ends with this call, so callers must keep the handle open for as long as
  // they use the raw pointer.
  const std::shared_ptr<Object> object = vdk::kernel::HandleTable::Get().Lookup<Object>(handle);
  return object == nullptr ? nullptr : object->get();
}

}  // namespace

uint32_t NewCurlEasyHandle() {
  return Insert<EasyObject>(curl_easy_init());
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

bool CloseCurlHandle(uint32_t handle) {
  if (vdk::kernel::HandleTable::Get().Lookup<EasyObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<MultiObject>(handle) == nullptr &&
      vdk::kernel::HandleTable::Get().Lookup<ShareObject>(handle) == nullptr) {
    return false;  // not a libcurl handle: another kind's handle stays open
  }
  return vdk::kernel::HandleTable::Get().Close(handle);
}

}  // namespace tavo::online::core_runtime
