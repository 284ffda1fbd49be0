// Sets or removes a variable of the runtime's environment for the length of a test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <vdkruntime/platform/env.h>

namespace tavo::test {

class ScopedEnv {
 public:
  // Sets the variable to the value, or removes it when the value is nothing.
  ScopedEnv(std::string_view name, std::optional<std::string_view> value)
      : name_(name), previous_(vdk::platform::env::get(name)) {
    if (value) {
      vdk::platform::env::set(name_, *value);
    } else {
      vdk::platform::env::unset(name_);
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      vdk::platform::env::set(name_, *previous_);
    } else {
      vdk::platform::env::unset(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace tavo::test
