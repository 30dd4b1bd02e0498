// The map file commands: which file is the edited PWAD, saving and exporting, fresh, copied, renamed and
// deleted maps, stepping through maps and given files. Every refusal leaves the level, the files on
// disk and edit_wad as they were.
#include "app/m_mapfiles.h"

#include "app/main.h"
#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "game/m_files.h"
#include "ui/ui_file.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>

#include <algorithm>

// Carries out the map file commands on the wad behind edit_wad, which MakeEditWad takes over and
// RemoveEditWad deletes. A command asks its questions through file_ui or Dialog_Confirm and checks
// the answers before it swaps wads or writes. Whole levels are written by SaveLevel, which uses
// edit_wad as its target, while renaming and deleting change lumps between BeginWrite and
// EndWrite. Opening another map ends in LoadLevelByName, followed by Main_LoadResources where the
// set of wads or the project settings may have changed.
int given_file_index = 0;

// ---- the real dialogs ----

int File_UI_c::ChooseFile(int kind, const char *title, std::string *path, std::string *error)
{
    return UI_ChooseFile(kind, title, WAD_FILTER, Main_PwadDirectory().c_str(), path, error);
}

// An empty result means that no name was chosen; the callers stop on it.
std::string File_UI_c::ChooseMap(const char *initial, Wad_file *forbidden, char letter, Wad_file *marks)
{
    UI_ChooseMap *dlg = new UI_ChooseMap(initial, forbidden);
    dlg->PopulateButtons(letter, marks);
    std::string name = dlg->Run();
    delete dlg;
    return name;
}

// did_load tells the caller who owns the returned wad: true means it was opened for this choice
// and is the caller's to keep or delete, false that it was open already.
Wad_file *File_UI_c::OpenMap(std::string *map_name, bool *did_load)
{
    UI_OpenMap *dlg = new UI_OpenMap();
    Wad_file *wad = dlg->Run(map_name, did_load);
    delete dlg;
    return wad;
}

// out is filled in only when the dialog is accepted. Its resources are the non-empty fixed slots
// in order, followed by the extra ones.
bool File_UI_c::ProjectSetup(bool new_project, bool missing_iwad, project_setup_t *out)
{
    UI_ProjectSetup *dlg = new UI_ProjectSetup(new_project, missing_iwad);
    bool ok = dlg->Run();
    if (ok)
    {
        out->game = dlg->game;
        out->port = dlg->port;
        out->map_format = dlg->map_format;
        out->name_space = dlg->name_space;
        out->resources.clear();
        for (int r = 0; r < RES_NUM; r++)
            if (!dlg->res[r].empty()) out->resources.push_back(dlg->res[r]);
        for (const std::string &extra : dlg->extra_res)
            out->resources.push_back(extra);
    }
    delete dlg;
    return ok;
}

bool File_UI_c::AskPortExe(const char *port, const char *game)
{
    return M_AskPortExe(port, game);
}

static File_UI_c real_file_ui;
static File_UI_c *file_ui = &real_file_ui;

// Puts another set of dialogs behind the commands; null brings the real ones back, so file_ui is
// never null. The caller keeps ownership of ui.
void FileUI_Set(File_UI_c *ui)
{
    file_ui = ui ? ui : &real_file_ui;
}
File_UI_c *FileUI()
{
    return file_ui;
}

// ---- helpers ----

static void ProcessEvents(double seconds)
{
    // Without a main window this returns at once and does not wait.
    if (main_win_ready) Fl::wait(seconds);
}

// A chosen path without an extension gets ".wad".
static std::string WithWadExtension(const std::string &path)
{
    // Any extension is kept: "maps" becomes "maps.wad", but "maps.txt" stays as it is.
    if (HasExtension(path.c_str())) return path;
    char *with = ReplaceExtension(path.c_str(), "wad");
    std::string result = with;
    StringFree(with);
    return result;
}

// The chooser asked (or not) about the name as typed; when ".wad" was added and a file of the real
// name exists, the user is asked about that file before it is written. False: cancelled.
static bool ConfirmRealName(const std::string &chosen, const std::string &path, const char *buttons,
                            const char *what)
{
    // For example, "maps" was typed and path is now "maps.wad": the chooser looked at the first
    // name, so an existing "maps.wad" still needs its own question. An unchanged path is not asked
    // about twice.
    if (path == chosen || !FileExists(path.c_str())) return true;
    return Dialog_Confirm(buttons, "The file %s already exists.\n\n%s", FindBaseName(path.c_str()), what) ==
           1;
}

