// The headless editing session of the file-command tests.
#include "support/editor_session.h"

#include "app/main.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "game/m_files.h"
#include "game/w_texture.h"
#include "support/def_files.h"
#include "support/seam_recorder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <functional>

// The title is recorded even when no answer is queued, in which case 1 stands for a cancel. For a
// negative code the answer's path field carries the error text instead of a path.
int ScriptedFiles_c::ChooseFile(int kind, const char *title, std::string *path, std::string *error)
{
    (void)kind;
    asked.push_back(title);
    if (files.empty()) return 1;
    file_answer_t a = files.front();
    files.pop_front();
    if (a.code < 0)
        *error = a.path;
    else
        *path = a.path;
    return a.code;
}

std::string ScriptedFiles_c::ChooseMap(const char *initial, Wad_file *forbidden, char letter, Wad_file *marks)
{
    (void)forbidden;
    (void)marks;
    // An initial name of "MAP01" with letter 'E' is recorded as "map:MAP01/E".
    asked.push_back(std::string("map:") + initial + "/" + letter);
    if (maps.empty()) return "";
    std::string m = maps.front();
    maps.pop_front();
    return m;
}

// Records the question and always acts as if nothing was chosen.
Wad_file *ScriptedFiles_c::OpenMap(std::string *map_name, bool *did_load)
{
    (void)map_name;
    *did_load = false;
    asked.push_back("openmap");
    return nullptr;
}

bool ScriptedFiles_c::ProjectSetup(bool new_project, bool missing_iwad, project_setup_t *out)
{
    // new_project takes precedence, so "missing" is recorded only when it is false.
    asked.push_back(std::string("project:") + (new_project ? "new" : missing_iwad ? "missing" : "manage"));
    if (projects.empty()) return false;
    *out = projects.front();
    projects.pop_front();
    return true;
}

bool ScriptedFiles_c::AskPortExe(const char *port, const char *game)
{
    asked.push_back(std::string("portexe:") + port + "/" + game);
    return false;
}

// Shared by the whole file rather than kept per session, so two sessions must not overlap: the
// second would overwrite the folders the first has to restore.
static std::string saved_install, saved_home, saved_cache;

// Sets up the globals in the order the loader needs them. Without the Freedoom IWAD it stops early
// and ok() stays false, which a test has to check before using the session.
EditorSession::EditorSession(const char *install, const char *iwad)
{
    // Saved before the early return below, because the destructor restores them in either case.
    saved_install = install_dir;
    saved_home = home_dir;
    saved_cache = cache_dir;
    std::string iwad_path = FreedoomPath(iwad);
    if (iwad_path.empty()) return;

    install_dir = install;
    home_dir = tmp.file("home");
    cache_dir = tmp.file("cache");
    // mkdir makes one level at a time, so the cache folder has to exist before its subfolders.
    mkdir(home_dir.c_str(), 0755);
    mkdir(cache_dir.c_str(), 0755);
    mkdir((cache_dir + "/cache").c_str(), 0755);
    mkdir((cache_dir + "/backups").c_str(), 0755);
    mkdir(tmp.file("files").c_str(), 0755);

    // Skipped when edit.Selected is already set, so a later session in the same process keeps the
    // existing edit state.
    if (!edit.Selected) Edit_InitState();
    MapFiles_RegisterCommands();
    M_ResetFilesState();
    // Both calls register members of this object, so the registrations must not outlast the
    // session.
    UI_SetServices(&ui);
    FileUI_Set(&files);

    bsp_on_save = false;
    opt_quiet = true;
    Iwad_name = iwad_path;
    Port_name = "vanilla";
    Resource_list.clear();
    Pwad_list.clear();
    Level_format = MAPF_Doom;
    given_file_index = 0;
    M_RememberIwad(iwad_path.c_str());
    // The IWAD, port and format are set before this call, and game_wad is used only after it. The
    // session then starts on the IWAD's first level.
    Main_LoadResources();
    Level_name = game_wad->GetLump(game_wad->LevelHeader(0))->Name();
    LoadLevelByName(game_wad, Level_name.c_str());
    ok_ = true;
}

EditorSession::~EditorSession()
{
    // The WADs are closed before the caches are reloaded, and the folders are restored last.
    RemoveEditWad();
    MasterDir_CloseAll();
    game_wad = nullptr;
    // with no WAD open the caches reload empty, freeing the session's pictures
    W_LoadFlats();
    W_ReloadTextures();
    W_FlushSprites();
    ClearDefCaches();
    BA_ClearAll();
    level_modified = 0;
    Game_name.clear();
    M_ResetFilesState();
    // Drops the pointer to the files member before that member is destroyed.
    FileUI_Set(nullptr);
    Rec_Install();
    install_dir = saved_install;
    home_dir = saved_home;
    cache_dir = saved_cache;
}

