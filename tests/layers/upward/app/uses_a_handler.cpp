#include "commands/search_commands.h"