static char FirstLetter(const std::string &name)
{
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can have. An empty name gives 'M'.
    return name.empty() ? 'M' : (char)toupper((unsigned char)name[0]);
}

// Does nothing when no PWAD is being edited. The wad leaves the master directory before it is
// deleted, so the directory doesn't keep a pointer to a freed object.
void RemoveEditWad()
{
    if (!edit_wad) return;
    MasterDir_Remove(edit_wad);
    delete edit_wad;
    edit_wad = nullptr;
    Pwad_name.clear();
}

// Takes ownership of wad. It must not be the current edit_wad, because that one is deleted first.
static void MakeEditWad(Wad_file *wad)
{
    RemoveEditWad();
    edit_wad = wad;
    Pwad_name = wad->PathName();
    MasterDir_Add(edit_wad);
}

// A write batch of a map command failed: the file and the editor are as they were before it.
static void ReportFailedWrite(const char *what, const char *map)
{
    // Reads edit_wad for the path, so it must still be set when this is called.
    LogPrintf("Failed to %s %s: %s could not be written.\n", what, map, edit_wad->PathName());
    StatusBar_Printf("Failed to %s %s", what, map);
    Dialog_Notify("Unable to %s %s:\n\n%s could not be written (is the disk full?).\n\nNothing was changed.",
                  what, map, edit_wad->PathName());
}

// Inside a batch: the GL marker of level lev follows the map's new name. Names of up to 5 characters
// are in the marker's own name ("GL_MAP03"); longer ones use "GL_LEVEL" with a "LEVEL=" line.
static void RenameGLMarker(int16_t lev, const std::string &old_name, const std::string &new_name)
{
    // "GL_" plus 5 characters is 8, the longest name a WAD directory entry can hold; that is where
    // the limit of 5 comes from.
    bool old_short = old_name.size() <= 5, new_short = new_name.size() <= 5;
    int16_t index = edit_wad->LevelLookupLump(lev, old_short ? ("GL_" + old_name).c_str() : "GL_LEVEL");
    // A level without a GL marker has nothing to rename.
    if (index < 0) return;
    char *up = StringUpper(new_name.c_str());
    std::string upper = up;
    StringFree(up);
    edit_wad->RenameLump(index, new_short ? ("GL_" + upper).c_str() : "GL_LEVEL");
    // Between two short names the marker's text is left untouched. From here on at least one name
    // is long, and the text has to gain, lose or change its "LEVEL=" line.
    if (old_short && new_short) return;

    // the text names the level only for long names: drop the old line, add the new one
    Lump_c *marker = edit_wad->GetLump(index);
    char *data = nullptr;
    int len = W_LoadLumpData(marker, &data);
    // MAP01 to MAP100 starts the text with "LEVEL=MAP100"; MAP100 to MAP01 starts it empty, so the
    // old line just disappears.
    std::string text = new_short ? "" : "LEVEL=" + upper + "\n";
    // A negative length counts as no text.
    std::string all(data, (size_t)std::max(len, 0));
    W_FreeLumpData(&data);
    for (size_t pos = 0; pos < all.size();)
    {
        size_t end = all.find('\n', pos);
        // end lies just past the line break, so each kept line carries its own. A last line
        // without a break runs to the end of the text: "A\nB" is cut at 0 to 2 and 2 to 3.
        end = end == std::string::npos ? all.size() : end + 1;
        std::string line = all.substr(pos, end - pos);
        if (line.compare(0, 6, "LEVEL=") != 0) text += line;
        pos = end;
    }
    // The lump is made anew at the exact new size. It may be 0, when the "LEVEL=" line was all it
    // held, and then nothing is written before Finish.
    edit_wad->RecreateLump(marker, (int)text.size());
    if (!text.empty()) marker->Write(text.data(), (int)text.size());
    marker->Finish();
}

// True only for the second button, so any other answer keeps the existing map.
static bool OverwriteQuestion(const char *which)
{
    return Dialog_Confirm("Cancel|&Overwrite",
                          "The %s PWAD already contains this map.  This operation will destroy that map "
                          "(overwrite it).\n\nAre you sure you want to continue?",
                          which) == 1;
}

// ---- saving and exporting ----

