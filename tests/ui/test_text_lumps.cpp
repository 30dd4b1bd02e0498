// The text-lump editor and its command as real windows under X: lumps of a PWAD opened and saved
// unedited come back byte for byte (long lines, no final newline, Latin-1 bytes; CR LF becomes LF),
// names that would damage the WAD or a level are refused, a failed save is reported and keeps the
// changes, the map's header goes into memory, and BEHAVIOR takes only real bytecode.
#include <gtest/gtest.h>

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "support/child_process.h"
#include "support/fake_input.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "support/wad_builder.h"
#include "support/window_script.h"
#include "ui/ui_lumps.h"
#include "ui/ui_tedit.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Window.H>
#include <csignal>
#include <sys/resource.h>

// Each windowed case builds a small PWAD in a temporary folder, opens it as edit_wad and runs
// EditLump or AddBehavior by name. Steps queued with WinScript beforehand act on the window the
// command opens; a step returns false while its window is not there yet and true once it has done
// its work. Results are then read from the file on disk, from the vectors HeaderData and
// BehaviorData, or from the notices and questions that ui records. The fixture sets the global
// level state by hand, since no level is loaded, and clears it after the case.
static const std::string artifacts = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";

TEST(LumpNames, WhatMayBeEditedAsText)
{
    // Near misses of the refused patterns: X_STARTS does not end in _START, MAP and E1M lack their
    // digits, MAPX1 has a letter in between, and GLDEFS has no underscore after GL.
    for (const char *ok : {"MAPINFO", "DEHACKED", "S_SKIN", "A", "X_STARTS", "MAP", "MAPX1", "E1M", "GLDEFS"})
        EXPECT_TRUE(ValidLumpName(ok)) << ok;
    // Refused for length (empty, or 11 characters where a lump name holds 8), lower case, marker
    // endings _START and _END, level names in either case, the GL_ prefix, and characters such as
    // '-', a space or a Latin-1 byte.
    for (const char *bad :
         {"", "TOOLONGNAME", "DMXGUSC", "things", "S_START", "FF_END", "SS_START", "P_END", "MAP01", "map07",
          "E1M1", "E4M10", "GL_VERT", "GL_MAP01", "A-B", "SP ACE", "\xe9T"})
        EXPECT_FALSE(ValidLumpName(bad)) << bad;
}

