#pragma once
// The base of a windowed application: its UI context, its name and the
// command-line options it declares. The process entry calls OnInitialize
// before the loop and OnDestroy after it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tern::ui {

class WindowedAppContext;

class WindowedApp {
  public:
    virtual ~WindowedApp() = default;
    WindowedApp(const WindowedApp&) = delete;
    WindowedApp& operator=(const WindowedApp&) = delete;

    WindowedAppContext& app_context() const { return app_context_; }
    const std::string& name() const { return name_; }
    const std::string& positional_options_usage() const { return positional_options_usage_; }
    const std::vector<std::string>& positional_options() const { return positional_options_; }
    std::map<std::string, std::string>& options() { return options_; }

    virtual bool OnInitialize() = 0;
    virtual void OnDestroy() {}

  protected:
    WindowedApp(WindowedAppContext& context, std::string_view name,
                std::string_view positional_options_usage = {})
        : app_context_(context), name_(name), positional_options_usage_(positional_options_usage) {}
    void AddPositionalOption(std::string_view name) { positional_options_.emplace_back(name); }

  private:
    WindowedAppContext& app_context_;
    std::string name_;
    std::string positional_options_usage_;
    std::vector<std::string> positional_options_;
    std::map<std::string, std::string> options_;
};

}  // namespace tern::ui
