/* A sample plug-in that asks for the document (MEMO): it counts the words, lines and characters
 * of the selection, or of the whole text when nothing is selected, and shows them in a box. It
 * links nothing but the C library: the editor provides the Orvanel* functions. */
#include <orvanel/plugin.h>
#include <stdio.h>

const char* PluginName(void) {
    return "\xCF\xEE\xE4\xF1\xF7\xB8\xF2 \xF1\xEB\xEE\xE2"; /* "Подсчёт слов" in Windows-1251 */
}

const char* PluginType(void) {
    return "MEMO";
}

static int IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void PluginExec(void* memo) {
    const int selected = OrvanelMemoSelLength(memo) > 0;
    const char* text = selected ? OrvanelMemoSelText(memo) : OrvanelMemoText(memo);
    int words = 0;
    int lines = 0;
    int characters = 0;
    int in_word = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '\r' && p[1] == '\n') {
            ++lines;
        }
        if (!IsBlank(*p)) {
            words += !in_word;
            in_word = 1;
        } else {
            in_word = 0;
        }
        characters += *p != '\r' && *p != '\n';
        /* A line counts when it holds something or a break ends it. */
        if (p[1] == '\0' && *p != '\n') {
            ++lines;
        }
    }
    /* "Слов: %d, строк: %d, символов: %d" and, for a selection, "(выделенного текста)". */
    char message[160];
    snprintf(message, sizeof message,
             "\xD1\xEB\xEE\xE2: %d, \xF1\xF2\xF0\xEE\xEA: %d, \xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2: %d%s",
             words, lines, characters,
             selected ? " (\xE2\xFB\xE4\xE5\xEB\xE5\xED\xED\xEE\xE3\xEE \xF2\xE5\xEA\xF1\xF2\xE0)" : "");
    OrvanelMessage(message);
}