bool M_SaveMap()
{
    // Without an edited PWAD there is no file to save into, so saving becomes exporting. The
    // read-only and changed-file cases below offer the same way out, and the result is then that
    // of the export.
    if (!edit_wad) return M_ExportMap();
    if (edit_wad->IsReadOnly())
    {
        if (Dialog_Confirm(
                "Cancel|&Export",
                "The current pwad is a READ-ONLY file. Do you want to export this map into a new file?") == 0)
            return false;
        return M_ExportMap();
    }
    // a file another program replaced, removed or rewrote is not written into: the map is offered a new one
    std::string why;
    if (!edit_wad->MatchesPath(&why))
    {
        LogPrintf("Not saving %s: %s has been changed by another program (%s).\n", Level_name.c_str(),
                  edit_wad->PathName(), why.c_str());
        StatusBar_Printf("Failed to save %s", Level_name.c_str());
        if (Dialog_Confirm(
                "Cancel|&Export",
                "The file %s has been changed by another program since it was opened (%s).\n\n"
                "Saving into it now could lose maps, so the map has not been saved; it is still in "
                "memory.\n\nDo you want to export this map into a new file?",
                edit_wad->PathName(), why.c_str()) == 0)
            return false;
        return M_ExportMap();
    }
    // The backup is taken before SaveLevel touches the file, and after the checks, so a refused
    // save makes none.
    M_MakeWadBackup(edit_wad);
    LogPrintf("Saving Map : %s in %s\n", Level_name.c_str(), edit_wad->PathName());
    return SaveLevel(Level_name.c_str());
}

// Returns true only when the map is written and the chosen file has become the edited PWAD. Until
// MakeEditWad near the end, wad belongs to this function, and every way out deletes it.
bool M_ExportMap()
{
    std::string path, error;
    // Below 0 is an error with its text in error, 1 is a cancel, and other values go on with path.
    int r = file_ui->ChooseFile(CHOOSE_SAVE, "Pick file to export to", &path, &error);
    if (r < 0)
    {
        LogPrintf("Export Map: error choosing file:\n");
        LogPrintf("   %s\n", error.c_str());
        Dialog_Notify("Unable to export the map:\n\n%s", error.c_str());
        return false;
    }
    if (r == 1)
    {
        LogPrintf("Export Map: cancelled by user\n");
        return false;
    }
    std::string chosen = path;
    path = WithWadExtension(path);

    // A file in the master directory is already open; a second handle writing to it would leave
    // the first with an outdated directory.
    if (MasterDir_HaveFilename(path.c_str()))
    {
        Dialog_Notify("Unable to export the map:\n\nFile already in use");
        return false;
    }
    if (!ConfirmRealName(chosen, path, "Cancel|&Export", "Do you want to export the map into it?"))
    {
        LogPrintf("Export Map: cancelled by user\n");
        return false;
    }

    bool existed = FileExists(path.c_str());
    Wad_file *wad = nullptr;
    // 'a' opens the existing file with its other maps kept, and 'w' starts a new one.
    if (existed)
    {
        wad = Wad_file::Open(path.c_str(), 'a');
        if (wad && wad->IsReadOnly())
        {
            Dialog_Notify("Cannot export the map into a READ-ONLY file.");
            delete wad;
            return false;
        }
    }
    else
        wad = Wad_file::Open(path.c_str(), 'w');

    if (!wad)
    {
        Dialog_Notify("Unable to export the map:\n\n%s", "Error creating output file");
        return false;
    }

    // The target's project lump applies only once the export is confirmed: until then the current
    // settings stay as they are.
    std::string saved_iwad = Iwad_name, saved_port = Port_name;
    std::vector<std::string> saved_res = Resource_list;
    auto restore = [&]()
    {
        Iwad_name = saved_iwad;
        Port_name = saved_port;
        Resource_list = saved_res;
    };
    // Reading the lump can replace the IWAD, port and resource settings, so each later way out
    // without an export calls restore.
    if (existed && wad->FindLump("__VARNEL") && !M_ReadProjectLump(wad, false))
    {
        restore();
        delete wad;
        return false;
    }

    // wad is passed for the marks, not as forbidden, so a name it already contains can be chosen
    // and is asked about below.
    std::string name = file_ui->ChooseMap(Level_name.c_str(), nullptr, FirstLetter(Level_name), wad);
    if (name.empty())
    {
        restore();
        delete wad;
        return false;
    }

    // A file just created has no map to overwrite and nothing to back up.
    if (existed)
    {
        if (wad->LevelFind(name.c_str()) >= 0 && !OverwriteQuestion("selected"))
        {
            restore();
            delete wad;
            return false;
        }
        M_MakeWadBackup(wad);
    }

    LogPrintf("Exporting Map : %s in %s\n", name.c_str(), wad->PathName());
    // the target is the edited PWAD only once the map is in it: a failed export keeps the old one
    Wad_file *old_wad = edit_wad;
    std::string old_name = Level_name;
    edit_wad = wad;
    bool ok = SaveLevel(name.c_str());
    // Put back before the result is looked at. On failure the old PWAD is simply current again; on
    // success MakeEditWad must find the old wad here, as it deletes whatever edit_wad points to
    // and would otherwise delete the new one.
    edit_wad = old_wad;
    if (!ok)
    {
        restore();
        // SaveLevel was given the new name, so the old one is set again for the map that stays in
        // the editor.
        Level_name = old_name;
        delete wad;
        return false;
    }
    MakeEditWad(wad);
    // The project lump may have changed the IWAD, port and resources; the loaded ones are brought
    // in line now.
    Main_LoadResources();
    return true;
}

