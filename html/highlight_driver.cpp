#include "html/highlight_driver.h"

#include <QAction>

#include "app/action_manager.h"
#include "app/main_window.h"
#include "app/rich_edit.h"
#include "html/html_to_rtf.h"

namespace {

const QString kSection = QStringLiteral("Editor");
const QString kKey = QStringLiteral("HTMLHight");

}  // namespace

void THtmlHighlighting::HighlightHTML() {
    TRichEdit* memo = form_.Memo1;
    const int caret = memo->SelStart();
    const int first_visible = memo->FirstVisibleLine();
    const auto on_change = memo->OnChange;
    memo->OnChange = nullptr;
    try {
        std::string rtf;
        StringSink stream(rtf);
        WriteHtmlRtf(memo->Text(), stream);
        memo->PlainText = false;
        memo->Lines().BeginUpdate();
        try {
            memo->Lines().LoadFromStream(rtf);
            // The load keeps the view where it was; this puts it back should it have moved.
            memo->LineScroll(first_visible - memo->FirstVisibleLine());
        } catch (...) {
            memo->Lines().EndUpdate();
            throw;
        }
        memo->Lines().EndUpdate();
    } catch (...) {
        // A colouring that fails leaves the document as it was, uncoloured where it failed;
        // the user is not bothered with it.
    }
    memo->PlainText = true;
    memo->SetSelStart(caret);
    memo->OnChange = on_change;
}

void THtmlHighlighting::HTMLHightExecute() {
    QAction* action = form_.ActionManager1->Action("HTMLHight");
    TRichEdit* memo = form_.Memo1;
    if (!form_.HtmlHighlightOn) {
        action->setChecked(true);
        form_.HtmlHighlightOn = true;
        HighlightHTML();
        form_.Settings->WriteBool(kSection, kKey, true);
        return;
    }
    memo->PlainText = true;
    action->setChecked(false);
    form_.HtmlHighlightOn = false;
    form_.Settings->WriteBool(kSection, kKey, false);
    // The text goes round exactly as it is: the mode must not add a line break to it.
    const std::string stream = memo->Text();
    memo->Clear();
    memo->Lines().LoadFromStream(stream);
}
