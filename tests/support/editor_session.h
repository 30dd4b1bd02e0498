// A headless editing session for the file commands: the program's own installation folder with
// Freedoom as the IWAD, temporary home and cache folders, message boxes and file dialogs answered from
// scripts and recorded, and small PWADs made through the editor's own saver.
#ifndef VARNEL_TEST_EDITOR_SESSION_H
#define VARNEL_TEST_EDITOR_SESSION_H

#include "app/m_mapfiles.h"
#include "document/m_ui_seam.h"
#include "support/option_state.h"
#include "support/test_support.h"

#include <deque>
#include <string>
#include <vector>

// Message boxes answered from a queue (0 when it is empty) and every one of them recorded.
class ScriptedUI_c : public UI_Services_c
{
  public:
    std::deque<int> answers;
    std::vector<std::string> notices;   // Dialog_Notify texts
    std::vector<std::string> questions; // "BUTTONS: text" of every Dialog_Confirm
    std::string status;
    std::vector<std::string> statuses; // every status text shown, in order
    std::string title;

    void StatusBar_Show(const char *text) override
    {
        status = text;
        statuses.push_back(text);
    }
    bool StatusShown(const std::string &text) const
    {
        for (const std::string &s : statuses)
            if (s == text) return true;
        return false;
    }
    void Dialog_Notify(const char *text) override { notices.push_back(text); }
    int Dialog_Confirm(const char *buttons, const char *text) override
    {
        questions.push_back(std::string(buttons) + ": " + text);
        if (answers.empty()) return 0;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void MainWin_SetTitle(const char *text) override { title = text; }
};

// File, map-name and project questions answered from queues; an empty queue cancels.
class ScriptedFiles_c : public File_UI_c
{
  public:
    struct file_answer_t
    {
        int code;
        std::string path;
    };
    std::deque<file_answer_t> files;
    std::deque<std::string> maps;
    std::deque<project_setup_t> projects;
    std::vector<std::string> asked; // titles of the file questions, "map:INITIAL/LETTER" of the map ones

    int ChooseFile(int kind, const char *title, std::string *path, std::string *error) override;
    std::string ChooseMap(const char *initial, Wad_file *forbidden, char letter, Wad_file *marks) override;
    Wad_file *OpenMap(std::string *map_name, bool *did_load) override;
    bool ProjectSetup(bool new_project, bool missing_iwad, project_setup_t *out) override;
    bool AskPortExe(const char *port, const char *game) override;
};

class EditorSession
{
  public:
    // The installation folder holds the definition files; the game's IWAD is opened and the resources
    // loaded; no PWAD is edited.
    explicit EditorSession(const char *install, const char *iwad = "freedoom2.wad");
    ~EditorSession();

    bool ok() const { return ok_; }
    const TempDir &dir() const { return tmp; }

    // A PWAD holding a fresh map under each name (thing 1 of map i has angle i, to tell them apart).
    std::string MakePwad(const std::string &name, const std::vector<std::string> &maps);
    // A checksum of every file under the temporary folder and of the level in memory.
    std::string Snapshot() const;

    ScriptedUI_c ui;
    ScriptedFiles_c files;

  private:
    OptionState options;
    TempDir tmp;
    bool ok_ = false;
};

// The level in memory as one text: counts and the fields of every object.
std::string LevelText();
// Header names of a WAD's levels in directory order.
std::vector<std::string> LevelNames(const std::string &path);

#endif