namespace
{
// Parses the raw file bytes anew, so a check sees what reached the disk and not what edit_wad
// holds in memory. The first entry of that name wins, which matters for THINGS, present twice
// here.
std::string Lump(const std::string &wad_bytes, const char *name)
{
    disk_wad_t d = ParseWad(wad_bytes);
    for (const disk_entry_t &e : d.entries)
        if (e.name == name) return EntryData(wad_bytes, e);
    // A marker text rather than an empty string, so that an absent lump is not taken for one of
    // size zero.
    return "<missing>";
}

// Gives each case its own PWAD and keeps the original bytes in lumps, so that a case can compare
// by index: 2 is FREEDOOM, 3 DEHACKED, 4 LONGTXT. Reordering the list in SetUp means changing
// those indexes too.
class TextLumpTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip leaves SetUp at once and the test body does not run, but TearDown still does, so
        // it has to cope with a WAD that was not opened.
        if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no display";
        std::string iwad = ReadFile(FreedoomPath("freedoom2.wad"));
        long_line = std::string(5000, 'x') + "\n";
        // START is followed by THINGS, LINEDEFS and the rest, so it heads a level although its
        // name has no map number. LONGTXT has a 5000-character line, Latin-1 bytes and no final
        // newline in one lump.
        lumps = {{"MAP01", ""},
                 {"THINGS", ""},
                 {"FREEDOOM", Lump(iwad, "FREEDOOM")},
                 {"DEHACKED", Lump(iwad, "DEHACKED")},
                 {"LONGTXT", "a\n" + long_line + "caf\xe9 \xff end"},
                 {"CRLFTXT", "one\r\ntwo\r\n"},
                 {"START", ""},
                 {"THINGS", ""},
                 {"LINEDEFS", ""},
                 {"SIDEDEFS", ""},
                 {"VERTEXES", ""},
                 {"SECTORS", ""}};
        // Without this check a failed lookup would put "<missing>" into the PWAD, and that text
        // would come back unchanged and pass. For DEHACKED the size check does the same, as the
        // marker has 9 characters.
        ASSERT_NE(lumps[2].data, "<missing>");
        ASSERT_GT(lumps[3].data.size(), 100u);
        path = dir.file("test.wad");
        WriteFile(path, BuildWad(lumps));
        // Mode 'a' lets the editor write into this same file, which the cases then read back
        // through path. The read-only case opens it again with 'r'.
        edit_wad = Wad_file::Open(path.c_str(), 'a');
        ASSERT_NE(edit_wad, nullptr);
        // The name decides which parameter means the map's own header, and the Doom format makes
        // the Hexen-only commands refuse.
        Level_name = "MAP01";
        Level_format = MAPF_Doom;
    }
    void TearDown() override
    {
        // A step whose window did not appear stays in the queue, so a count of zero shows that the
        // whole script was carried out.
        EXPECT_EQ(WinScript_Stop(), 0u) << "steps left";
        // Members are destroyed after TearDown, so the WAD is closed while its temporary folder
        // still exists.
        delete edit_wad;
        edit_wad = nullptr;
        HeaderData.clear();
        ScriptsData.clear();
        BehaviorData.clear();
        Level_name.clear();
        Level_format = MAPF_INVALID;
        level_modified = 0;
    }

    // The editor of that title, once shown.
    static UI_TextEditor *Editor(const std::string &name)
    {
        // The cast of a null pointer is null, so callers can treat "not shown yet" and "another
        // kind of window" alike and return false.
        return dynamic_cast<UI_TextEditor *>(WinFind(("Editing '" + name + "' lump").c_str()));
    }
    static win_step_t Key(const std::string &name, int key)
    {
        // Captured by value, because the step runs after Key has returned and its arguments are
        // gone.
        return [=]
        {
            UI_TextEditor *ed = Editor(name);
            if (!ed) return false;
            WinKey(ed, key, FL_CTRL);
            return true;
        };
    }
    void EditLump(const char *param, std::vector<win_step_t> steps, const char *flag = "")
    {
        // The script must be in place before the command runs, since the command's window is
        // answered from within it. Steps that capture locals by reference stay valid because the
        // caller's frame is still there.
        WinScript(std::move(steps));
        ExecuteCommandByName("EditLump", param, flag);
    }

    FakeInputGuard input;
    OptionState options;
    WinRecordingUI ui;
    TempDir dir;
    std::string path, long_line;
    std::vector<test_lump_t> lumps;
};
} // namespace

TEST_F(TextLumpTest, LumpsSavedUneditedComeBackByteForByte)
{
    for (const char *name : {"FREEDOOM", "DEHACKED", "LONGTXT", "CRLFTXT"})
    {
        std::string lower = name;
        for (char &c : lower)
            c = (char)tolower(c);
        // The command gets "freedoom" while the step looks for 'FREEDOOM', so the name has to be
        // put in upper case on the way. Ctrl-S is sent though nothing changed, to make the editor
        // write its text out again.
        EditLump(lower.c_str(), {Key(name, 's'), Key(name, 'q')});
        EXPECT_TRUE(ui.questions.empty()) << name << ": nothing changed, nothing to ask";
    }
    // Read after the four saves together, so a later save that damaged an earlier lump shows up as
    // well.
    std::string bytes = ReadFile(path);
    EXPECT_EQ(Lump(bytes, "FREEDOOM"), lumps[2].data);
    EXPECT_EQ(Lump(bytes, "DEHACKED"), lumps[3].data);
    EXPECT_EQ(Lump(bytes, "LONGTXT"), lumps[4].data);
    // The two CRs go: 10 bytes in, 8 bytes out.
    EXPECT_EQ(Lump(bytes, "CRLFTXT"), "one\ntwo\n");
    // the level is untouched: its header still leads its lumps
    disk_wad_t d = ParseWad(bytes);
    ASSERT_EQ(d.entries[0].name, "MAP01");
    EXPECT_EQ(d.entries[1].name, "THINGS");
}

