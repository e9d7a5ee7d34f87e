/*
 * Turns a layout number into an XKB layout name, finds that name's group in the X server's keymap
 * and locks the group. The search reads the keymap's symbols name, so it can only choose among
 * groups already loaded there. Outside X11, or when a step finds nothing, the current group stays.
 */
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <cstring>

#include "platform/keyboard_layout.h"

namespace platform {
namespace {

// Entries of an XKB symbols name ("pc+us+ru:2+inet(evdev)") that are options, not layouts.
bool IsLayoutEntry(const QString& name) {
    static const QStringList kNotLayouts = {
        "pc",        "inet",   "group",  "compose", "terminate", "altwin", "capslock", "caps",
        "ctrl",      "keypad", "level3", "level5",  "lv3",       "nbsp",   "eurosign", "shift",
        "srvr_ctrl", "kpdl",   "evdev",  "mac",     "empty",     "base"};
    return !name.isEmpty() && !kNotLayouts.contains(name);
}

// The XKB group that holds `layout` ("ru", "us") in the current keymap, or -1.
int GroupOf(Display* display, const char* layout) {
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (keyboard == nullptr) {
        return -1;
    }
    int group = -1;
    if (XkbGetNames(display, XkbSymbolsNameMask, keyboard) == Success &&
        keyboard->names != nullptr && keyboard->names->symbols != None) {
        char* symbols = XGetAtomName(display, keyboard->names->symbols);
        if (symbols != nullptr) {
            int next_group = 0;
            for (const QString& entry : QString::fromLatin1(symbols).split('+')) {
                // Drops the variant and the group number: "us(intl):2" gives "us".
                const QString name = entry.section('(', 0, 0).section(':', 0, 0);
                if (!IsLayoutEntry(name)) {
                    continue;
                }
                bool numbered = false;
                const int number = entry.section(':', 1, 1).toInt(&numbered);
                // The name counts groups from 1, XKB calls from 0. In "pc+us+ru:2+inet(evdev)",
                // "pc" is skipped, "us" has no number and takes group 0, and "ru:2" gives 1. An
                // entry without a number takes the group after the previous layout's.
                const int this_group = numbered ? number - 1 : next_group;
                next_group = this_group + 1;
                if (name == QLatin1String(layout)) {
                    group = this_group;
                    break;
                }
            }
            XFree(symbols);
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return group;
}

}  // namespace

void ActivateKeyboardLayout(const char* layout_id) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) {
        return;
    }
    const char* layout = std::strcmp(layout_id, kRussianLayout) == 0   ? "ru"
                         : std::strcmp(layout_id, kEnglishLayout) == 0 ? "us"
                                                                       : nullptr;
    if (layout == nullptr) {
        return;
    }
    Display* display = x11->display();
    const int group = GroupOf(display, layout);
    if (group >= 0) {
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group));
        // Xlib only buffers the lock request; without the flush it could wait there until some
        // later call sends it.
        XFlush(display);
    }
}

}  // namespace platform
