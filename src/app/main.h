// Start-up and the main loop: the one place that knows every subsystem and wires them together.
#ifndef VARNEL_APP_MAIN_H
#define VARNEL_APP_MAIN_H

// Runs the program from its command line; returns the exit code.
int Main_Run(int argc, char **argv);

#endif