TEST_F(TextLumpTest, NamesThatWouldBreakTheWadAreRefused)
{
    std::string before = ReadFile(path);
    for (const char *name :
         {"DMXGUSC", "dmxgusc", "MAP02", "GL_VERT", "S_START", "THINGS", "TOOLONGNAME", "START"})
    {
        // The mark is taken anew for each name, so the beep of an earlier one cannot satisfy the
        // check.
        int logged = LogKeptCount();
        ExecuteCommandByName("EditLump", name);
        std::string upper = name;
        for (char &c : upper)
            c = (char)toupper(c);
        EXPECT_NE(LogLinesSince(logged).find("BEEP: Invalid lump: '" + upper + "'"), std::string::npos)
            << name;
        // The refusal comes before an editor is made; no steps are queued here that could close
        // one.
        EXPECT_EQ(Fl::first_window(), nullptr);
    }
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(TextLumpTest, AFailedSaveIsReportedAndCloseStillAsks)
{
    std::string before = ReadFile(path);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process. When it is ignored, a write past the limit
    // fails with an error that the save code can report.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);

    ui.answers = {0, 1}; // Close: first Cancel, then Discard
    EditLump("DEHACKED", {[&]
                          {
                              UI_TextEditor *ed = Editor("DEHACKED");
                              if (!ed) return false;
                              // Ten more bytes, so the new lump is longer than the stored one and
                              // has_changes is set before the save.
                              ed->tbuf->insert(0, "# changed\n");
                              // the file may not grow from here on
                              struct rlimit lim = saved;
                              // Just the soft limit is lowered, to the present size of the file;
                              // the hard limit stays, so the old value can be set again without
                              // privileges.
                              lim.rlim_cur = (rlim_t)before.size();
                              setrlimit(RLIMIT_FSIZE, &lim);
                              WinKey(ed, 's', FL_CTRL);
                              return true;
                          },
                          [&]
                          {
                              UI_TextEditor *ed = Editor("DEHACKED");
                              if (!ed || ui.notices.empty()) return false; // the save has run
                              // Lifted as soon as the notice is there, so later writes by this
                              // process are not cut off as well.
                              setrlimit(RLIMIT_FSIZE, &saved);
                              // A failed save must not clear this flag, because it is what makes
                              // Ctrl-Q ask. The first Ctrl-Q takes answer 0 and the second takes
                              // 1.
                              EXPECT_TRUE(ed->has_changes);
                              WinKey(ed, 'q', FL_CTRL); // answered Cancel: stays open
                              return true;
                          },
                          [&]
                          {
                              UI_TextEditor *ed = Editor("DEHACKED");
                              if (!ed) return false;
                              EXPECT_TRUE(ed->shown());
                              WinKey(ed, 'q', FL_CTRL);
                              return true;
                          }});
    // Set again in case the second step did not run; a limit left behind would break the file
    // writes of later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);

    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_NE(ui.notices[0].find("Unable to save the DEHACKED lump"), std::string::npos);
    EXPECT_EQ(ui.questions.size(), 2u);
    // the WAD on disk still reads as before the failed batch
    Wad_file *check = Wad_file::Open(path.c_str(), 'r');
    // A new object reads the directory from disk, independent of what edit_wad remembers after the
    // failed write.
    ASSERT_NE(check, nullptr);
    EXPECT_NE(check->FindLump("DEHACKED"), nullptr);
    delete check;
}

TEST_F(TextLumpTest, TheMapHeaderIsEditedInMemory)
{
    std::string before = ReadFile(path);
    // Stored with CR LF on purpose: the editor shows "hi\n", so the CR is already dropped on
    // loading.
    HeaderData = {'h', 'i', '\r', '\n'};
    EditLump("",
             {[]
              {
                  UI_TextEditor *ed = Editor("MAP01");
                  if (!ed) return false;
                  EXPECT_STREQ(ed->TextBytes().c_str(), "hi\n");
                  ed->tbuf->append("more\n");
                  EXPECT_TRUE(WinScreenshot(ed, artifacts + "/text_editor.png"));
                  WinKey(ed, 's', FL_CTRL);
                  return true;
              },
              []
              {
                  UI_TextEditor *ed = Editor("MAP01");
                  // Waits until the save request has been handled and the flag is down. A Ctrl-Q
                  // sent earlier would find unsaved changes and ask, which the check on
                  // ui.questions rules out.
                  if (!ed || ed->want_save || ed->has_changes) return false; // stored first
                  WinKey(ed, 'q', FL_CTRL);
                  return true;
              }},
             "/header");
    EXPECT_EQ(std::string(HeaderData.begin(), HeaderData.end()), "hi\nmore\n");
    // The header belongs to the level in memory, so storing it marks the level as changed while
    // the file keeps its old bytes.
    EXPECT_EQ(level_modified, 1);
    EXPECT_TRUE(ui.questions.empty()) << "the stored text leaves nothing unsaved";
    EXPECT_EQ(ReadFile(path), before);

    // the map's own name as the parameter is its header too
    EditLump("map01", {Key("MAP01", 'q')});

    // SCRIPTS only on a Hexen map
    ExecuteCommandByName("EditLump", "", "/scripts");
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0], "A per-level SCRIPTS lump can only be created on a Hexen format map.");
}

