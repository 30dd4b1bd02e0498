// The "BuildAllNodes" command: saves first when asked, then builds every level of the edited PWAD with
// the progress window, counting failed maps by name, and loads the map that was open again.
#include "app/m_mapfiles.h"

#include "bsp/bsp.h"
#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "ui/ui_nodes.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>

// Runs a node build over the levels of edit_wad and reports on it in a modal window, when there is
// a main window to go with it. BuildAllNodes does its refusals and the save first, then sets up
// the globals node_dialog, node_options and nodes_message_window and hands HearBuild to
// BSP_BuildMaps. HearBuild collects results in a build_all_t and turns the window's cancel button
// into node_options->cancelled. Afterwards the globals are torn down and a level is loaded again.
static void NodeWindowMessage(const char *text)
{
    if (node_dialog) node_dialog->AddMessage(text);
}

// What the run tells the window as the maps come in.
struct build_all_t
{
    // At least 1 in a run, since BuildAllNodes refuses a file without levels; HearBuild divides by
    // it.
    int n = 0;
    std::vector<std::string> failed;
    bool cancelled = false;
};

// ctx is the build_all_t that BuildAllNodes passed along. A cancel is a request here: it sets a
// flag in node_options, and the run counts as cancelled once a map comes back as BUILD_Cancelled.
static void HearBuild(void *ctx, const bsp_map_done_t *done)
{
    build_all_t *run = (build_all_t *)ctx;
    if (!done)
    {
        // the workers are building: the window stays responsive, and a cancel takes effect after the map
        // now due is written
        if (node_dialog)
        {
            Fl::check();
            if (node_dialog->cancel_wanted) node_options->cancelled = true;
        }
        return;
    }
    if (done->failed) run->failed.push_back(edit_wad->GetLump(edit_wad->LevelHeader(done->level))->Name());
    if (done->result == BUILD_Cancelled)
    {
        Nodes_Printf("\n");
        Nodes_Printf("Building CANCELLED.\n\n");
        if (node_dialog) node_dialog->ShowCancelled();
        StatusBar_Printf("Cancelled building nodes");
        run->cancelled = true;
        return;
    }
    // index counts from 0, so of 3 maps the first gives 1 * 100 / 3 = 33 and the last 100. With
    // many maps neighbours can share a percentage, and the bar is then left alone.
    int percent = (done->index + 1) * 100 / run->n;
    if (node_dialog)
    {
        if (percent != node_dialog->shown_percent) node_dialog->SetProgress(percent);
        Fl::check();
        if (node_dialog->cancel_wanted) node_options->cancelled = true;
    }
}

static void Check()
{
    if (node_dialog) Fl::check();
}

void BuildAllNodes()
{
    if (!edit_wad)
    {
        Dialog_Notify("Cannot build nodes unless you are editing a PWAD.");
        return;
    }
    if (edit_wad->IsReadOnly())
    {
        Dialog_Notify("Cannot build nodes on a read-only file.");
        return;
    }
    if (level_modified)
    {
        if (Dialog_Confirm(
                "Cancel|&Save",
                "You have unsaved changes, do you want to save them now and then build all the nodes?") != 1)
            return;
        // Every level is built right after this, so the save is told to leave nodes out; the flag
        // is cleared before the result is looked at, so a failed save can't leave it set.
        skip_nodes_after_save = true;
        bool saved = M_SaveMap();
        skip_nodes_after_save = false;
        if (!saved) return;
    }
    // Counted after the save, because M_SaveMap can end in an export that makes another file the
    // edited PWAD.
    if (edit_wad->LevelCount() == 0)
    {
        Dialog_Notify("Cannot build nodes: no levels found!");
        return;
    }

    // A copy, because the name is needed for the reload after the build.
    std::string old_name = Level_name;
    EditAct_ClearAction();
    LastSel_Forget();
    if (edit.Selected) edit.Selected->clear_all();
    edit.highlight.clear();

    if (main_win_ready)
    {
        node_dialog = new UI_NodeDialog();
        node_dialog->set_modal();
        node_dialog->show();
        nodes_message_window = NodeWindowMessage;
        Fl::check();
    }

    // Owned by this function until the delete below; HearBuild writes its cancelled flag, so it
    // must exist for the whole of BSP_BuildMaps.
    node_options = Nodes_OptionsFromConfig();
    LogPrintf("\n");
    Nodes_Printf("\n");
    if (node_dialog) node_dialog->SetProgress(0);

    int n = edit_wad->LevelCount();
    std::vector<int16_t> levels;
    for (int i = 0; i < n; i++)
        levels.push_back((int16_t)i);
    build_all_t run;
    run.n = n;
    BSP_BuildMaps(node_options, levels, HearBuild, &run);
    std::vector<std::string> &failed = run.failed;
    bool cancelled = run.cancelled;

    if (!cancelled)
    {
        Nodes_Printf("\n");
        if (!failed.empty())
        {
            Nodes_Printf("%d failed maps, %d warnings\n", (int)failed.size(), node_options->total_warnings);
            std::string names;
            for (const std::string &f : failed)
                names += (names.empty() ? "" : " ") + f;
            Nodes_Printf("Failed maps: %s\n", names.c_str());
            StatusBar_Printf("Built nodes: %d failed maps", (int)failed.size());
        }
        else
        {
            Nodes_Printf("All maps built successfully, %d warnings\n", node_options->total_warnings);
            StatusBar_Printf("Built nodes OK");
        }
        if (node_dialog) node_dialog->ShowSuccess();
    }

    if (node_dialog)
    {
        // The window stays up with the results until the user closes it; each wait handles events
        // or ends after 0.2 seconds.
        while (!node_dialog->close_wanted)
            Fl::wait(0.2);
    }

    delete node_options;
    node_options = nullptr;
    // The message hook goes before the window it writes to is deleted.
    nodes_message_window = nullptr;
    if (node_dialog)
    {
        node_dialog->hide();
        delete node_dialog;
        node_dialog = nullptr;
    }
    Check();

    // If the file has no map of the old name, its first map is loaded instead.
    if (edit_wad->LevelFind(old_name.c_str()) >= 0)
        LoadLevelByName(edit_wad, old_name.c_str());
    else
        LoadLevelByName(edit_wad, edit_wad->GetLump(edit_wad->LevelHeader(0))->Name());
}
