// Puts every module's global state back to its start, so that no test depends on the ones before it.
// The test entry calls it before each test; a test may call it again between steps.
#ifndef VARNEL_TEST_RESET_STATE_H
#define VARNEL_TEST_RESET_STATE_H

// The level and its undo history, the level defaults, the last load and save, the definitions and
// picture caches, the
// edit state and its listeners, canvas input, recent-use lists, the grid, the recent files, known
// IWADs and port paths, the file commands' state, and fresh recording services.
// What start-up registers (hooks, listeners, commands) and the options are kept; tests that change
// options hold an OptionState. The recording services are put back before every test, so a test of
// the product services installs them in its SetUp, not in SetUpTestSuite.
void Test_ResetAll();

// Set by a test after which the leak checker's thread-stopping tracer has been seen to crash on a
// loaded machine (the window test that drives the X server through xdotool): a process that ran that
// test alone skips the leak check; every other process, and the whole suite in one process, keep it.
extern bool test_leak_check_unsafe_alone;

#endif
