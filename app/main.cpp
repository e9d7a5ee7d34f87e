/*
 * Passes the raw arguments to RunOrvanel, whose result becomes the exit code.
 */
#include "app/application.h"

int main(int argc, char** argv) {
    return RunOrvanel(argc, argv);
}
