// The functions the editor offers its plug-ins (include/orvanel/plugin.h). The executable exports
// them by name, so a plug-in that uses them links nothing of the editor's.
#include "plugins/plugin_api.h"

#include <string>

#include "app/main_window.h"
#include "editor/rich_edit.h"
#include "include/orvanel/plugin.h"
#include "ui/ansi.h"
#include "ui/texts.h"

namespace {

TForm1* g_form = nullptr;
// The text handed out last: it lives until the next call.
std::string g_returned;

// The editor, when `memo` is the one the running plug-in was given; null for anything else (a
// plug-in that passes the window or a stale pointer), which the functions then leave alone.
TRichEdit* Memo(void* memo) {
    return g_form != nullptr && memo == g_form->Memo1 ? g_form->Memo1 : nullptr;
}

const char* Hand(std::string text) {
    g_returned = std::move(text);
    return g_returned.c_str();
}

}  // namespace

PluginCallScope::PluginCallScope(TForm1& form) : previous_(g_form) {
    g_form = &form;
}

PluginCallScope::~PluginCallScope() {
    g_form = previous_;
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
    if (g_form != nullptr) {
        g_form->Ask().Message(FromAnsi(text != nullptr ? text : ""), texts::kMessageCaption,
                              MessageIcon::Information, MessageButtons::Ok);
    }
}
}
