/*
 * Hands the arguments after the program's name to fx::Run.
 */
#include <string>
#include <vector>

#include "cli/run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return fx::Run(arguments);
}
