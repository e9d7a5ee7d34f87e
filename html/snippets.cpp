/*
 * Holds the table of HTML pieces behind the menu commands and turns a row into the bytes to
 * insert. A caller looks a row up by its action name with Find, then passes it to Compose with the
 * text for the middle. TemplateText is separate from the table and prepares the contents of a page
 * template file.
 */
#include "html/snippets.h"

#include "transform/cp1251.h"
#include "transform/line_breaks.h"

namespace snippets {
namespace {

using enum Kind;

// Rows have static storage, so the pointers and spans handed out stay valid for the whole run. A
// Fixed row leaves its closing piece empty because Compose does not read it.
constexpr Snippet kSnippets[] = {
    // Объекты
    {"MEMOTEXT", Wrap, u"<TEXTAREA Rows=20 cols=60>", u"</TEXTAREA>"},
    {"RunningString", Wrap, u"<MARQUEE BEHAVIOR=\"Alternate\">", u"</MARQUEE>"},
    {"RadioButtonn", Wrap, u"<INPUT TYPE=radio Name=genger Value=\"Ukn\">", u"</INPUT>"},
    {"CheckBoxx", Wrap, u"<INPUT Type=CheckBox CHECKED>", u"</INPUT>"},
    {"Butt", Wrap, u"<INPUT TYPE=BUTTON VALUE=\"", u"\"></INPUT>"},
    {"Frame", Wrap, u"<FRAME>", u"</FRAME>"},
    {"Edit", Wrap, u"<INPUT TYPE=text Size=40 Name=ukn Value=\"", u"\"></INPUT>"},
    // Скрипты
    {"IsTIMESCRIPT", Fixed, u"<SCRIPT LANGUAGE=\"VBSCRIPT\">Document.Write Date()</SCRIPT>", u""},
    {"BUTTONSCRIPT", Wrap,
     u"<SCRIPT language=\"VBSCRIPT\">SUB click() Alert \"Сообщение Orvanel\" end "
     u"SUB</SCRIPT><BUTTON onclick=\"click\">",
     u"</BUTTON>"},
    {"JAVASCR", Fixed,
     u"<SCRIPT LANGUAGE=\"JavaScript\">confirm(\"Вам нравится редактор Orvanel?\")</SCRIPT>", u""},
    // Шрифт
    {"KURSIV", Wrap, u"<I>", u"</I>"},
    {"FAT", Wrap, u"<B>", u"</B>"},
    {"PODCH", Wrap, u"<U>", u"</U>"},
    // The menu itself
    {"HTMLAutoWRITE", Template, u"<HTML>", u"</HTML>"},
    {"InsMusic", Sound, u"<BGSOUND src=\"", u"\">"},
    {"InsBMP", Picture, u"<IMG SRC=\"", u"\" Border=\"0\">"},
    {"Centerhtml", Wrap, u"<CENTER>", u"</CENTER>"},
    {"HIPPER", Wrap, u"<A HREF=\"Путь к файлу\">", u"</A>"},
    {"TEXT", Wrap, u"<H3 Align=\"Left\">", u"</H3>"},
    {"Comment", Wrap, u"<!--", u"-->"},
};

// Each UTF-16 unit becomes one byte, so the Cyrillic pieces take one byte a letter.
void AppendAnsi(std::string& out, std::u16string_view piece) {
    for (const char16_t c : piece) {
        out.push_back(static_cast<char>(cp1251::FromUnicode(c)));
    }
}

}  // namespace

std::span<const Snippet> All() {
    return kSnippets;
}

// The match is exact, including case, and an unknown action gives null, which the caller must test
// before Compose.
const Snippet* Find(std::string_view action) {
    for (const Snippet& snippet : kSnippets) {
        if (snippet.action == action) {
            return &snippet;
        }
    }
    return nullptr;
}

std::string Compose(const Snippet& snippet, std::string_view middle) {
    std::string text;
    AppendAnsi(text, snippet.opening);
    if (snippet.kind != Fixed) {
        // The middle goes in unconverted, so it must already be in the editor's bytes; "abc" in
        // the KURSIV row gives <I>abc</I>. A Template row is wrapped the same way.
        text.append(middle);
        AppendAnsi(text, snippet.closing);
    }
    return text;
}

std::string TemplateText(std::string_view file_bytes) {
    std::string text = transform::AsEditorText(file_bytes);
    // An empty template stays empty instead of becoming one blank line, and a text already ending
    // in CR LF gains no second break.
    if (!text.empty() && !text.ends_with("\r\n")) {
        text += "\r\n";
    }
    return text;
}

}  // namespace snippets