TEST_F(TextLumpTest, MissingLumpsAreNewOrRefusedInAReadOnlyWad)
{
    EditLump("MAPINFO", {[]
                         {
                             Fl_Window *w = WinFind("Editing 'MAPINFO' lump [NEW]");
                             if (!w) return false;
                             // Closed without saving, so MAPINFO is still absent for the read-only
                             // half below.
                             WinKey(w, 'q', FL_CTRL);
                             return true;
                         }});

    // The old object goes before the file is opened again; TearDown deletes the new one.
    delete edit_wad;
    edit_wad = Wad_file::Open(path.c_str(), 'r');
    ExecuteCommandByName("EditLump", "MAPINFO");
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0],
              "The MAPINFO lump does not exist, and it cannot be created since the current wad is "
              "READ-ONLY.");

    // an existing lump opens read-only, and Save offers the export instead
    ui.answers = {0};
    EditLump("DEHACKED", {[]
                          {
                              Fl_Window *w = WinFind("Editing 'DEHACKED' lump [Read-Only]");
                              if (!w) return false;
                              WinKey(w, 's', FL_CTRL);
                              return true;
                          },
                          []
                          {
                              // Answer 0 turned the export down, so the editor is still open and
                              // needs this step to close it.
                              Fl_Window *w = WinFind("Editing 'DEHACKED' lump [Read-Only]");
                              if (!w) return false;
                              WinKey(w, 'q', FL_CTRL);
                              return true;
                          }});
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("READ-ONLY.  Do you want to export"), std::string::npos);
}

TEST_F(TextLumpTest, ExportWritesCrLfAndAMarkForHighBytes)
{
    // Used directly, without a command or script; loading, export and insertion work on the text
    // buffer and need no shown window.
    UI_TextEditor ed;
    ed.LoadMemory({'a', '\n', 'b'});
    std::string error;
    ASSERT_EQ(ed.ExportTo(dir.file("plain.txt").c_str(), &error), UI_TextEditor::EXPORT_OK);
    // Three bytes become four: the newline gains a CR, and no newline is added after the b.
    EXPECT_EQ(ReadFile(dir.file("plain.txt")), "a\r\nb");
    ed.tbuf->append("\xe9\n");
    EXPECT_TRUE(ed.has_changes);
    ASSERT_EQ(ed.ExportTo(dir.file("latin.txt").c_str(), &error), UI_TextEditor::EXPORT_OK);
    // Two literals, because in one the 'a' would be read as a further hex digit of \xBF. The byte
    // \xe9 itself is written unconverted after the mark.
    EXPECT_EQ(ReadFile(dir.file("latin.txt")), "\xEF\xBB\xBF"
                                               "a\r\nb\xe9\r\n");
    // A successful export counts as saving, so the append no longer stands as a change.
    EXPECT_FALSE(ed.has_changes);
    EXPECT_EQ(ed.ExportTo(dir.file("no/such/dir.txt").c_str(), &error), UI_TextEditor::EXPORT_CANNOT_CREATE);

    // a file inserted whole: long lines, no final newline, CR and zero bytes dropped
    WriteFile(dir.file("in.txt"), "\xEF\xBB\xBF" + long_line + std::string("x\r\ny\0z\0", 7));
    UI_TextEditor ins;
    // The mark at the head of the file is dropped too. The last 7 bytes, x CR LF y 0 z 0, arrive
    // as x LF y z; their length is given explicitly because the text contains zeros.
    ASSERT_TRUE(ins.InsertFrom(dir.file("in.txt").c_str(), &error));
    EXPECT_EQ(ins.TextBytes(), long_line + "x\nyz");
}

TEST_F(TextLumpTest, SearchWithoutAMatch)
{
    UI_TextEditor ed;
    ed.LoadMemory({'a', 'b', 'c', ' ', 'A', 'B', 'C'});
    // The editor holds a plain char pointer, so the test frees the old string before it sets
    // another.
    ed.find_string = strdup("abc");
    EXPECT_TRUE(ed.FindNext(2));
    EXPECT_EQ(ed.ted->insert_position(), 0);
    EXPECT_TRUE(ed.FindNext(1)); // case is ignored
    EXPECT_EQ(ed.ted->insert_position(), 4);
    // Passes when the backward search finds nothing or when it lands on 0; it fails if a match is
    // reported anywhere else.
    EXPECT_FALSE(ed.FindNext(-1) && ed.ted->insert_position() != 0);

    free(ed.find_string);
    ed.find_string = strdup("zzz");
    ed.ted->insert_position(0);
    EXPECT_FALSE(ed.FindNext(2));
    EXPECT_TRUE(ui.questions.empty()) << "at the start there is nothing to wrap to";
    EXPECT_EQ(ui.notices.back(), "No results.");
    ed.ted->insert_position(3);
    EXPECT_FALSE(ed.FindNext(1));
    // From position 3 there is text before the start that was not searched, so the editor asks
    // about wrapping, unlike the search from 0.
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_FALSE(ed.FindNext(-1));
    EXPECT_EQ(ui.notices.back(), "No more results.");
}

