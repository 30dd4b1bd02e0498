// The program's entry: everything else lives in the core library.
#include "document/main.h"

int main(int argc, char **argv) { return Main_Run(argc, argv); }
