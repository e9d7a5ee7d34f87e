#pragma once

class TForm1;

// "Печать": the print dialog, then the whole document over the printer's full page area in the
// editor's font, a new page whenever one is full, with progress the user can cancel. Any failure
// ends in one message box.
void PrintTextExecute(TForm1& form);
