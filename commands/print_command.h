#pragma once

struct WindowParts;

// "Печать": the print dialog, then the whole document over the printer's full page area in the
// editor's font, laid out as the screen lays out its lines, a new page whenever one is full,
// with progress the user can cancel. Any failure ends in one message box. A long document printed
// to a PDF file is drawn by several threads at once and written whole or not at all.
void PrintTextExecute(const WindowParts& window);

// "Предварительный просмотр": the pages "Печать" would print, in the print preview, from which
// they can be printed.
void PrintPreviewExecute(const WindowParts& window);