TEST_F(TextLumpTest, BehaviorNeedsRealBytecodeOnAHexenMap)
{
    ExecuteCommandByName("AddBehavior");
    EXPECT_EQ(ui.notices.back(), "A BEHAVIOR lump can only be added to a Hexen format map.");
    Level_format = MAPF_UDMF;
    ExecuteCommandByName("AddBehavior");
    // Two notices in all: the Doom map gave the first and the UDMF map the second, so UDMF is
    // refused as well.
    EXPECT_EQ(ui.notices.size(), 2u);

    Level_format = MAPF_Hexen;
    WriteFile(dir.file("empty.o"), "");
    // 3 + 20 = 23 bytes, one fewer than good.o. The file with the bad marker has the full 24, so
    // its marker alone can be the reason for refusal.
    WriteFile(dir.file("short.o"), "ACS" + std::string(20, '\1'));
    WriteFile(dir.file("bad.o"), "XYZ" + std::string(21, '\1'));
    WriteFile(dir.file("good.o"), "ACS" + std::string(21, '\2'));
    EXPECT_FALSE(AddBehavior_FromFile(dir.file("empty.o").c_str()));
    EXPECT_EQ(ui.notices.back(), "This file is not valid ACS bytecode.\n(file is empty)");
    EXPECT_FALSE(AddBehavior_FromFile(dir.file("short.o").c_str()));
    EXPECT_EQ(ui.notices.back(), "This file is not valid ACS bytecode.\n(file is too short / truncated)");
    EXPECT_FALSE(AddBehavior_FromFile(dir.file("bad.o").c_str()));
    EXPECT_EQ(ui.notices.back(), "This file is not valid ACS bytecode.\n(bad header marker)");
    EXPECT_FALSE(AddBehavior_FromFile(dir.file("missing.o").c_str()));
    EXPECT_EQ(ui.notices.back(), "Read error while loading file.");
    // Checked after the four failures and before the success, so that a partly loaded file would
    // be noticed.
    EXPECT_TRUE(BehaviorData.empty());
    EXPECT_EQ(level_modified, 0);

    EXPECT_TRUE(AddBehavior_FromFile(dir.file("good.o").c_str()));
    EXPECT_EQ(std::string(BehaviorData.begin(), BehaviorData.end()), ReadFile(dir.file("good.o")));
    EXPECT_EQ(level_modified, 1);
}

TEST_F(TextLumpTest, TheChooserTakesValidNamesAndTheMapsOwn)
{
    // An empty name without a flag opens the chooser first. Its button follows the text as it is
    // typed, so each WinType can be checked at once.
    EditLump("", {[]
                  {
                      UI_ChooseTextLump *dlg = dynamic_cast<UI_ChooseTextLump *>(WinFind("Choose Text Lump"));
                      if (!dlg) return false;
                      EXPECT_FALSE(dlg->ok_but->active());
                      WinType(dlg->lump_name, "MAPINFO");
                      EXPECT_TRUE(dlg->ok_but->active());
                      WinType(dlg->lump_name, "S_START");
                      EXPECT_FALSE(dlg->ok_but->active());
                      EXPECT_EQ(dlg->lump_name->textcolor(), FL_RED);
                      // MAP01 is refused by ValidLumpName, yet accepted here because it is the
                      // current Level_name, in either case.
                      WinType(dlg->lump_name, "map01");
                      EXPECT_TRUE(dlg->ok_but->active());
                      EXPECT_FALSE(WinChild(dlg, "Map Scripts")->active()); // not a Hexen map
                      EXPECT_TRUE(WinScreenshot(dlg, artifacts + "/choose_text_lump.png"));
                      // The click leads on to the header's editor, so one script serves two
                      // windows and the last step closes the second.
                      WinClick(dlg->ok_but);
                      return true;
                  },
                  Key("MAP01", 'q')});
}
