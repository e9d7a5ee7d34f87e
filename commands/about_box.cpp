/*
 * Assembles the text of the about box as one string and shows it in a message box. The text is
 * built apart from the click handler, which supplies the credits, the system name and the user.
 */
#include "commands/about_box.h"

#include "commands/view_texts.h"
#include "platform/os_name.h"
#include "platform/user_name.h"
#include "ui/credits.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace {

// The box separates its lines with LF CR, but its last thanked names with CR LF.
const QString kLineBreak = QStringLiteral("\n\r");
const QString kNameBreak = QStringLiteral("\r\n");
constexpr int kThankedCount = 5;
constexpr int kUserNameLimit = 258;

}  // namespace

QString AboutText(const QStringList& credits, const QString& platform,
                  const std::variant<QString, int>& user) {
    using namespace view_texts;
    QString text = texts::kProductLine + kLineBreak;
    // An empty credits list gives an empty author here and no thanked names below, since value()
    // and mid() both accept an index past the end.
    text += kAuthorPrefix + credits.value(0) + kLineBreak;
    text += kPlatformPrefix + platform + kLineBreak;
    if (const QString* name = std::get_if<QString>(&user)) {
        text += kUserPrefix + name->left(kUserNameLimit);
    } else {
        text += kUserPrefix + kUserErrorPrefix + QString::number(std::get<int>(user));
    }
    text += kLineBreak + kLineBreak + kThanksHeading + kLineBreak;
    const QStringList thanked = credits.mid(1, kThankedCount);
    for (qsizetype i = 0; i < thanked.size(); ++i) {
        // The first name follows the heading's own break, so three names A, B, C come out as A, LF
        // CR, B, CR LF, C.
        if (i == 1) {
            text += kLineBreak;
        } else if (i > 1) {
            text += kNameBreak;
        }
        text += thanked[i];
    }
    return text;
}

void AboutClick(Dialogs& dialogs) {
    dialogs.Message(AboutText(Credits(), platform::OperatingSystemName(), platform::UserName()),
                    view_texts::kAboutCaption, MessageIcon::Information, MessageButtons::Ok);
}
