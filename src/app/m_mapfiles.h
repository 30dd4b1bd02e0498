// The map file commands (new project, manage project, open, given files, flip, save, export, fresh,
// copy, rename, delete), the test-map and build-all-nodes commands, and the seam through which they ask
// the user for files, map names and project settings (real dialogs in the program, scripts in tests).
#ifndef VARNEL_APP_M_MAPFILES_H
#define VARNEL_APP_M_MAPFILES_H

#include "document/m_types.h"

#include <string>
#include <vector>

class Wad_file;

// What the project setup dialog answered.
struct project_setup_t
{
    std::string game;
    std::string port;
    map_format_e map_format = MAPF_INVALID;
    std::string name_space;
    std::vector<std::string> resources; // the slots that are set, in order, then the kept extras
};

// The questions of the file commands beyond the message boxes.
class File_UI_c
{
  public:
    virtual ~File_UI_c() = default;
    // The WAD chooser (kind from ui/ui_file.h): 0 with a path, 1 cancelled, -1 with an error text.
    virtual int ChooseFile(int kind, const char *title, std::string *path, std::string *error);
    // A map slot name (upper case), "" when cancelled.
    virtual std::string ChooseMap(const char *initial, Wad_file *forbidden, char letter, Wad_file *marks);
    // The WAD to load from and the map, null when cancelled; did_load: the caller now owns the WAD.
    virtual Wad_file *OpenMap(std::string *map_name, bool *did_load);
    // The project setup dialog; false when cancelled.
    virtual bool ProjectSetup(bool new_project, bool missing_iwad, project_setup_t *out);
    // The "Port Settings" dialog; true when a path was stored.
    virtual bool AskPortExe(const char *port, const char *game);
};

// Makes ui the answerer (owned by the caller); null puts back the real dialogs.
void FileUI_Set(File_UI_c *ui);
File_UI_c *FileUI();

// Index into Pwad_list of the given file last opened.
extern int given_file_index;

// Registers the file commands, "TestMap" and "BuildAllNodes" in the command table.
void MapFiles_RegisterCommands();

bool M_SaveMap();
bool M_ExportMap();
void OpenFileMap(const char *path, const char *map_name = nullptr);
// Closes and forgets the edited PWAD.
void RemoveEditWad();
// Replaces the level by the default map: one square room with the four player starts.
void FreshLevel();
// Start-up's question when no IWAD is known; false when the user gives none.
bool MissingIWAD_Dialog();
void Project_ApplyChanges(const project_setup_t &setup);
// The callback of a recent-files menu item.
struct recent_pick_c;
void M_OpenRecentFromMenu(recent_pick_c *pick);

void CMD_NewProject();
void CMD_ManageProject();
void CMD_OpenMap();
void CMD_GivenFile();
void CMD_FlipMap();
void CMD_SaveMap();
void CMD_ExportMap();
void CMD_FreshMap();
void CMD_CopyMap();
void CMD_RenameMap();
void CMD_DeleteMap();
void CMD_TestMap();
void BuildAllNodes();

#endif
