// The functions the editor offers its plug-ins (include/orvanel/plugin.h). The executable exports
// them by name, so a plug-in that uses them links nothing of the editor's.
#include "plugins/plugin_api.h"

#include <string>

#include "app/ansi.h"
#include "app/main_window.h"
#include "app/rich_edit.h"
#include "app/texts.h"
#include "include/orvanel/plugin.h"

namespace {

TForm1* g_form = nullptr;
// The text handed out last: it lives until the next call.
std::string g_returned;

TRichEdit& Memo(void* memo) {
    return *static_cast<TRichEdit*>(memo);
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
    return Hand(Memo(memo).Text());
}

const char* OrvanelMemoSelText(void* memo) {
    return Hand(Memo(memo).SelText());
}

int OrvanelMemoSelStart(void* memo) {
    return Memo(memo).SelStart();
}

int OrvanelMemoSelLength(void* memo) {
    return Memo(memo).SelLength();
}

void OrvanelMemoSelect(void* memo, int start, int length) {
    Memo(memo).SetSelStart(start);
    Memo(memo).SetSelLength(length);
}

void OrvanelMemoSetSelText(void* memo, const char* text) {
    Memo(memo).SetSelText(text != nullptr ? text : "");
}

void OrvanelMemoSetText(void* memo, const char* text) {
    Memo(memo).SetText(text != nullptr ? text : "");
}

void OrvanelMessage(const char* text) {
    if (g_form != nullptr) {
        g_form->Ask().Message(FromAnsi(text != nullptr ? text : ""), texts::kMessageCaption,
                              MessageIcon::Information, MessageButtons::Ok);
    }
}
}
