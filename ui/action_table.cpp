/*
 * Holds the command table and the flat layout lists that refer to it by identifier, and hands them
 * out through read-only spans. A command's caption, shortcut and starting state are written once,
 * in kActions; the menu bar, editor popup, tool bar and hidden items only name it, so an
 * identifier must be spelled the same in each table. Find turns such a name back into its row. The
 * data is constexpr with static storage and its text comes from string literals, so spans, rows
 * and views taken from here stay valid for the whole run.
 */
#include "ui/action_table.h"

#include <array>

namespace actions {
namespace {

using enum Check;

// Rows are positional: id, caption, shortcut, hint, image, check, checked, group, enabled. What a
// row leaves out takes the default of ActionDef, so {"SaveAs", ..., "", ""} has no image, no check
// mark and starts enabled. To reach a late field the earlier ones must be spelled out: Cutq gives
// 5, None, false, 0, false only to start disabled with image 5. MMAnimatetrue and MMAnim share
// radio group 1, and just MMAnim starts checked; a group should start with one checked row.
// PoLevomu likewise starts checked among the three alignment rows, but those are Manual, so their
// handlers must move the mark.
constexpr ActionDef kActions[] = {
    // Файл
    {"Create", "Создать", "Ctrl+N", "Создать", 1},
    {"Openq", "Открыть...", "", "Открыть", 2},
    {"Save", "Сохранить", "Ctrl+S", "Сохранить", 3},
    {"SaveAs", "Сохранить как...", "", ""},
    {"SaveSelT", "Сохранить выделенный текст...", "", ""},
    {"PrintText", "Печать", "", ""},
    {"PrintPreview", "Предварительный просмотр", "", ""},
    {"Exit", "Выход", "", ""},
    // Правка
    {"Cancel", "Отмена", "", "Отмена", 8},
    {"Cutq", "Вырезать", "", "Вырезать", 5, None, false, 0, false},
    {"Copyq", "Копировать", "", "Копировать", 6, None, false, 0, false},
    {"Paste", "Вставить", "", "Вставить", 7},
    {"Delq", "Удалить", "", ""},
    {"ClearD", "Очистить документ", "", ""},
    {"PaseFromFile", "Вставить текст из файла...", "", ""},
    {"SelAll", "Выделить все", "Ctrl+A", ""},
    // Вид
    {"PoCentru", "По центру", "", "", 0, Manual},
    {"PoLevomu", "По левому краю", "", "", 0, Manual, true},
    {"PoPravomu", "По правому краю", "", "", 0, Manual},
    {"StyleXP", "Стиль &XP", "", "", 0, Manual, true},
    {"STYLESTR", "Стандартный стиль", "", "", 0, Manual},
    {"MMAnimatetrue", "Использовать тень в Главном Меню", "", "", 0, Group, false, 1},
    {"MMAnim", "Не использовать тень в Главном Меню", "", "", 0, Group, true, 1},
    // Поиск
    {"Find", "Найти...", "Ctrl+F", "Найти", 4},
    {"FindNextT", "Найти далее", "F3", ""},
    {"SearchReplace1", "Заменить...", "", "", 0, None, false, 0, false},
    // Формат
    {"WordWrap", "Перенос по словам", "", "", 0, Manual, true},
    {"Font", "Шрифт...", "", ""},
    {"SpellCheck", "Проверка орфографии", "", "Подчёркивать слова с ошибками", 0, Manual},
    // FX: Строка
    {"StringIn", "Заключить строку в...", "", ""},
    {"HUU", "Автопрокрутка текста", "", ""},
    {"DELETECPACEBARS", "Удалить все пробелы", "", ""},
    {"Otstup", "Отступ...", "", ""},
    {"InUp", "В нижний регистр", "", ""},
    {"InDown", "В верхний регистр", "", ""},
    // FX: Символы
    {"Simvol", "©", "", ""},
    {"Simas", "®", "", ""},
    {"Simoz", "™", "", ""},
    {"Charac", "Таблица символов...", "", ""},
    // FX: Кодировка
    {"WinDos", "&Win-1251 в DOS-866", "", ""},
    {"DosWin", "&DOS-866 в Win-1251", "", ""},
    {"WindowsTOKOI", "W&in-1251 в KOI8-R", "", ""},
    {"KOITOWINDOWS", "&KOI8-R в Win-1251", "", ""},
    {"WINISO", "Wi&n-1251 в ISO-8859-5", "", ""},
    {"ISOWIN", "I&SO-8859-5 в Win-1251", "", ""},
    // FX: Исправление
    {"FixEncoding", "Исправить кодировку", "", ""},
    {"Utf8ToWin", "UTF-8 → Windows-1251", "", ""},
    {"WinToUtf8", "Windows-1251 → UTF-8", "", ""},
    {"FixLayout", "Исправить раскладку", "", ""},
    // FX: Преобразование
    {"CodeMIME", "Кодировать в &MIME", "", ""},
    {"DecodeMime", "Декодировать из M&IME", "", ""},
    {"CodeUUE", "Кодировать в &UUE", "", ""},
    {"DecodeUUE", "Декодировать из UU&E", "", ""},
    {"CodeXXE", "Кодировать в &XXE", "", ""},
    {"DecodeXXE", "Декодировать из XXE", "", ""},
    {"TextInHEX", "Текст >> &HEX", "", ""},
    // FX: Раскладка клавиатуры
    {"RUSs", "Русская", "", ""},
    {"ENGg", "Английская", "", ""},
    // FX: Дата/Время
    {"DMG", "День/месяц/год", "", ""},
    {"DeyOfWeek", "День недели", "", ""},
    {"Mounth", "Месяц", "", ""},
    {"HMS", "Час/минута/секунда", "", ""},
    {"HourM", "Час/минута", "", ""},
    {"MorningOrNight", "Утро или вечер", "", ""},
    {"DataTime", "Дата/Время (стандарт)", "F5", ""},
    {"FullFormat", "Полный формат", "", ""},
    // FX: Криптография
    {"EncodeZASH", "Зашифровать...", "", ""},
    {"DECODERASH", "Дешифровать...", "", ""},
    {"Code64", "Кодировать в &Base64", "", ""},
    {"Decode64", "Декодировать из B&ase64", "", ""},
    {"XORF", "<<< &XOR >>>", "", ""},
    // FX
    {"OpenIn", "Открыть документ в...", "", ""},
    {"Buffer", "Просмотр буфера обмена", "", ""},
    {"NewWindow", "Новое окно редактора", "", ""},
    {"Statistyk", "Статистика...", "", ""},
    {"OPTIONS", "Настройка...", "", "Настройки", 12},
    // HTML: Объекты
    {"MEMOTEXT", "Поле для ввода текста", "", ""},
    {"RunningString", "Бегущая строка", "", ""},
    {"RadioButtonn", "&RadioButton", "", ""},
    {"CheckBoxx", "&CheckBox", "", ""},
    {"Butt", "Кнопка", "", ""},
    {"Frame", "&Frame", "", ""},
    {"Edit", "&Edit", "", ""},
    // HTML: Скрипты
    {"IsTIMESCRIPT", "Показ даты", "", ""},
    {"BUTTONSCRIPT", "Кнопка", "", ""},
    {"JAVASCR", "Диалог", "", ""},
    // HTML: Шрифт
    {"KURSIV", "Курсив", "", ""},
    {"FAT", "Жирный", "", ""},
    {"PODCH", "Подчеркнутый", "", ""},
    // HTML
    {"HTMLAutoWRITE", "Автооформление", "", ""},
    {"InsMusic", "Вставка фоновой музыки...", "", ""},
    {"InsBMP", "Вставка рисунка...", "", ""},
    {"Centerhtml", "Выровнять по центру", "", ""},
    {"HIPPER", "Вставка гиперссылки", "", ""},
    {"TEXT", "Вставка текста", "", ""},
    {"Comment", "Комментарий", "", ""},
    {"HTMLHight", "Подсветка синтаксиса &HTML", "", "", 0, Manual},
    {"Browserr", "Просмотр в Браузере", "Ctrl+B", "Просмотр в Браузере", 9},
    // Справка
    {"Helper", "Руководство", "", "Справка", 10},
    {"AboutPrgrm", "О программе", "", "О программе", 11},
};

// Makes an entry for a command. The id is stored without being looked up, so a misspelt one still
// compiles; it has to equal the id of a kActions row, letter case included.
constexpr MenuItem A(std::string_view id) {
    return {Entry::Action, id};
}
// Opens a submenu, and everything up to the matching kEnd belongs to it. The text here is the
// caption itself, not an id, so it has no row in kActions.
constexpr MenuItem Sub(std::string_view caption) {
    return {Entry::Submenu, caption};
}
// Separators and ends carry no text, since their kind alone says what they are; one constant of
// each serves every place in the lists.
constexpr MenuItem kSep{Entry::Separator, ""};
// Closes the submenu opened last, so each Sub needs exactly one kEnd after its contents.
constexpr MenuItem kEnd{Entry::End, ""};

// Nesting is given by order alone. In "Вид", Sub("Выравнивание") opens a second level, the three
// alignment actions fall into it, the first kEnd returns to "Вид", and the kEnd after MMAnim
// closes "Вид" and returns to the bar. Dropping or adding one kEnd would shift every later menu to
// another level. The encoding submenu of the first menu is empty here because its owner fills it,
// and its caption occurs again under "&FX", so a caption alone does not identify a submenu; its
// parent matters too.
constexpr MenuItem kMenuBar[] = {
    Sub(kFileMenu),
    A("Create"),
    A("Openq"),
    A("Save"),
    A("SaveAs"),
    A("SaveSelT"),
    Sub(kRecentSubmenu),
    {Entry::Label, kAllFilesItem},
    kEnd,
    Sub(kEncodingSubmenu),
    kEnd,
    kSep,
    A("PrintText"),
    A("PrintPreview"),
    kSep,
    A("Exit"),
    kEnd,
    Sub("Правка"),
    A("Cancel"),
    kSep,
    A("Cutq"),
    A("Copyq"),
    A("Paste"),
    A("Delq"),
    A("ClearD"),
    kSep,
    A("PaseFromFile"),
    kSep,
    A("SelAll"),
    kEnd,
    Sub("Вид"),
    Sub("Выравнивание"),
    A("PoCentru"),
    A("PoLevomu"),
    A("PoPravomu"),
    kEnd,
    kSep,
    A("StyleXP"),
    A("STYLESTR"),
    kSep,
    A("MMAnimatetrue"),
    A("MMAnim"),
    kEnd,
    Sub("Поиск"),
    A("Find"),
    A("FindNextT"),
    A("SearchReplace1"),
    kEnd,
    Sub("Формат"),
    A("WordWrap"),
    A("Font"),
    kSep,
    A("SpellCheck"),
    kEnd,
    Sub("&FX"),
    Sub("Строка"),
    A("StringIn"),
    A("HUU"),
    A("DELETECPACEBARS"),
    A("Otstup"),
    kSep,
    A("InUp"),
    A("InDown"),
    kEnd,
    Sub("Символы"),
    A("Simvol"),
    A("Simas"),
    A("Simoz"),
    kSep,
    A("Charac"),
    kEnd,
    Sub("Кодировка"),
    A("WinDos"),
    A("DosWin"),
    A("WindowsTOKOI"),
    A("KOITOWINDOWS"),
    A("WINISO"),
    A("ISOWIN"),
    kEnd,
    Sub("Исправление"),
    A("FixEncoding"),
    kSep,
    A("Utf8ToWin"),
    A("WinToUtf8"),
    kSep,
    A("FixLayout"),
    kEnd,
    Sub("Преобразование"),
    A("CodeMIME"),
    A("DecodeMime"),
    A("CodeUUE"),
    A("DecodeUUE"),
    A("CodeXXE"),
    A("DecodeXXE"),
    A("TextInHEX"),
    kEnd,
    Sub("Раскладка клавиатуры"),
    A("RUSs"),
    A("ENGg"),
    kEnd,
    Sub("Дата/Время"),
    A("DMG"),
    A("DeyOfWeek"),
    A("Mounth"),
    kSep,
    A("HMS"),
    A("HourM"),
    kSep,
    A("MorningOrNight"),
    kSep,
    A("DataTime"),
    A("FullFormat"),
    kEnd,
    Sub("Криптография"),
    A("EncodeZASH"),
    A("DECODERASH"),
    kSep,
    A("Code64"),
    A("Decode64"),
    kSep,
    A("XORF"),
    kEnd,
    A("OpenIn"),
    A("Buffer"),
    A("NewWindow"),
    kSep,
    A("Statistyk"),
    kSep,
    A("OPTIONS"),
    kEnd,
    Sub("&HTML"),
    Sub("Объекты"),
    A("MEMOTEXT"),
    A("RunningString"),
    A("RadioButtonn"),
    A("CheckBoxx"),
    A("Butt"),
    A("Frame"),
    A("Edit"),
    kEnd,
    Sub("Скрипты"),
    A("IsTIMESCRIPT"),
    A("BUTTONSCRIPT"),
    A("JAVASCR"),
    kEnd,
    Sub("Шрифт"),
    A("KURSIV"),
    A("FAT"),
    A("PODCH"),
    kEnd,
    A("HTMLAutoWRITE"),
    A("InsMusic"),
    A("InsBMP"),
    A("Centerhtml"),
    A("HIPPER"),
    A("TEXT"),
    A("Comment"),
    kSep,
    A("HTMLHight"),
    A("Browserr"),
    kEnd,
    Sub("Справка"),
    A("Helper"),
    kSep,
    {Entry::Label, "<< &FOR USERS >>"},
    kSep,
    A("AboutPrgrm"),
    kEnd,
};

// A single level without submenus, so no kEnd is needed. The ids are those of the menu bar, which
// lets both places share one command and its enabled state.
constexpr MenuItem kEditorPopup[] = {
    A("Cancel"), kSep, A("Cutq"), A("Copyq"), A("Paste"), A("Delq"), kSep, A("SelAll"),
};

// Each id here has a row with a nonzero image and a hint; a button added to the bar needs both in
// kActions. Image numbers follow the picture set and not this order: Cancel is 8 but stands before
// Cutq, which is 5. The empty strings split the twelve buttons into five groups.
constexpr std::string_view kToolBar[] = {
    "Create", "Openq", "Save", "",         "Cancel",  "Cutq", "Copyq",      "Paste",
    "",       "Find",  "",     "Browserr", "OPTIONS", "",     "AboutPrgrm", "Helper",
};

// The third field decides what an item runs. Save1 names Save and so runs that command, while
// Redo11, ViewText1, FullInfo1 and SetAttrRO1 leave it empty and need a handler attached under
// their own name. The key text is a copy: Save1 repeats the Ctrl+S of the Save row, so a changed
// shortcut has to be edited in both tables.
constexpr ShortcutItem kHiddenItems[] = {
    {"Redo11", "Ctrl+Alt+S", ""},        {"ViewText1", "Ctrl+Shift+T", ""},
    {"Save1", "Ctrl+S", "Save"},         {"Create1", "Ctrl+N", "Create"},
    {"Find1", "Ctrl+F", "Find"},         {"FindNext1", "F3", "FindNextT"},
    {"Browserr1", "Ctrl+B", "Browserr"}, {"SelAll1", "Ctrl+A", "SelAll"},
    {"FullInfo1", "Ctrl+Shift+V", ""},   {"SetAttrRO1", "Shift+Alt+R", ""},
    {"DTime", "F5", "DataTime"},         {"HUU1", "Ctrl+T", "HUU"},
};

}  // namespace

// Rows come in table order, which is grouped by menu only for reading; placement is decided by the
// layout lists.
std::span<const ActionDef> All() {
    return kActions;
}

// Compares ids exactly, letter case included, row by row; the table is short enough for a linear
// search. Ids must be unique, as the first match wins and a later duplicate would never be found.
const ActionDef* Find(std::string_view id) {
    for (const ActionDef& action : kActions) {
        if (action.id == id) {
            return &action;
        }
    }
    // Callers must allow for null: an unknown id ends here, and so does the empty id that marks a
    // tool bar separator, because no row has an empty id.
    return nullptr;
}

std::span<const MenuItem> MenuBar() {
    return kMenuBar;
}
std::span<const MenuItem> EditorPopup() {
    return kEditorPopup;
}
std::span<const std::string_view> ToolBar() {
    return kToolBar;
}
// Names in this list, such as Find1, are not command ids: passing one to Find gives null, while
// the action field, when filled, can be looked up.
std::span<const ShortcutItem> HiddenItems() {
    return kHiddenItems;
}

}  // namespace actions