// ---- the default map ----

void FreshLevel()
{
    // Emptying the lists first also makes the fixed indices below right: the new sector is number
    // 0, and vertices, sides and lines count from 0.
    BA_ClearAll();
    // the lumps a loaded text map carried belong to that map, not to the new one
    UDMF_extra_lumps.clear();

    Sector *sec = new Sector{};
    sec->SetDefaults();
    Sectors.push_back(sec);

    // The corners run clockwise from the lower left. A line's right side then faces into the room,
    // which is why the lines below need a right side only.
    static const int corners[4][2] = {{-256, -256}, {-256, 256}, {256, 256}, {256, -256}};
    for (const auto &c : corners)
    {
        Vertex *v = new Vertex{};
        v->x = CoordFromDouble(c[0]);
        v->y = CoordFromDouble(c[1]);
        Vertices.push_back(v);
    }
    for (int i = 0; i < 4; i++)
    {
        SideDef *sd = new SideDef{};
        sd->SetDefaults(false);
        sd->sector = 0;
        SideDefs.push_back(sd);

        LineDef *ld = new LineDef{};
        ld->start = i;
        ld->end = (i + 1) % 4;
        ld->right = i;
        ld->left = -1;
        ld->flags = 1;
        LineDefs.push_back(ld);
    }

    // Type, x and y: types 1 to 4 are the player starts, each 48 units from the centre on its own
    // side, all facing north (angle 90).
    static const int starts[4][3] = {{1, 0, 48}, {2, -48, 0}, {3, 0, -48}, {4, 48, 0}};
    for (const auto &s : starts)
    {
        Thing *th = new Thing{};
        th->type = s[0];
        th->x = CoordFromDouble(s[1]);
        th->y = CoordFromDouble(s[2]);
        th->angle = 90;
        Things.push_back(th);
    }

    // the old map's selection, highlight and caches refer to objects this one lacks
    LoadSave_LevelMade();
    Edit_ZoomWholeMap();
    Edit_ResetLevelState();
}

// ---- projects ----

// The dialog's game must have a known IWAD: a name that cannot be used is refused with a notice,
// leaving the settings as they were.
static bool SetupUsable(const project_setup_t &setup)
{
    // Callers run this before they change a setting, and Project_ApplyChanges and
    // MissingIWAD_Dialog rely on it: they assert the same conditions instead of reporting them.
    if (!setup.game.empty() && M_IwadPathFor(setup.game.c_str())) return true;
    LogPrintf("WARNING: project settings refused: no known IWAD for the game '%s'\n", setup.game.c_str());
    Dialog_Notify("The game '%s' has no known IWAD.\n\nThe project settings were not changed.",
                  setup.game.c_str());
    return false;
}

// setup must have passed SetupUsable, since an empty or unknown game stops at the assertions. The
// settings are all in place before Main_LoadResources runs.
void Project_ApplyChanges(const project_setup_t &setup)
{
    Game_name = setup.game;
    Port_name = setup.port;
    SYS_ASSERT(!Game_name.empty());

    const char *iwad = M_IwadPathFor(Game_name.c_str());
    SYS_ASSERT_MSG(iwad, ("Assertion (Iwad_name) failed\nIn function Project_ApplyChanges\n"));
    Iwad_name = iwad;

    SYS_ASSERT(setup.map_format != MAPF_INVALID);
    Level_format = setup.map_format;
    Level_namespace = setup.name_space;

    Resource_list = setup.resources;

    ProcessEvents(0.1);
    Main_LoadResources();
    ProcessEvents(0.1);
}

// Takes just the game and its IWAD from the dialog; the port, map format and resources chosen
// there are not applied. False means the dialog was cancelled or the game refused, with Iwad_name
// unchanged.
bool MissingIWAD_Dialog()
{
    project_setup_t setup;
    if (!file_ui->ProjectSetup(false, true, &setup) || !SetupUsable(setup)) return false;
    Game_name = setup.game;
    SYS_ASSERT(!Game_name.empty());
    const char *iwad = M_IwadPathFor(Game_name.c_str());
    SYS_ASSERT_MSG(iwad, ("Assertion (Iwad_name) failed\nIn function MissingIWAD_Dialog\n"));
    Iwad_name = iwad;
    return true;
}