// Replaces the level in memory for each map and reloads the current one from its WAD at the end,
// so unsaved changes to it are lost. Call this before editing.
std::string EditorSession::MakePwad(const std::string &name, const std::vector<std::string> &maps)
{
    std::string path = tmp.file("files/" + name);
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    Wad_file *old_edit = edit_wad;
    // The new WAD stands in as edit_wad while the maps are saved. The old one and the level name
    // are put back afterwards.
    edit_wad = wad;
    std::string old_level = Level_name;
    for (size_t i = 0; i < maps.size(); i++)
    {
        FreshLevel();
        // Relies on FreshLevel leaving at least one thing. For maps {"MAP01", "MAP02"} the angles
        // are 0 and 1.
        Things[0]->angle = (int)i;
        SaveLevel(maps[i].c_str());
    }
    edit_wad = old_edit;
    Level_name = old_level;
    // Deleted before the return, so the caller gets a path whose WAD is no longer held open here.
    delete wad;
    if (edit_wad)
        LoadLevelByName(edit_wad, Level_name.c_str());
    else
        LoadLevelByName(game_wad, Level_name.c_str());
    return path;
}

// Adds one line of path and content hash per file, going down into subfolders. A folder that
// cannot be opened adds nothing.
static void SumFolder(const std::string &dir, std::string *out)
{
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    // Skipping names with a leading dot also leaves out "." and "..", which would make the
    // recursion endless.
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    // readdir gives no fixed order, so sorting is what makes two snapshots comparable.
    std::sort(names.begin(), names.end());
    for (const std::string &n : names)
    {
        std::string p = dir + "/" + n;
        struct stat st;
        if (stat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            SumFolder(p, out);
        else
            *out += p + " " + std::to_string(std::hash<std::string>()(ReadFile(p))) + "\n";
    }
}

// Meant for comparing before and after a command: equal texts mean that the "files" folder, the
// level, the edited WAD's path and the level name match. std::hash is only consistent within one
// run, so the text should not be stored as an expected value.
std::string EditorSession::Snapshot() const
{
    std::string out;
    SumFolder(tmp.file("files"), &out);
    out += "level " + std::to_string(std::hash<std::string>()(LevelText())) + "\n";
    out += "edit_wad " + std::string(edit_wad ? edit_wad->PathName() : "-") + "\n";
    out += "Level_name " + Level_name + "\n";
    return out;
}

std::string LevelText()
{
    std::string s = "T" + std::to_string(NumThings) + " V" + std::to_string(NumVertices) + " L" +
                    std::to_string(NumLineDefs) + " S" + std::to_string(NumSideDefs) + " R" +
                    std::to_string(NumSectors) + "\n";
    // The division drops the remainder, so raw coordinates 8192 and 8200 both print as 2 and such
    // a small move does not show.
    for (const Thing *t : Things)
        s += "t " + std::to_string(t->x / 4096) + " " + std::to_string(t->y / 4096) + " " +
             std::to_string(t->angle) + " " + std::to_string(t->type) + " " + std::to_string(t->options) +
             "\n";
    for (const Vertex *v : Vertices)
        s += "v " + std::to_string(v->x / 4096) + " " + std::to_string(v->y / 4096) + "\n";
    for (const LineDef *l : LineDefs)
        s += "l " + std::to_string(l->start) + " " + std::to_string(l->end) + " " + std::to_string(l->right) +
             " " + std::to_string(l->left) + " " + std::to_string(l->flags) + " " + std::to_string(l->type) +
             " " + std::to_string(l->tag) + "\n";
    for (const SideDef *d : SideDefs)
        s += std::string("d ") + d->UpperTex() + " " + d->MidTex() + " " + d->LowerTex() + " " +
             std::to_string(d->sector) + "\n";
    for (const Sector *r : Sectors)
        s += "r " + std::to_string(r->floor_h) + " " + std::to_string(r->ceil_h) + " " + r->FloorTex() + " " +
             r->CeilTex() + " " + std::to_string(r->light) + "\n";
    return s;
}

// A file that cannot be opened gives an empty list, just like a WAD without levels.
std::vector<std::string> LevelNames(const std::string &path)
{
    std::vector<std::string> out;
    Wad_file *wad = Wad_file::Open(path.c_str(), 'r');
    if (!wad) return out;
    // The outer loop walks the lumps, so the names follow the directory even if the level table is
    // ordered differently.
    for (int i = 0; i < wad->NumLumps(); i++)
        for (int k = 0; k < wad->LevelCount(); k++)
            if (wad->LevelHeader((int16_t)k) == i) out.push_back(wad->GetLump((int16_t)i)->Name());
    delete wad;
    return out;
}
