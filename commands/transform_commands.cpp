#include "commands/transform_commands.h"

#include "app/action_manager.h"
#include "app/ansi.h"
#include "app/main_window.h"
#include "app/rich_edit.h"
#include "commands/gstring_dialog.h"
#include "commands/ots_dialog.h"
#include "platform/keyboard_layout.h"

TTransformCommands::TTransformCommands(TForm1& form, const Clock& clock)
    : form_(form), clock_(clock), stamps_(QLocale::system()) {}

void TTransformCommands::Connect() {
    TActionManager& actions = *form_.ActionManager1;
    actions.Connect("StringIn", [this] { StrInSClick(); });
    actions.Connect("Otstup", [this] { otswClick(); });
    actions.Connect("DMG", [this] { DMYYYYClick(); });
    actions.Connect("DeyOfWeek", [this] { DEYWEEEEEKClick(); });
    actions.Connect("Mounth", [this] { MOUUUTClick(); });
    actions.Connect("HMS", [this] { TIMMMMMINUTESClick(); });
    actions.Connect("HourM", [this] { TEMEMINMClick(); });
    actions.Connect("MorningOrNight", [this] { UTROILIVECHERClick(); });
    actions.Connect("DataTime", [this] { STANDARTClick(); });
    actions.Connect("FullFormat", [this] { FULLLLLClick(); });
    actions.Connect("RUSs", [this] { RUSClick(); });
    actions.Connect("ENGg", [this] { ENGClick(); });
}

void TTransformCommands::StrInSClick() {
    form_.GString->exec();
}

void TTransformCommands::otswClick() {
    form_.OTS->exec();
}

void TTransformCommands::Insert(const QString& stamp) {
    form_.Memo1->SetSelText(ToAnsi(stamp));
}

void TTransformCommands::DMYYYYClick() {
    Insert(stamps_.ShortDate(clock_.Now().date()));
}

void TTransformCommands::DEYWEEEEEKClick() {
    Insert(stamps_.Weekday(clock_.Now().date()));
}

void TTransformCommands::MOUUUTClick() {
    Insert(stamps_.Month(clock_.Now().date()));
}

void TTransformCommands::TIMMMMMINUTESClick() {
    Insert(stamps_.LongTime(clock_.Now().time()));
}

void TTransformCommands::TEMEMINMClick() {
    Insert(stamps_.ShortTime(clock_.Now().time()));
}

void TTransformCommands::UTROILIVECHERClick() {
    Insert(stamps_.MorningOrEvening(clock_.Now().time()));
}

void TTransformCommands::STANDARTClick() {
    Insert(stamps_.Standard(clock_.Now()));
}

void TTransformCommands::FULLLLLClick() {
    Insert(stamps_.FullPhrase(clock_.Now().date()));
}

void TTransformCommands::RUSClick() {
    platform::ActivateKeyboardLayout(platform::kRussianLayout);
}

void TTransformCommands::ENGClick() {
    platform::ActivateKeyboardLayout(platform::kEnglishLayout);
}