void CMD_ManageProject()
{
    project_setup_t setup;
    // The order of the two tests matters: setup is filled in only when the dialog was accepted.
    if (file_ui->ProjectSetup(false, false, &setup) && SetupUsable(setup)) Project_ApplyChanges(setup);
}

void CMD_NewProject()
{
    if (!Main_ConfirmUnsavedChanges("create a new project")) return;

    std::string path, error;
    int r = file_ui->ChooseFile(CHOOSE_SAVE_CONFIRM, "Pick file to create", &path, &error);
    if (r < 0)
    {
        LogPrintf("New Project: error choosing file:\n");
        LogPrintf("   %s\n", error.c_str());
        Dialog_Notify("Unable to create a new project:\n\n%s", error.c_str());
        return;
    }
    if (r == 1)
    {
        LogPrintf("New Project: cancelled by user\n");
        return;
    }
    // Kept as typed, so that ConfirmRealName can tell whether an extension was added.
    std::string chosen = path;
    path = WithWadExtension(path);

    // The IWAD, a resource or the PWAD being edited is never deleted to make room.
    if (MasterDir_HaveFilename(path.c_str()))
    {
        Dialog_Notify("Unable to create a new project:\n\nFile already in use");
        return;
    }
    if (!ConfirmRealName(chosen, path, "Cancel|&Replace",
                         "Do you want to replace it? Everything in it will be lost."))
    {
        LogPrintf("New Project: cancelled by user\n");
        return;
    }

    project_setup_t setup;
    // Asked before the existing file is deleted: cancelling the setup costs the user nothing.
    if (!file_ui->ProjectSetup(true, false, &setup) || !SetupUsable(setup)) return;
    if (FileExists(path.c_str()))
    {
        // If the file cannot be deleted, the edited PWAD is still open and unchanged, because it
        // is let go only after this step.
        if (!FileDelete(path.c_str()))
        {
            Dialog_Notify("Unable to delete the existing file.");
            return;
        }
        ProcessEvents(0.1);
        ProcessEvents(0.1);
    }

    RemoveEditWad();
    Project_ApplyChanges(setup);

    // The first map is named after the first level of the game's wad, such as E1M1, and MAP01 is
    // used when there is none. This comes after Project_ApplyChanges, so the resources for the
    // chosen game have been loaded.
    std::string map_name = "MAP01";
    if (game_wad && game_wad->LevelFindFirst() >= 0)
    {
        Lump_c *lump = game_wad->GetLump(game_wad->LevelHeader(game_wad->LevelFindFirst()));
        if (lump) map_name = lump->Name();
    }
    LogPrintf("Creating New File : %s in %s\n", map_name.c_str(), path.c_str());

    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    if (!wad)
    {
        Dialog_Notify("Unable to create the new WAD file.");
        return;
    }
    // SaveLevel writes into edit_wad, so the new wad has to be installed before the fresh level is
    // saved.
    MakeEditWad(wad);
    FreshLevel();
    SaveLevel(map_name.c_str());
}

// ---- opening ----

void CMD_OpenMap()
{
    if (!Main_ConfirmUnsavedChanges("open another map")) return;

    std::string map_name;
    bool did_load = false;
    // Null means nothing was picked. Otherwise did_load decides below whether wad may be deleted.
    Wad_file *wad = file_ui->OpenMap(&map_name, &did_load);
    if (!wad) return;

    if (wad->LevelFind(map_name.c_str()) < 0)
    {
        Dialog_Notify("Hmmmm, cannot find that map !?!");
        // A wad that was already open has another owner and stays open.
        if (did_load) delete wad;
        return;
    }

    if (did_load)
    {
        // Read while the old PWAD is still installed, so a refusal leaves it as the edited one.
        if (wad->FindLump("__VARNEL") && !M_ReadProjectLump(wad, false))
        {
            delete wad;
            return;
        }
        SYS_ASSERT(wad != edit_wad);
        SYS_ASSERT(wad != game_wad);
        MakeEditWad(wad);
        LogPrintf("Loading Map : %s of %s\n", map_name.c_str(), wad->PathName());
        LoadLevelByName(wad, map_name.c_str());
        Main_LoadResources();
        return;
    }
    // Choosing a map of the game's own wad ends the editing of the PWAD: it is closed, and the
    // resources are loaded again without it.
    if (wad == game_wad && edit_wad)
    {
        RemoveEditWad();
        LogPrintf("Loading Map : %s of %s\n", map_name.c_str(), wad->PathName());
        LoadLevelByName(wad, map_name.c_str());
        Main_LoadResources();
        return;
    }
    // What remains is a wad that was already open, so the set of open files stays the same and a
    // new level is all that is needed.
    LogPrintf("Loading Map : %s of %s\n", map_name.c_str(), wad->PathName());
    LoadLevelByName(wad, map_name.c_str());
}

