/* A sample plug-in that wants no object (NIL): it only shows a box. */
#include <orvanel/plugin.h>

const char* PluginName(void) {
    return "\xCF\xF0\xE8\xE2\xE5\xF2\xF1\xF2\xE2\xE8\xE5"; /* "Приветствие" */
}

const char* PluginType(void) {
    return "NIL";
}

void PluginExec(void* object) {
    (void)object;
    /* "Привет от подключаемого модуля Orvanel!" */
    OrvanelMessage("\xCF\xF0\xE8\xE2\xE5\xF2 \xEE\xF2 \xEF\xEE\xE4\xEA\xEB\xFE\xF7\xE0\xE5\xEC"
                   "\xEE\xE3\xEE \xEC\xEE\xE4\xF3\xEB\xFF Orvanel!");
}
