// Window property stores kept in memory. Each window that has a store carries a serial number of
// ours in its SDL window data; a store stays registered while some live window carries its
// serial, so a later window that happens to get the same id or address never inherits it.
#include "desktop/window_property_store.h"

#include <map>
#include <mutex>

namespace tavo::desktop {
namespace {

constexpr const char* kSerialKey = "tavo.property_store";

class MemoryPropertyStore final : public PropertyStore {
 public:
  bool GetValue(PropertyId id, PropertyValue& value) override {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(id);
    value = it == values_.end() ? PropertyValue() : PropertyValue(it->second);
    return true;
  }
  bool SetValue(PropertyId id, const PropertyValue& value) override {
    std::lock_guard lock(mutex_);
    if (value) {
      values_[id] = *value;
    } else {
      values_.erase(id);
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<PropertyId, std::string> values_;
};

struct RegisteredStore {
  uint32_t window_id;
  std::shared_ptr<PropertyStore> store;
};

struct StoreRegistry {
  std::mutex mutex;
  uintptr_t last_serial = 0;
  std::map<uintptr_t, RegisteredStore> by_serial;
};

StoreRegistry& Registry() {
  static StoreRegistry registry;
  return registry;
}

uintptr_t SerialOf(SDL_Window* window) {
  return reinterpret_cast<uintptr_t>(SDL_GetWindowData(window, kSerialKey));
}

bool WindowAlive(uintptr_t serial, uint32_t window_id) {
  SDL_Window* window = SDL_GetWindowFromID(window_id);
  return window != nullptr && SerialOf(window) == serial;
}

}  // namespace

std::shared_ptr<PropertyStore> GetPropertyStoreForWindow(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  const uint32_t window_id = SDL_GetWindowID(window);
  if (window_id == 0 || SDL_GetWindowFromID(window_id) != window) return nullptr;

  StoreRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.by_serial, [](const auto& entry) {
    return !WindowAlive(entry.first, entry.second.window_id);
  });
  uintptr_t serial = SerialOf(window);
  if (serial == 0 || !registry.by_serial.contains(serial)) {
    serial = ++registry.last_serial;
    SDL_SetWindowData(window, kSerialKey, reinterpret_cast<void*>(serial));
    registry.by_serial[serial] = {window_id, std::make_shared<MemoryPropertyStore>()};
  }
  return registry.by_serial[serial].store;
}

}  // namespace tavo::desktop