// map_name may be null or name a map the file lacks; the file's first level is opened then. Until
// MakeEditWad, wad is owned here and deleted on each refusal.
void OpenFileMap(const char *path, const char *map_name)
{
    if (!Main_ConfirmUnsavedChanges("open another map")) return;

    // The file may already be open (the IWAD, a resource): a second handle would write behind its back.
    bool is_edit_wad = edit_wad && edit_wad->IsFile(path);
    if (MasterDir_HaveFilename(path) && !is_edit_wad)
    {
        Dialog_Notify("Unable to open that WAD file.");
        return;
    }

    Wad_file *wad = FileExists(path) ? Wad_file::Open(path, 'a') : nullptr;
    if (!wad)
    {
        Dialog_Notify("Unable to open that WAD file.");
        return;
    }

    int16_t lev = -1;
    if (map_name) lev = wad->LevelFind(map_name);
    if (lev < 0) lev = wad->LevelFindFirst();
    if (lev < 0)
    {
        Dialog_Notify("No levels found in that WAD.");
        delete wad;
        return;
    }
    if (wad->FindLump("__VARNEL") && !M_ReadProjectLump(wad, false))
    {
        delete wad;
        return;
    }

    MakeEditWad(wad);
    SYS_ASSERT(edit_wad == wad);
    // The name is taken from the level's header lump, so it is right for the fallback level as
    // well.
    std::string name = wad->GetLump(wad->LevelHeader(lev))->Name();
    LogPrintf("Loading Map : %s of %s\n", name.c_str(), wad->PathName());
    LoadLevelByName(wad, name.c_str());
    Main_LoadResources();
}

// pick must not be null. A map that has since gone from the file falls back to the first level in
// OpenFileMap.
void M_OpenRecentFromMenu(recent_pick_c *pick)
{
    SYS_ASSERT(pick);
    OpenFileMap(pick->file.c_str(), pick->map.c_str());
}

void CMD_GivenFile()
{
    const char *mode = CmdArg_Param[0];
    int index = given_file_index;
    // -1 for an empty list, so every index fails the range check below and the command just beeps.
    int last = (int)Pwad_list.size() - 1;

    // No keyword means "current": the index stays and the same file is opened again.
    if (!mode[0] || y_stricmp(mode, "current") == 0)
    {
    }
    else if (y_stricmp(mode, "next") == 0)
        index++;
    else if (y_stricmp(mode, "prev") == 0)
        index--;
    else if (y_stricmp(mode, "first") == 0)
        index = 0;
    else if (y_stricmp(mode, "last") == 0)
        index = last;
    else
    {
        Beep("GivenFile: unknown keyword: %s", mode);
        return;
    }

    // There is no wrapping round: with 3 files and index 2, "next" gives 3, which is beyond last =
    // 2.
    if (index < 0 || index > last)
    {
        Beep("No more files");
        return;
    }
    // Stored before the file is opened, so after a file that is refused, "next" goes on to the one
    // behind it.
    given_file_index = index;
    OpenFileMap(Pwad_list[index].c_str(), nullptr);
}

void CMD_FlipMap()
{
    const char *mode = CmdArg_Param[0];
    if (!mode[0])
    {
        Beep("FlipMap: missing keyword");
        return;
    }
    if (!Main_ConfirmUnsavedChanges("open another map")) return;

    // Steps through the edited PWAD if there is one, else through the game's wad.
    Wad_file *wad = edit_wad ? edit_wad : game_wad;
    if (!wad || wad->LevelCount() == 0)
    {
        Beep("No maps ?!?");
        return;
    }
    int max_idx = wad->LevelCount() - 1;
    // Negative when the current map is not in this wad; "next" then starts at the first map and
    // "prev" at the last. From a map that is found, neither goes past the ends.
    int cur = wad->LevelFind(Level_name.c_str());
    int lev_idx;

    if (y_stricmp(mode, "next") == 0)
    {
        if (cur < 0)
            lev_idx = 0;
        else if (cur >= max_idx)
        {
            Beep("No more maps");
            return;
        }
        else
            lev_idx = cur + 1;
    }
    else if (y_stricmp(mode, "prev") == 0)
    {
        if (cur < 0)
            lev_idx = max_idx;
        else if (cur == 0)
        {
            Beep("No more maps");
            return;
        }
        else
            lev_idx = cur - 1;
    }
    else if (y_stricmp(mode, "first") == 0)
        lev_idx = 0;
    else if (y_stricmp(mode, "last") == 0)
        lev_idx = max_idx;
    else
    {
        Beep("FlipMap: unknown keyword: %s", mode);
        return;
    }
    SYS_ASSERT(lev_idx <= max_idx);

    std::string name = wad->GetLump(wad->LevelHeader((int16_t)lev_idx))->Name();
    LogPrintf("Flipping Map to : %s\n", name.c_str());
    LoadLevelByName(wad, name.c_str());
}

