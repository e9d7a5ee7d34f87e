/* Orvanel plug-in interface.
 *
 * Copyright (c) 2026 The Orvanel developers. Released under the MIT licence (see LICENSE in the
 * Orvanel sources): you may use this header in plug-ins of any licence.
 *
 * A plug-in is a shared library whose name ends in ".so", placed in the program directory (the
 * directory of the orvanel executable when it is writable, otherwise ~/.local/share/Orvanel/).
 * At start the editor loads every such library once, calls PluginName for the caption of its item
 * under "PlugIns" in the status bar's context menu, and unloads it. When the user chooses the
 * item, the editor loads the library again, asks PluginType which object of the main window the
 * plug-in wants, calls PluginExec once with that object, and unloads the library.
 *
 * A plug-in exports some or all of these three functions, with C linkage and the platform's C
 * calling convention:
 *
 *   const char* PluginName(void);   the menu caption, Windows-1251 bytes; null reads as ""
 *   const char* PluginType(void);   the object wanted: "FORM", "MEMO", "MENU", "AMENU", "AMAN" or
 *                                   "NIL", compared exactly (case-sensitive); anything else, and
 *                                   null, means that PluginExec is not called
 *   void PluginExec(void* object);  does the plug-in's work on that object
 *
 * The editor copies every returned string at once and never frees it: return constant strings.
 * PluginType is called once before each comparison, in the order FORM, MEMO, MENU, AMENU, AMAN,
 * NIL (once when the answer is "FORM", six times when it is "NIL" or matches nothing).
 *
 * The objects (live objects of the main window, valid during the call):
 *   FORM   the main window, a QMainWindow
 *   MEMO   the editor holding the document; reach it through the Orvanel* functions below
 *   MENU   a QMenu holding the items that exist only for their shortcut keys
 *   AMENU  the visible menu bar, a QMenuBar
 *   AMAN   the action manager, a QObject; the commands themselves are QActions, children of the
 *          main window (FORM), each with the command's identifier as its object name
 *   NIL    a null pointer
 * The Qt objects are for plug-ins built against the same Qt 6 as the editor (cast the pointer to
 * QObject* and use qobject_cast). Plug-ins that need only the document use the C functions below,
 * which the editor itself provides: such a plug-in links nothing but the C library.
 *
 * The library is unloaded after every use, so a plug-in must leave no code of its own attached to
 * the objects it was given: no signal connections or event filters to its own functions, no menu
 * items or actions with handlers of its own, no timers. State that must outlive one use goes into
 * a file.
 *
 * An exception thrown out of PluginExec (a C++ plug-in) reaches the editor's error box, and the
 * library then stays loaded.
 *
 * Samples: plugins/samples/ in the Orvanel sources (word_count.c asks for MEMO, greeting.c for
 * NIL); build one with
 *   cc -shared -fPIC word_count.c -o word_count.so
 */
#ifndef ORVANEL_PLUGIN_H
#define ORVANEL_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

#define ORVANEL_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The three exports a plug-in defines. */
ORVANEL_PLUGIN_EXPORT const char* PluginName(void);
ORVANEL_PLUGIN_EXPORT const char* PluginType(void);
ORVANEL_PLUGIN_EXPORT void PluginExec(void* object);

/* The document, through the MEMO object. Texts are Windows-1251 bytes ending in a zero byte;
 * line breaks are CR LF; offsets count bytes, a line break as two. A returned text stays valid
 * until the next call of an Orvanel function. A change made here is one undo step, raises the
 * editor's change event and marks the document modified, as a command of the editor does. */
const char* OrvanelMemoText(void* memo);
const char* OrvanelMemoSelText(void* memo);
int OrvanelMemoSelStart(void* memo);
int OrvanelMemoSelLength(void* memo);
void OrvanelMemoSelect(void* memo, int start, int length);
/* Replaces the selection (inserts at the caret when nothing is selected). */
void OrvanelMemoSetSelText(void* memo, const char* text);
/* Replaces the whole document. */
void OrvanelMemoSetText(void* memo, const char* text);

/* A message box over the main window, with the editor's caption; text in Windows-1251. */
void OrvanelMessage(const char* text);

#ifdef __cplusplus
}
#endif

#endif /* ORVANEL_PLUGIN_H */
