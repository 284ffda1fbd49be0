// Per-window property stores: named values that belong to one window for as long as it exists,
// read and written through a small store interface, like a desktop shell's window properties.
// The taskbar relaunch properties live here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

namespace tavo::desktop {

// The application-identity properties of a window, numbered as in the desktop's property set.
enum class PropertyId : uint32_t {
  kRelaunchCommand = 2,
  kRelaunchIconResource = 3,
  kRelaunchDisplayNameResource = 4,
  kAppUserModelId = 5,
};

// A property's value: a UTF-8 string, or nothing for a property that holds no value.
using PropertyValue = std::optional<std::string>;

class PropertyStore {
 public:
  virtual ~PropertyStore() = default;
  // False when the value cannot be read; value then means nothing.
  virtual bool GetValue(PropertyId id, PropertyValue& value) = 0;
  // Nothing as the value removes the property. False when the value cannot be written.
  virtual bool SetValue(PropertyId id, const PropertyValue& value) = 0;
};

// The store of a live window, shared by every holder (each keeps its own reference, which stays
// usable after the window is gone); null when the window is null or not a live SDL window. UI
// thread only, like the window itself.
std::shared_ptr<PropertyStore> GetPropertyStoreForWindow(SDL_Window* window);

}  // namespace tavo::desktop