// ---- maps inside the PWAD ----

void CMD_SaveMap()
{
    M_SaveMap();
}
void CMD_ExportMap()
{
    M_ExportMap();
}

void CMD_FreshMap()
{
    if (!edit_wad)
    {
        Dialog_Notify("Cannot create a fresh map unless editing a PWAD.");
        return;
    }
    if (edit_wad->IsReadOnly())
    {
        Dialog_Notify("Cannot create a fresh map : file is read-only.");
        return;
    }
    if (!Main_ConfirmUnsavedChanges("create a fresh map")) return;

    // No wad is passed as forbidden, so the name of an existing map may come back; it is replaced
    // only after the question below.
    std::string name = file_ui->ChooseMap(Level_name.c_str(), nullptr, FirstLetter(Level_name), edit_wad);
    if (name.empty()) return;
    if (edit_wad->LevelFind(name.c_str()) >= 0 && !OverwriteQuestion("current")) return;

    M_MakeWadBackup(edit_wad);
    LogPrintf("Created NEW map : %s\n", name.c_str());
    std::string old_name = Level_name;
    // Looked up before the save, to know whether the old map can be read back: FreshLevel wipes it
    // from memory.
    bool old_there = edit_wad->LevelFind(old_name.c_str()) >= 0;
    FreshLevel();
    if (!SaveLevel(name.c_str()))
    {
        // the failure is reported; the map the editor had comes back from the file
        std::string failed = Level_name;
        if (old_there)
            LoadLevelByName(edit_wad, old_name.c_str());
        else
            Level_name = old_name;
        // Shown after the reload, so that a status message from loading doesn't hide the failure.
        StatusBar_Printf("Failed to save %s", failed.c_str());
    }
}

// Writes the level as it is in memory, unsaved edits included, under a new name. The map of the
// old name in the file is not touched, and from then on the editor works on the copy.
void CMD_CopyMap()
{
    if (!edit_wad)
    {
        Dialog_Notify("Cannot copy a map unless editing a PWAD.");
        return;
    }
    if (edit_wad->IsReadOnly())
    {
        Dialog_Notify("Cannot copy map : file is read-only.");
        return;
    }
    std::string name = file_ui->ChooseMap(Level_name.c_str(), edit_wad, FirstLetter(Level_name), edit_wad);
    if (name.empty()) return;
    // Compared without regard to case, as "map01" and "MAP01" name the same map.
    if (y_stricmp(name.c_str(), Level_name.c_str()) == 0)
    {
        Beep("Name is same!?!");
        return;
    }
    LogPrintf("Copying Map : %s --> %s\n", Level_name.c_str(), name.c_str());
    std::string old_name = Level_name;
    if (!SaveLevel(name.c_str()))
    {
        // the failure is reported; the editor goes on with the map it had, under its own name
        Level_name = old_name;
        return;
    }
    StatusBar_Printf("Copied to %s", Level_name.c_str());
}

