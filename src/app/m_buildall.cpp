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

static void NodeWindowMessage(const char *text)
{
    if (node_dialog) node_dialog->AddMessage(text);
}

// A level the loader can read: its binary lumps (and BEHAVIOR for Hexen), or its TEXTMAP.
static bool LevelLumpsPresent(Wad_file *wad, int16_t lev)
{
    map_format_e fmt = wad->LevelFormat(lev);
    if (fmt == MAPF_UDMF) return wad->LevelLookupLump(lev, "TEXTMAP") >= 0;
    for (const char *name : {"THINGS", "VERTEXES", "SECTORS", "SIDEDEFS", "LINEDEFS"})
        if (wad->LevelLookupLump(lev, name) < 0) return false;
    if (fmt == MAPF_Hexen && wad->LevelLookupLump(lev, "BEHAVIOR") < 0) return false;
    return true;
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
        skip_nodes_after_save = true;
        bool saved = M_SaveMap();
        skip_nodes_after_save = false;
        if (!saved) return;
    }
    if (edit_wad->LevelCount() == 0)
    {
        Dialog_Notify("Cannot build nodes: no levels found!");
        return;
    }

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

    node_options = Nodes_OptionsFromConfig();
    LogPrintf("\n");
    Nodes_Printf("\n");
    if (node_dialog) node_dialog->SetProgress(0);

    int n = edit_wad->LevelCount();
    std::vector<std::string> failed;
    bool cancelled = false;

    for (int i = 0; i < n; i++)
    {
        std::string name = edit_wad->GetLump(edit_wad->LevelHeader((int16_t)i))->Name();
        bsp_result_e r;
        if (!LevelLumpsPresent(edit_wad, (int16_t)i))
        {
            // One broken map is reported and passed over; the others are still built.
            Nodes_Printf("Failure: %s is missing lumps, not built\n", name.c_str());
            failed.push_back(name);
            r = BUILD_OK;
        }
        else
        {
            int before = node_options->total_failed_maps;
            LoadLevel(edit_wad, (int16_t)i);
            r = BSP_BuildLevel(node_options, (int16_t)i);
            if (r == BUILD_LumpOverflow || node_options->total_failed_maps != before) failed.push_back(name);
        }

        if (r == BUILD_Cancelled)
        {
            Nodes_Printf("\n");
            Nodes_Printf("Building CANCELLED.\n\n");
            if (node_dialog) node_dialog->ShowCancelled();
            StatusBar_Printf("Cancelled building nodes");
            cancelled = true;
            break;
        }

        int percent = (i + 1) * 100 / n;
        if (node_dialog)
        {
            if (percent != node_dialog->shown_percent) node_dialog->SetProgress(percent);
            Fl::check();
            if (node_dialog->cancel_wanted) node_options->cancelled = true;
        }
    }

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
        while (!node_dialog->close_wanted)
            Fl::wait(0.2);
    }

    delete node_options;
    node_options = nullptr;
    nodes_message_window = nullptr;
    if (node_dialog)
    {
        node_dialog->hide();
        delete node_dialog;
        node_dialog = nullptr;
    }
    Check();

    if (edit_wad->LevelFind(old_name.c_str()) >= 0)
        LoadLevelByName(edit_wad, old_name.c_str());
    else
        LoadLevelByName(edit_wad, edit_wad->GetLump(edit_wad->LevelHeader(0))->Name());
}
