#pragma once

class TForm1;

// While a plug-in runs, the functions the editor offers plug-ins act on this window.
class PluginCallScope {
public:
    explicit PluginCallScope(TForm1& form);
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;

private:
    TForm1* previous_;
};
