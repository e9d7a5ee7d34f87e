// The functions the editor offers its plug-ins (include/orvanel/plugin.h). The executable exports
// them by name, so a plug-in that uses them links nothing of the editor's.
#include "plugins/plugin_api.h"

#include <string>

#include "editor/rich_edit.h"
#include "include/orvanel/plugin.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/texts.h"
#include "ui/window_parts.h"

namespace {

const WindowParts* g_window = nullptr;
// The text handed out last: it lives until the next call.
std::string g_returned;

// The editor, when `memo` is the one the running plug-in was given; null for anything else (a
// plug-in that passes the window or a stale pointer), which the functions then leave alone.
TRichEdit* Memo(void* memo) {
    return g_window != nullptr && memo == &g_window->editor ? &g_window->editor : nullptr;
}

const char* Hand(std::string text) {
    g_returned = std::move(text);
    return g_returned.c_str();
}

}  // namespace

PluginCallScope::PluginCallScope(const WindowParts& window) : previous_(g_window) {
    g_window = &window;
}

PluginCallScope::~PluginCallScope() {
    g_window = previous_;
}

extern "C" {

const char* OrvanelMemoText(void* memo) {
    TRichEdit* editor = Memo(memo);
    return Hand(editor != nullptr ? editor->Text() : std::string());
}

const char* OrvanelMemoSelText(void* memo) {
    TRichEdit* editor = Memo(memo);
    return Hand(editor != nullptr ? editor->SelText() : std::string());
}

int OrvanelMemoSelStart(void* memo) {
    TRichEdit* editor = Memo(memo);
    return editor != nullptr ? editor->SelStart() : 0;
}

int OrvanelMemoSelLength(void* memo) {
    TRichEdit* editor = Memo(memo);
    return editor != nullptr ? editor->SelLength() : 0;
}

void OrvanelMemoSelect(void* memo, int start, int length) {
    if (TRichEdit* editor = Memo(memo)) {
        editor->SetSelStart(start);
        editor->SetSelLength(length);
    }
}

void OrvanelMemoSetSelText(void* memo, const char* text) {
    if (TRichEdit* editor = Memo(memo)) {
        editor->SetSelText(text != nullptr ? text : "");
    }
}

void OrvanelMemoSetText(void* memo, const char* text) {
    if (TRichEdit* editor = Memo(memo)) {
        editor->SetText(text != nullptr ? text : "");
    }
}

void OrvanelMessage(const char* text) {
    if (g_window != nullptr) {
        g_window->dialogs.Message(FromAnsi(text != nullptr ? text : ""), texts::kMessageCaption,
                                  MessageIcon::Information, MessageButtons::Ok);
    }
}
}
