#pragma once

struct WindowParts;

// While a plug-in runs, the functions the editor offers plug-ins act on this window.
class PluginCallScope {
public:
    explicit PluginCallScope(const WindowParts& window);
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;

private:
    const WindowParts* previous_;
};
