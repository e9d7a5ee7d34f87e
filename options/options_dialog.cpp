/*
 * Builds the two-page options dialog and ties its controls to the running program. FormShow copies
 * the live state into the controls, and from then on a control's handler passes its new value
 * straight to the main window, the other dialogs or the settings. The extension boxes work
 * differently: they have no handlers, and only Button3Click writes them to the desktop, after
 * which they are set again from what the desktop answers. extension_boxes_ runs parallel to
 * kExtensions, and lookups rely on that shared order.
 */
#include "options/options_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "editor/rich_edit.h"
#include "platform/file_associations.h"
#include "ui/dialogs.h"
#include "ui/exception_guard.h"
#include "ui/settings.h"
#include "ui/status_bar.h"
#include "ui/texts.h"
#include "ui/transparency.h"

namespace {

// The extensions in the order of their boxes, which is also the order they are read in.
const QStringList kExtensions = {"bak", "ini", "txt", "lst", "inf", "pas", "php", "log"};
// "Применить" writes them in this order, "php" first.
const QStringList kWriteOrder = {"php", "bak", "ini", "txt", "lst", "inf", "pas", "log"};

const QString kNotFollowed = QStringLiteral(
    "Рабочий стол по-прежнему открывает файлы %1 другой программой: их флажки сняты.");

// The slider clamps to these bounds, so TB1Change never passes on a level below 35 or above 255.
constexpr int kLeastLevel = 35;
constexpr int kMostLevel = 255;

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The dialog's other buttons pass Enter on: it closes the dialog wherever the focus is.
QPushButton* PlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Only builds the widgets; FormShow loads the live state. The two callbacks are stored but not
// called here, so making this dialog does not make the others.
TOPT::TOPT(const WindowParts& window, QToolBar& tool_bar, std::function<TToolDialog&()> before,
           std::function<TToolDialog&()> after)
    : TToolDialog(window, QStringLiteral("Настройка программы..."), QSize(537, 289)),
      tool_bar_(tool_bar),
      before_(std::move(before)),
      after_(std::move(after)) {
    setObjectName(QStringLiteral("OPT"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("preferences-system"),
                                   QIcon(QStringLiteral(":/icons/preferences-system.svg"))));
    SetAlphaBlend(true);

    PageControl1 = new QTabWidget(this);
    // The pages are built without a parent; addTab gives them to the tab widget, which then owns
    // them.
    TabSheet1 = BuildInterfacePage();
    TabSheet2 = BuildAssociationsPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Итерфейс"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Файловые ассоциации"));
    PageControl1->setCurrentIndex(0);

    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button1Click(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
}

