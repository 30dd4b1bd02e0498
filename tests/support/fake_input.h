// A scripted input seam for the canvas input tests: the current event's key, modifiers, wheel deltas
// and pointer position, which keys and buttons are down, and the tick counter, all set by the test.
#ifndef VARNEL_TEST_FAKE_INPUT_H
#define VARNEL_TEST_FAKE_INPUT_H

#include "edit/m_events.h"

#include <set>

struct fake_input_t
{
    int key = 0;
    int state = 0;
    int dx = 0, dy = 0;
    int x = 0, y = 0;
    std::set<int> keys_down;
    int buttons = 0;
    unsigned int ticks = 0;
};

extern fake_input_t fake_input;

// Puts the fake seam in place (and a fresh fake state) while it lives; the edit state is started once
// for the whole run and its actions, navigation and sticky modifier are cleared.
class FakeInputGuard
{
  public:
    FakeInputGuard();
    ~FakeInputGuard();
};

// A key-down event of key with modifiers; the key counts as held from now on. Returns the handler's result.
int PressKey(int key, int state = 0);
// The key is let go and a key-up event follows.
int ReleaseKey(int key);

#endif
