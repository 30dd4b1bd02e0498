// The scripted input seam.
#include "support/fake_input.h"

#include "edit/e_main.h"
#include "document/m_ui_seam.h"

// The one state that the F_ functions read, so a test's change takes effect at the next query.
fake_input_t fake_input;

static int F_Key()
{
    return fake_input.key;
}
static int F_State()
{
    return fake_input.state;
}
static int F_Dx()
{
    return fake_input.dx;
}
static int F_Dy()
{
    return fake_input.dy;
}
static int F_X()
{
    return fake_input.x;
}
static int F_Y()
{
    return fake_input.y;
}
static bool F_KeyDown(int key)
{
    return fake_input.keys_down.count(key) != 0;
}
static int F_Buttons()
{
    return fake_input.buttons;
}
static unsigned int F_Ticks()
{
    return fake_input.ticks;
}

// Filled by position, so the order must match input_seam_t. Several entries have the same type,
// and swapping them would still compile.
static const input_seam_t fake_seam = {&F_Key, &F_State,   &F_Dx,      &F_Dy,   &F_X,
                                       &F_Y,   &F_KeyDown, &F_Buttons, &F_Ticks};

FakeInputGuard::FakeInputGuard()
{
    static bool started = false;
    if (!started)
    {
        Edit_InitState();
        started = true;
    }
    // The fresh state and the seam are in place before EV_EscapeKey, so no input from an earlier
    // test is seen.
    fake_input = fake_input_t();
    input_seam = fake_seam;

    EV_EscapeKey();
    edit.mode = OBJ_THINGS;
    edit.render3d = false;
    MainWin_BrowserMode(0);
    StatusBar_Clear();
}

FakeInputGuard::~FakeInputGuard()
{
    // Runs while the fake seam is still installed; the toolkit's own comes back afterwards.
    EV_EscapeKey();
    input_seam = toolkit_input_seam;
    MainWin_BrowserMode(0);
}

int PressKey(int key, int state)
{
    fake_input.key = key;
    fake_input.state = state;
    // Marked as held before the event, so the handler already finds the key down.
    fake_input.keys_down.insert(key);
    return EV_HandleEvent(EV_KEYDOWN);
}

// The modifiers in fake_input.state stay as the last PressKey set them.
int ReleaseKey(int key)
{
    fake_input.keys_down.erase(key);
    fake_input.key = key;
    return EV_HandleEvent(EV_KEYUP);
}
