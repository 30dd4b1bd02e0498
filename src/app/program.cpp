// The program's entry: start-up and the main loop live in app/main.cpp, everything below in the
// per-folder libraries.
#include "app/main.h"

int main(int argc, char **argv) { return Main_Run(argc, argv); }