QWidget* TOPT::BuildInterfacePage() {
    auto* page = new QWidget;
    GroupBox1 = new QGroupBox(QStringLiteral("Интерфейс"), page);
    AB1 = new QCheckBox(QStringLiteral("Использовать прозрачность окна"), GroupBox1);
    TB1 = new QSlider(Qt::Horizontal, GroupBox1);
    TB1->setRange(kLeastLevel, kMostLevel);
    TB1->setValue(kLeastLevel);
    TB1->setTickPosition(QSlider::NoTicks);
    Panel1 = new QCheckBox(QStringLiteral("Показывать панель инструментов"), GroupBox1);
    Status1 = new QCheckBox(QStringLiteral("Показывать панель статуса"), GroupBox1);
    Button2 = PlainButton(QStringLiteral("Выбор..."), GroupBox1);

    auto* level = new QHBoxLayout;
    // The words measure transparency, not the level: MAX stands at the slider's low end, 35, and
    // MIN at 255.
    level->addWidget(BoldLabel(QStringLiteral("MAX"), GroupBox1));
    level->addWidget(TB1, 1);
    level->addWidget(BoldLabel(QStringLiteral("MIN"), GroupBox1));
    auto* color = new QHBoxLayout;
    color->addWidget(new QLabel(QStringLiteral("Цвет окна редактирования:"), GroupBox1));
    color->addWidget(Button2);
    color->addStretch();
    auto* controls = new QVBoxLayout(GroupBox1);
    controls->addWidget(AB1);
    controls->addWidget(new QLabel(QStringLiteral("Степень прозрачности:"), GroupBox1));
    controls->addLayout(level);
    controls->addWidget(Panel1);
    controls->addWidget(Status1);
    controls->addLayout(color);
    controls->addStretch();
    (new QVBoxLayout(page))->addWidget(GroupBox1);

    // Connected after the initial values are set, so that building the page runs no handler and
    // changes nothing in the program.
    ConnectGuarded(AB1, &TOPT::AB1Click);
    ConnectGuarded(Panel1, &TOPT::Panel1Click);
    ConnectGuarded(Status1, &TOPT::Status1Click);
    connect(TB1, &QSlider::valueChanged, this, [this] { RunGuarded([this] { TB1Change(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button2Click(); }); });
    return page;
}

QWidget* TOPT::BuildAssociationsPage() {
    auto* page = new QWidget;
    GroupBox2 = new QGroupBox(QStringLiteral("Типы файлов"), page);
    auto* boxes = new QGridLayout;
    // Four to a column: "bak" to "lst", then "inf" to "log".
    for (qsizetype i = 0; i < kExtensions.size(); ++i) {
        // The index is both the key into extension_boxes_ and the grid place: "pas" is 5, so it
        // stands in row 1 of column 1.
        auto* box = new QCheckBox(kExtensions[i], GroupBox2);
        extension_boxes_.append(box);
        boxes->addWidget(box, static_cast<int>(i % 4), static_cast<int>(i / 4));
    }
    UnKnovN = new QCheckBox(QStringLiteral("Неизвестные типы файлов"), GroupBox2);
    UnKnovN->setEnabled(false);
    Button3 = PlainButton(QStringLiteral("Применить"), GroupBox2);
    auto* apply = new QHBoxLayout;
    apply->addStretch();
    apply->addWidget(Button3);
    auto* controls = new QVBoxLayout(GroupBox2);
    controls->addLayout(boxes);
    controls->addWidget(UnKnovN);
    controls->addStretch();
    controls->addLayout(apply);
    (new QVBoxLayout(page))->addWidget(GroupBox2);

    // Associating and restoring throw std::runtime_error when a write fails, and Qt does not
    // support exceptions leaving a slot, so the click goes through RunGuarded.
    connect(Button3, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button3Click(); }); });
    return page;
}

// Uses toggled, which also fires when code calls setChecked; that is why Load has to block the
// signal.
void TOPT::ConnectGuarded(QCheckBox* box, void (TOPT::*handler)()) {
    connect(box, &QCheckBox::toggled, this,
            [this, handler] { RunGuarded([=, this] { (this->*handler)(); }); });
}

// Null for an extension outside kExtensions. The callers here use the result unchecked, which
// holds because they pass only members of that list.
QCheckBox* TOPT::ExtensionBox(const QString& ext) const {
    const qsizetype at = kExtensions.indexOf(ext);
    return at >= 0 ? extension_boxes_[at] : nullptr;
}

// Calling this may create the neighbouring dialogs, so call it only when there is a transparency
// change to hand out.
QList<TToolDialog*> TOPT::OtherWindows() {
    return {&before_(), this, &after_()};
}

