// The base of a windowed application: its UI context, its name and the positional options of its
// command line. The program's entry creates one, fills in the parsed options, and drives it
// through OnInitialize, the UI message loop and OnDestroy.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vdk::ui {

class WindowedAppContext;

class WindowedApp {
 public:
  virtual ~WindowedApp() = default;
  WindowedApp(const WindowedApp&) = delete;
  WindowedApp& operator=(const WindowedApp&) = delete;

  // Runs the start-up; false ends the program with exit code 1 before the message loop.
  virtual bool OnInitialize() = 0;
  // Tear-down after the message loop returned.
  virtual void OnDestroy() {}

  WindowedAppContext& app_context() const { return *app_context_; }
  const std::string& name() const { return name_; }
  const std::string& positional_options_usage() const { return positional_options_usage_; }
  const std::vector<std::string>& positional_option_names() const {
    return positional_option_names_;
  }
  const std::map<std::string, std::string>& parsed_positional_options() const {
    return parsed_positional_options_;
  }
  void set_parsed_positional_options(std::map<std::string, std::string> options) {
    parsed_positional_options_ = std::move(options);
  }

 protected:
  WindowedApp(WindowedAppContext& app_context, std::string name,
              std::string positional_options_usage = {},
              std::vector<std::string> positional_option_names = {})
      : app_context_(&app_context),
        name_(std::move(name)),
        positional_options_usage_(std::move(positional_options_usage)),
        positional_option_names_(std::move(positional_option_names)) {}

 private:
  WindowedAppContext* app_context_;
  std::string name_;
  std::string positional_options_usage_;
  std::vector<std::string> positional_option_names_;
  std::map<std::string, std::string> parsed_positional_options_;
};

// Maps positional arguments to the declared option names in order: extra arguments are ignored,
// names without an argument get no entry.
inline std::map<std::string, std::string> MapPositionalOptions(
    const std::vector<std::string>& names, const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> options;
  for (size_t i = 0; i < names.size() && i < arguments.size(); ++i) options[names[i]] = arguments[i];
  return options;
}

}  // namespace vdk::ui