// Changes names only: the level in memory is neither saved nor loaded again, so there is no
// question about unsaved changes.
void CMD_RenameMap()
{
    if (!edit_wad)
    {
        Dialog_Notify("Cannot rename a map unless editing a PWAD.");
        return;
    }
    if (edit_wad->IsReadOnly())
    {
        Dialog_Notify("Cannot rename map : file is read-only.");
        return;
    }
    // The suggested letter follows the game's first map, so E1M1 gives 'E' and MAP01 gives 'M'.
    char letter = 'M';
    if (game_wad && game_wad->LevelCount() > 0)
        letter = FirstLetter(game_wad->GetLump(game_wad->LevelHeader(0))->Name());

    std::string name = file_ui->ChooseMap(Level_name.c_str(), edit_wad, letter, edit_wad);
    if (name.empty()) return;
    if (y_stricmp(name.c_str(), Level_name.c_str()) == 0)
    {
        Beep("Name is same!?!");
        return;
    }

    int16_t lev = edit_wad->LevelFind(Level_name.c_str());
    // A map that isn't in the file yet just gets its new name in memory.
    if (lev >= 0)
    {
        // Marker and header are renamed in one batch, so a failed write can't leave a level whose
        // GL marker carries another name.
        edit_wad->BeginWrite();
        RenameGLMarker(lev, Level_name, name);
        edit_wad->RenameLump(edit_wad->LevelHeader(lev), name.c_str());
        if (!edit_wad->EndWrite())
        {
            ReportFailedWrite("rename the map", Level_name.c_str());
            return;
        }
    }
    // Reached only when the file holds the new name or never held the map, so Level_name and the
    // file agree. The name is kept in upper case.
    char *up = StringUpper(name.c_str());
    Level_name = up;
    StringFree(up);
    MainWin_SetTitle(edit_wad->PathName(), Level_name.c_str(), false);
    StatusBar_Printf("Renamed to %s", Level_name.c_str());
}

void CMD_DeleteMap()
{
    if (!edit_wad)
    {
        Dialog_Notify("Cannot delete a map unless editing a PWAD.");
        return;
    }
    if (edit_wad->IsReadOnly())
    {
        Dialog_Notify("Cannot delete map : file is read-only.");
        return;
    }
    // Keeping at least one map means there is one to load after the deletion.
    if (edit_wad->LevelCount() < 2)
    {
        Dialog_Notify("Cannot delete the last map in a PWAD.");
        return;
    }
    if (Dialog_Confirm("Cancel|&Delete", "Are you sure you want to delete this map? It will be permanently "
                                         "removed from the current PWAD.") == 0)
        return;

    LogPrintf("Deleting Map : %s...\n", Level_name.c_str());
    int16_t lev = edit_wad->LevelFind(Level_name.c_str());
    if (lev < 0)
    {
        Beep("No such map ?!?");
        return;
    }
    edit_wad->BeginWrite();
    edit_wad->RemoveLevel(lev);
    if (!edit_wad->EndWrite())
    {
        ReportFailedWrite("delete the map", Level_name.c_str());
        return;
    }

    // lev now points at the map that followed the deleted one. Deleting index 2 of 3 leaves a
    // count of 2, so lev becomes 1, the new last map; deleting index 0 keeps 0.
    if (lev >= edit_wad->LevelCount()) lev = (int16_t)(edit_wad->LevelCount() - 1);
    std::string name = edit_wad->GetLump(edit_wad->LevelHeader(lev))->Name();
    LogPrintf("OK.  Loading : %s....\n", name.c_str());
    // Loading replaces the level in memory, which still holds the deleted map.
    LoadLevelByName(edit_wad, name.c_str());
}

// ---- registration ----

static command_entry_t file_commands[] = {
    {"NewProject", "File", &CMD_NewProject, nullptr, nullptr, KCTX_NONE},
    {"ManageProject", "File", &CMD_ManageProject, nullptr, nullptr, KCTX_NONE},
    {"OpenMap", "File", &CMD_OpenMap, nullptr, nullptr, KCTX_NONE},
    {"GivenFile", "File", &CMD_GivenFile, nullptr, "next prev first last current", KCTX_NONE},
    {"FlipMap", "File", &CMD_FlipMap, nullptr, "next prev first last", KCTX_NONE},
    {"SaveMap", "File", &CMD_SaveMap, nullptr, nullptr, KCTX_NONE},
    {"ExportMap", "File", &CMD_ExportMap, nullptr, nullptr, KCTX_NONE},
    {"FreshMap", "File", &CMD_FreshMap, nullptr, nullptr, KCTX_NONE},
    {"CopyMap", "File", &CMD_CopyMap, nullptr, nullptr, KCTX_NONE},
    {"RenameMap", "File", &CMD_RenameMap, nullptr, nullptr, KCTX_NONE},
    {"DeleteMap", "File", &CMD_DeleteMap, nullptr, nullptr, KCTX_NONE},
    {"TestMap", "Tools", &CMD_TestMap, nullptr, nullptr, KCTX_NONE},
    {"BuildAllNodes", "Tools", &BuildAllNodes, nullptr, nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

// Later calls do nothing, so the commands are registered once however often this is called.
void MapFiles_RegisterCommands()
{
    static bool done = false;
    if (done) return;
    done = true;
    M_RegisterCommandList(file_commands);
}
