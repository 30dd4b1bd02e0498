// The commands that open a window. Move, scale and rotate act on the selection, or on the highlighted
// object when nothing is selected (which is deselected again afterwards); their dialogs apply the
// change themselves, as one undo group.
#include "edit/e_dialogs.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_path.h"

// Runs a transform dialog on the selection or the highlight; beeps "Nothing to <verb>" without either.
static void RunOnSelection(const char *verb, void (*run)())
{
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("Nothing to %s", verb);
        return;
    }
    run();
    if (borrowed == 1) Edit_ClearSelection(true);
}

void CMD_MoveObjectsDialog()
{
    RunOnSelection("move",
                   []
                   {
                       // heights move with sectors, and with things where the format stores a height
                       bool want_dz =
                           edit.mode == OBJ_SECTORS || (edit.mode == OBJ_THINGS && Level_format != MAPF_Doom);
                       MoveDialog_Run(want_dz);
                   });
}

void CMD_ScaleObjectsDialog()
{
    RunOnSelection("scale", ScaleDialog_Run);
}

void CMD_RotateObjectsDialog()
{
    RunOnSelection("rotate", RotateDialog_Run);
}

void CMD_JumpToObject()
{
    obj_kind_e kind = (obj_kind_e)edit.mode;
    int total = NumObjects(kind);
    if (total <= 0)
    {
        Beep("No objects!");
        return;
    }

    int num = JumpDialog_Run(NameForObjectType(kind, false), total - 1);
    if (num < 0) return;
    SYS_ASSERT(num < total);

    ShowObjectInView(obj_ref_c(kind, num));
}

void CMD_LogViewer()
{
    LogViewer_Open();
}

void CMD_PreferenceDialog()
{
    Preferences_Run();
}

void CMD_EditLump()
{
    EditLump_Run();
}

void CMD_AddBehavior()
{
    AddBehavior_Run();
}