// The signal is blocked while the box changes and the handler is then called directly, so it runs
// exactly once; an equal value runs nothing.
void TOPT::Load(QCheckBox* box, bool checked, void (TOPT::*handler)()) {
    if (box->isChecked() == checked) {
        return;
    }
    {
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
    (this->*handler)();
}

void TOPT::FormShow() {
    ReadAssociations();
    Load(AB1, Window().transparency.On(), &TOPT::AB1Click);
    // The old position is compared with the slider's value after clamping. From 35, a live level
    // of 200 moves the slider and runs TB1Change once; a live level of 35 runs nothing.
    const int position = TB1->value();
    {
        const QSignalBlocker blocker(TB1);
        TB1->setValue(Window().transparency.Level());
    }
    if (TB1->value() != position) {
        TB1Change();
    }
    // isVisibleTo ignores whether the main window itself is shown, so a bar does not count as
    // switched off merely because its window is hidden.
    Load(Panel1, tool_bar_.isVisibleTo(Window().window), &TOPT::Panel1Click);
    Load(Status1, Window().status_bar.isVisibleTo(Window().window), &TOPT::Status1Click);
    // The constructor turned blending on, and Load skips AB1Click when the box already matches.
    // Without this line a dialog opened with transparency off would stay blended.
    SetAlphaBlend(AB1->isChecked());
}

void TOPT::AB1Click() {
    const bool on = AB1->isChecked();
    Window().transparency.SetOn(on);
    for (TToolDialog* window : OtherWindows()) {
        window->SetAlphaBlend(on);
    }
}

// The level is handed out even while transparency is off. With the slider's default tracking this
// runs at each step of a drag, not just on release.
void TOPT::TB1Change() {
    const int level = TB1->value();
    Window().transparency.SetLevel(level);
    for (TToolDialog* window : OtherWindows()) {
        window->SetAlphaBlendValue(level);
    }
}

void TOPT::Panel1Click() {
    tool_bar_.setVisible(Panel1->isChecked());
    Window().settings.Write(setting::kShowPanel, Panel1->isChecked());
}

void TOPT::Status1Click() {
    Window().status_bar.setVisible(Status1->isChecked());
    Window().settings.Write(setting::kShowStatus, Status1->isChecked());
}

void TOPT::Button2Click() {
    QColor color = Window().editor.Color();
    // The current colour goes in as the starting value; the editor is touched only when the call
    // returns true.
    if (Window().dialogs.ChooseColor(color)) {
        Window().editor.SetColor(color);
    }
}

void TOPT::Button1Click() {
    accept();
}

void TOPT::ReadAssociations() {
    const QString program = QCoreApplication::applicationFilePath();
    for (qsizetype i = 0; i < kExtensions.size(); ++i) {
        // Answered by reading the desktop's files, without starting xdg-mime for each extension.
        if (platform::IsAssociated(kExtensions[i], program)) {
            extension_boxes_[i]->setChecked(true);
        }
    }
}

void TOPT::Button3Click() {
    // Extensions of one MIME type share one association: the type opens with the program when
    // any of its extensions is checked, whichever of them is written last.
    QStringList wanted;
    // Collected before anything is written. If "txt" and "lst" shared a type and only "txt" was
    // checked, deciding box by box would let the later restore of "lst" undo the association.
    for (const QString& ext : kExtensions) {
        if (ExtensionBox(ext)->isChecked()) {
            wanted.append(platform::FileTypeOf(ext));
        }
    }
    // A write that throws ends the loop: associations already written stay, and the boxes are not
    // refreshed.
    for (const QString& ext : kWriteOrder) {
        if (wanted.contains(platform::FileTypeOf(ext))) {
            AssociateExtension(ext);
        } else {
            RestoreExtension(ext);
        }
    }
    ShowWhatTheDesktopOpens(wanted);
}

// A written association is worth nothing if the desktop does not follow it (another program's
// default that it reads first, a path it cannot start): each box shows what the desktop answers,
// and a refused one is named.
void TOPT::ShowWhatTheDesktopOpens(const QStringList& wanted) {
    const QString program = QCoreApplication::applicationFilePath();
    // One answer per MIME type, since each question may start xdg-mime and wait for it up to 30
    // seconds.
    QHash<QString, bool> opens;
    QStringList refused;
    for (const QString& ext : kExtensions) {
        const QString type = platform::FileTypeOf(ext);
        if (!opens.contains(type)) {
            opens.insert(type, platform::DesktopOpensWith(ext, program));
        }
        // Extensions of one type end up checked or unchecked together, whatever was clicked.
        ExtensionBox(ext)->setChecked(opens.value(type));
        // Only a wanted type can be refused. An unwanted type that still opens with the program
        // just shows a checked box, without a message.
        if (wanted.contains(type) && !opens.value(type)) {
            refused.append(ext);
        }
    }
    if (!refused.isEmpty()) {
        Window().dialogs.Message(kNotFollowed.arg(refused.join(QStringLiteral(", "))),
                                 texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void TOPT::AssociateExtension(const QString& ext) {
    platform::Associate(ext, QCoreApplication::applicationFilePath());
}

// Needs no program path: the entry is removed from the defaults by its fixed id.
void TOPT::RestoreExtension(const QString& ext) {
    platform::Restore(ext);
}
