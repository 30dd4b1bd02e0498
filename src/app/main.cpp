// Start-up in its fixed order (command line, folders, log, settings, toolkit, window, PWAD, IWAD, game,
// port, first map, resources), the main loop around the toolkit's wait, and the short shut-down.
#include "app/main.h"

#include "app/m_mapfiles.h"
#include "ui/ui_default.h"
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "document/m_features.h"
#include "game/m_files.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "platform/platform.h"
#include "view/ui_canvas.h"
#include "ui/ui_menu.h"
#include "ui/ui_browser.h"
#include "ui/ui_services.h"
#include "ui/ui_logview.h"
#include "ui/ui_window.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Shared_Image.H>

#include <cstdio>
#include <cstring>

// Main_Run settles the globals the rest of the program reads: install and home folders first, then
// the edited PWAD, the IWAD, the game, the port and the first map. Each of these choices depends
// on ones made before it, so their order matters. Main_LoadResources derives the game name from
// Iwad_name again and rebuilds the open-WAD list, so a caller changes Iwad_name, Port_name or
// Resource_list and then runs it. Main_Quit only raises want_quit; Main_Loop sees it on its next
// pass, asks about unsaved changes and either ends, which leads to the shut-down in Main_Run, or
// drops the request.
bool want_quit = false;

static void PrintBanner(FILE *fp)
{
    fprintf(fp, "*** " VARNEL_TITLE " v" VARNEL_VERSION " ***\n");
}

static void ShowHelp()
{
    PrintBanner(stdout);
    printf("%s\n", "This program is free software, and comes with ABSOLUTELY NO WARRANTY.");
    printf("%s\n", "USAGE: varnel [options...] [FILE...]\n\nAvailable options are:");
    M_PrintCommandLineOptions(stdout);
    fflush(stdout);
}

static void ShowVersion()
{
    printf(VARNEL_TITLE " version " VARNEL_VERSION " (" __DATE__ ")\n");
    fflush(stdout);
}

void Main_Quit()
{
    want_quit = true;
}

bool Main_AskUnsavedChanges(const char *verb)
{
    char buttons[200];
    // With the verb "open another map" the string is first "Cancel|&open another map", then
    // "Cancel|&Open another map", and after the cut at the first blank "Cancel|&Open". The
    // question itself still shows the whole verb.
    snprintf(buttons, sizeof(buttons), "Cancel|&%s", verb);
    // "&quit" becomes "&Quit", and a verb of several words shows only its first.
    char *amp = strchr(buttons, '&');
    if (amp && amp[1]) amp[1] = (char)toupper((unsigned char)amp[1]);
    if (char *blank = strchr(buttons, ' ')) *blank = 0;
    // Buttons count from 0, so 1 is the verb; every other answer counts as a refusal.
    return Dialog_Confirm(buttons, "You have unsaved changes.  Do you really want to %s?", verb) == 1;
}

bool Main_ConfirmUnsavedChanges(const char *verb)
{
    // The dialog comes up only when level_modified is set; with nothing to lose the answer is true
    // at once.
    return level_modified == 0 || Main_AskUnsavedChanges(verb);
}

int Main_EscapeHandler(int event)
{
    if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape)
    {
        EV_EscapeKey();
        // 1 tells the toolkit that the key was used; 0 below leaves the event to other handlers.
        return 1;
    }
    return 0;
}

std::string GameNameFromIWAD(const char *path)
{
    char *name = StringLower(FindBaseName(path));
    // Only the last dot ends the name: "My.Mod.WAD" gives "my.mod". The lowered string is a
    // separate buffer, so it can be cut here and must be freed after the copy.
    if (char *dot = strrchr(name, '.')) *dot = 0;
    std::string result = name;
    StringFree(name);
    return result;
}

std::string Main_PwadDirectory()
{
    if (Pwad_name.empty()) return "";
    char dir[2048];
    GetDirectoryPart(dir, sizeof(dir), Pwad_name.c_str());
    return dir;
}

void Main_OpenIWAD()
{
    game_wad = Wad_file::Open(Iwad_name.c_str(), 'r');
    if (!game_wad) FatalError("Failed to open game IWAD: %s\n", Iwad_name.c_str());
    MasterDir_Add(game_wad);
}

// The port's definition file is read; a port that does not fit the game may be reset to vanilla.
static void ReadPortInfo()
{
    // Callers must have chosen a port by now; Main_Run falls back to "vanilla" rather than leave
    // the name empty.
    SYS_ASSERT_MSG(!Port_name.empty(), ("Assertion (Port_name) failed\nIn function ReadPortInfo\n"));
    const char *base = M_GetBaseGame(Game_name.c_str());
    if (!M_PortFitsGame(base, Port_name.c_str()))
    {
        LogPrintf("WARNING: the port '%s' is not compatible with the game '%s'\n", Port_name.c_str(),
                  Game_name.c_str());
        int answer =
            Dialog_Confirm("&vanilla|No Change",
                           "Warning: the given port '%s' is not compatible with this game (%s).\n\n"
                           "To prevent seeing invalid line and sector types, it is recommended to reset "
                           "the port to something valid.\nSelect a new port now?",
                           Port_name.c_str(), Game_name.c_str());
        // Only the first button changes the port. With any other answer the mismatched port stays
        // and its definitions are read below.
        if (answer == 0) Port_name = "vanilla";
    }
    LogPrintf("Port name: '%s'\n", Port_name.c_str());
    M_ReadDefinition("ports", Port_name.c_str());

    // This has to follow the reading of the port's definitions, or a port that sets one of these
    // three features would turn it on again for a game with Strife flags.
    if (feature_set.strife_flags)
    {
        feature_set.coop_dm_flags = 0;
        feature_set.friend_flag = 0;
        feature_set.pass_through = 0;
    }
}

void Main_LoadResources()
{
    LogPrintf("\n");
    LogPrintf("----- Loading Resources -----\n");

    // Noted before the caches are refilled, because further down it decides whether the canvas
    // needs a new context or can keep the one it has.
    bool had_pictures = !texture_cache.empty() || !flat_cache.empty() || !sprite_cache.empty();
    M_ResetDefinitions();
    M_SetDefVariables();

    // The name always follows the IWAD's file name, so "/wads/DOOM2.WAD" reads the "doom2" game
    // definitions. They are read before the port's, and the .ugh resources come last.
    Game_name = GameNameFromIWAD(Iwad_name.c_str());
    LogPrintf("Game name: '%s'\n", Game_name.c_str());
    LogPrintf("IWAD file: '%s'\n", Iwad_name.c_str());
    M_ReadDefinition("games", Game_name.c_str());

    ReadPortInfo();

    // The edited PWAD leaves the list first so that MasterDir_CloseAll does not close it while it
    // is being edited. It goes back in after the resources. game_wad is cleared because the object
    // it pointed to has just been closed.
    if (edit_wad) MasterDir_Remove(edit_wad);
    MasterDir_CloseAll();
    game_wad = nullptr;
    Main_OpenIWAD();

    for (const std::string &res : Resource_list)
    {
        const char *path = res.c_str();
        // A .ugh resource holds definitions, not lumps: it is interpreted on top of the game's and
        // port's definitions and never enters the WAD list.
        if (MatchExtension(path, "ugh"))
        {
            if (!FileExists(path))
            {
                LogPrintf("WARNING: resource does not exist, skipped: %s\n", path);
                continue;
            }
            M_InterpretDefFile(DEFLOAD_RESOURCE, path, nullptr, nullptr, 0);
            continue;
        }
        // A project may name a resource that has gone or is no WAD: it is left out, not fatal.
        if (!Wad_file::Validate(path))
        {
            LogPrintf("WARNING: resource is not a valid WAD, skipped: %s\n", path);
            continue;
        }
        Wad_file *wad = Wad_file::Open(path, 'r');
        if (!wad)
        {
            LogPrintf("WARNING: cannot load resource, skipped: %s\n", path);
            continue;
        }
        MasterDir_Add(wad);
    }
    if (edit_wad) MasterDir_Add(edit_wad);

    // The palette, flats and textures are looked up in the open WADs, so these calls must wait
    // until the list is complete.
    PAL_ReadPlaypalLump();
    PAL_ReadColormapLump();
    W_LoadFlats();
    W_ReloadTextures();
    W_FlushSprites();

    LogPrintf("--- DONE ---\n");
    LogPrintf("\n");
    SectorCache_Invalidate();

    // the browser's boxes are made again from the new resources and definitions
    if (main_win) main_win->browser->Populate();

    if (main_win_ready)
    {
        UI_Canvas *canvas = main_win ? main_win->canvas : nullptr;
        if (canvas && had_pictures)
        {
            // the old resources' pictures are gone, and with them the names of their textures in the
            // context: a new context drops them, and the pictures are uploaded again into it
            canvas->DropGLContext();
        }
        else if (canvas && canvas->context())
        {
            // before the first resources the context holds at most the built-in pictures, all known:
            // it is kept, so the first map frame does not make a context and its shaders again
            canvas->make_current();
            W_DropGLTextures(true);
            canvas->redraw();
        }
        MainWin_UpdateGameInfo();
        Props_LoadValues();
    }
}

// The first map: the "warp" option (a name, or a number), else the first map of the PWAD or IWAD.
static void DetermineLevel()
{
    Wad_file *wad = edit_wad ? edit_wad : game_wad;
    int16_t lev = -1;

    if (!Level_name.empty())
    {
        // A name is only put in upper case, "map07" becoming "MAP07", and is passed on without a
        // lookup here.
        if (!isdigit((unsigned char)Level_name[0]))
        {
            char *up = StringUpper(Level_name.c_str());
            Level_name = up;
            StringFree(up);
            return;
        }
        int n = atoi(Level_name.c_str());
        // "7" asks for level number 7 and ends the program when there is none; "0" means the first
        // level, just as if nothing had been given.
        if (n >= 1)
        {
            lev = wad->LevelFindByNumber(n);
            if (lev < 0) FatalError("Level '%d' not found (no matches)\n", n);
        }
        else
            lev = wad->LevelFindFirst();
    }
    else
        lev = wad->LevelFindFirst();

    if (lev < 0) FatalError("No levels found in the %s!\n", edit_wad ? "PWAD" : "IWAD");

    // The name is taken from the header lump, so a number given as the warp option is replaced by
    // the map's real name.
    Lump_c *lump = wad->GetLump(wad->LevelHeader(lev));
    SYS_ASSERT_MSG(lump, ("Assertion (lump) failed\nIn function DetermineLevel\n"));
    Level_name = lump->Name();
}

static void Determine_HomeDir()
{
    // A home folder that is already set serves for the cache as well. Otherwise the platform's
    // folders are used, with app_data under the install folder as the last resort, which is why
    // install_dir must be known first.
    if (!home_dir.empty())
    {
        cache_dir = home_dir;
    }
    else
    {
        home_dir = PL_UserDataDir();
        if (home_dir.empty()) home_dir = install_dir + "/app_data";
        cache_dir = PL_UserCacheDir();
        if (cache_dir.empty()) cache_dir = home_dir;
    }
    LogPrintf("Home  dir: %s\n", home_dir.c_str());
    LogPrintf("Cache dir: %s\n", cache_dir.c_str());
}

// Creates a folder with the folders above it that are missing (a fresh user may have no ~/.local/share).
static void DirCreateWithParents(const std::string &dir)
{
    // For "/a/b" this creates "/a" and then "/a/b". Starting at 1 skips the empty name in front of
    // a leading slash. Folders that exist are simply tried again, as the result is not looked at.
    for (size_t i = 1; i <= dir.size(); i++)
        if (i == dir.size() || dir[i] == '/') DirCreate(dir.substr(0, i).c_str());
}

static void CreateHomeDirs()
{
    DirCreateWithParents(home_dir);
    DirCreateWithParents(cache_dir);
    for (const char *sub : {"cache", "backups"})
        DirCreate((cache_dir + "/" + sub).c_str());
    for (const char *sub : {"iwads", "games", "ports"})
        DirCreate((home_dir + "/" + sub).c_str());
}

static void Determine_InstallDir(const char *argv0)
{
    // A folder that is already set wins, then the executable's own, then the current one if it
    // holds games/doom2.ugh. Without any of them no definitions could be found, so start-up ends.
    if (install_dir.empty())
    {
        char *dir = GetExecutableDir(argv0);
        if (dir && dir[0]) install_dir = dir;
        StringFree(dir);
    }
    if (install_dir.empty() && FileExists("./games/doom2.ugh")) install_dir = ".";
    if (install_dir.empty()) FatalError("Unable to find install directory!\n");
    LogPrintf("Install dir: %s\n", install_dir.c_str());
}

static void SetupToolkit()
{
    // Visuals, colours and scheme are chosen before the first window is made, so that it opens
    // with them.
    Fl::visual(FL_DOUBLE | FL_RGB);
    Fl::gl_visual(FL_RGB);
    Fl::visible_focus(0);

    if (gui_color_set == 1)
    {
        Fl::background(236, 232, 228);
        Fl::background2(255, 255, 255);
        Fl::foreground(0, 0, 0);
    }
    else if (gui_color_set != 0)
    {
        // Custom colours hold red, green and blue in the upper three bytes: 0xECE8E400 gives 236,
        // 232, 228. With gui_color_set at 0 the toolkit's own colours stay.
        Fl::background(gui_custom_bg >> 24, (gui_custom_bg >> 16) & 255, (gui_custom_bg >> 8) & 255);
        Fl::background2(gui_custom_ig >> 24, (gui_custom_ig >> 16) & 255, (gui_custom_ig >> 8) & 255);
        Fl::foreground(gui_custom_fg >> 24, (gui_custom_fg >> 16) & 255, (gui_custom_fg >> 8) & 255);
    }
    if (gui_theme == 1)
        Fl::scheme("gtk+");
    else if (gui_theme != 0)
        Fl::scheme("plastic");

    fl_register_images();
    LogPrintf("Detected Screen Size: %dx%d\n", Fl::w(), Fl::h());
}

// A file of the "Given Files" menu: it becomes the current given file and is opened.
static void OpenGivenFromMenu(const char *path)
{
    int index = M_PwadListIndex(path);
    // A path that is not in Pwad_list leaves the index where it was, and the file is opened all
    // the same.
    if (index >= 0) given_file_index = index;
    OpenFileMap(path, nullptr);
}

// The main window, titled with the program's name and version until a map is loaded.
static void BuildMainWindow()
{
    main_win_close = Main_Quit;
    menu_open_given = OpenGivenFromMenu;
    menu_open_recent = M_OpenRecentFromMenu;
    main_win = new UI_MainWindow();
    main_win->label(VARNEL_TITLE " v" VARNEL_VERSION);

    // The toolkit parses the arguments passed to show() for options of its own. This made-up list
    // holds just a program name, so it never sees the real command line.
    static char prog_name[] = "Varnel.exe";
    static char *fake_argv[] = {prog_name, nullptr};
    main_win->show(1, fake_argv);
    if (main_win->canvas) main_win->canvas->show();
    main_win_ready = true;

    if (gui_theme >= 2)
    {
        // The plastic scheme's tiled background image is taken off, so the window stays plain.
        main_win->image(nullptr);
    }
}

void Main_Loop()
{
    for (;;)
    {
        // While navigation keys are held the loop must not sleep: each pass moves the view and
        // handles waiting events. Otherwise it waits up to 0.2 seconds for an event, so the
        // updates below still run when the user is idle.
        if (edit.nav_active)
        {
            Nav_Navigate();
            Fl::check();
        }
        else
            Fl::wait(0.2);

        if (want_quit)
        {
            if (level_modified == 0 || Main_AskUnsavedChanges("quit")) break;
            // Without this reset a refused quit would bring the question back on every pass.
            want_quit = false;
        }

        MainWin_UpdateTitle(level_modified ? '*' : 0);
        CanvasScroll_UpdateBounds();

        if (edit.Selected && edit.Selected->empty()) edit.error_mode = false;
    }
}

int Main_Run(int argc, char **argv)
{
    App_RegisterLayers();
    App_InstallServices();

    init_stage = 0;
    M_ParseCommandLine(argc - 1, argv + 1, 1);

    // Help and version end here, before any folder is created, log file opened or window shown.
    if (opt_help)
    {
        ShowHelp();
        return 0;
    }
    if (opt_version)
    {
        ShowVersion();
        return 0;
    }

    init_stage = 1;
    LogPrintf("\n");
    {
        char banner[256];
        snprintf(banner, sizeof(banner), "*** " VARNEL_TITLE " v" VARNEL_VERSION " ***\n");
        LogPrintf("%s", banner);
    }
    LogPrintf("\n");
    pl_utc_time_t now = PL_UtcNow();
    LogPrintf("Current time: %02d:%02d on %04d/%02d/%02d\n", now.hour, now.minute, now.year, now.month,
              now.day);

    Determine_InstallDir(argv[0]);
    Determine_HomeDir();
    CreateHomeDirs();

    if (log_file.empty()) log_file = home_dir + "/logs.txt";
    LogOpenFile(log_file.c_str());

    M_ParseConfigFile();
    // The second pass comes after the settings file, so that what the user typed overrides what
    // the file says.
    M_ParseCommandLine(argc - 1, argv + 1, 2);

    Edit_InitState();
    MapFiles_RegisterCommands();
    Props_RegisterCommands();

    SetupToolkit();

    init_stage = 2;
    M_LoadMiscConfig();
    M_LoadBindings();
    M_SearchIwads();

    BuildMainWindow();
    // Lets the toolkit process the window's first events before it is maximized.
    Fl::check();
    if (begin_maximized) main_win->Maximize();

    LogViewer_Create();
    LogOpenWindow();
    Fl::add_handler(Main_EscapeHandler);

    MainWin_BrowserMode(0);
    MainWin_NewEditMode(edit.mode);
    if (main_win->canvas) main_win->canvas->take_focus();
    Fl::check();

    init_stage = 3;
    M_LoadOperationMenus();

    // The PWAD.
    if (!Pwad_list.empty())
    {
        M_CheckGivenPwads();
        // The first given file becomes the edited one; the others stay in the list for the "Given
        // Files" menu.
        Pwad_name = Pwad_list[0];
        edit_wad = Wad_file::Open(Pwad_name.c_str(), 'a');
        if (!edit_wad) FatalError("Cannot load pwad: %s\n", Pwad_name.c_str());
        MasterDir_Add(edit_wad);
    }
    else if (auto_load_recent && Iwad_name.empty() && Level_name.empty())
    {
        if (M_ReopenLastPwad()) MasterDir_Add(edit_wad);
    }

    // The project lump is read before the IWAD is chosen, because it can name the game and port.
    // When it is refused, the PWAD is closed and start-up goes on with the IWAD alone.
    if (edit_wad && !M_ReadProjectLump(edit_wad, true)) RemoveEditWad();

    // The IWAD.
    bool quit_now = false;
    if (Iwad_name.empty())
    {
        Iwad_name = M_ChooseDefaultIwad();
        if (Iwad_name.empty() && !MissingIWAD_Dialog()) quit_now = true;
    }
    if (!quit_now)
    {
        // A bare name such as "DOOM2" is a game: it is lowered, checked for a definition file and
        // replaced by the known path of its IWAD. Anything else is a file, with "/wads/doom2"
        // becoming "/wads/doom2.wad". Both ways leave a path in Iwad_name.
        if (FilenameIsBare(Iwad_name.c_str()))
        {
            char *lower = StringLower(Iwad_name.c_str());
            Iwad_name = lower;
            StringFree(lower);
            if (!M_DefFileExists("games", Iwad_name.c_str()))
                FatalError("Unknown game '%s' (no definition file)\n", Iwad_name.c_str());
            const char *path = M_IwadPathFor(Iwad_name.c_str());
            if (!path) FatalError("Cannot find IWAD for game '%s'\n", Iwad_name.c_str());
            Iwad_name = path;
        }
        else
        {
            if (!HasExtension(Iwad_name.c_str()))
            {
                char *with = ReplaceExtension(Iwad_name.c_str(), "wad");
                Iwad_name = with;
                StringFree(with);
            }
            if (!Wad_file::Validate(Iwad_name.c_str()))
                FatalError("IWAD does not exist or is invalid: %s\n", Iwad_name.c_str());
            std::string game = GameNameFromIWAD(Iwad_name.c_str());
            if (!M_DefFileExists("games", game.c_str()))
                FatalError("Unknown game '%s' (no definition file)\n", game.c_str());
            // Reached only by a valid IWAD of a known game, so no bad path is written to the saved
            // list.
            M_RememberIwad(Iwad_name.c_str());
            M_SaveMiscConfig();
        }

        Game_name = GameNameFromIWAD(Iwad_name.c_str());

        // The port.
        if (!Port_name.empty())
        {
            if (!M_DefFileExists("ports", Port_name.c_str()))
                FatalError("Unknown port '%s' (no definition file)\n", Port_name.c_str());
        }
        else
        {
            // A default that cannot serve this game is replaced for this run only.
            std::string port = default_port;
            if (port.empty())
            {
                LogPrintf("WARNING: Default port is empty, using vanilla.\n");
                port = "vanilla";
            }
            else if (!M_DefFileExists("ports", port.c_str()))
            {
                LogPrintf("WARNING: Default port '%s' is unknown, using vanilla.\n", port.c_str());
                port = "vanilla";
            }
            else if (!M_PortFitsGame(M_GetBaseGame(Game_name.c_str()), port.c_str()))
            {
                LogPrintf("WARNING: Default port '%s' not compatible with '%s'\n", port.c_str(),
                          Game_name.c_str());
                port = "vanilla";
            }
            Port_name = port;
        }

        // DetermineLevel and the level loader need the IWAD open now. Main_LoadResources closes it
        // and opens it again, so a pointer to game_wad must not be kept across that call.
        Main_OpenIWAD();
        DetermineLevel();

        LogPrintf("Loading initial map : %s\n", Level_name.c_str());
        LoadLevelByName(edit_wad ? edit_wad : game_wad, Level_name.c_str());
        Main_LoadResources();
        Edit_Redraw();

        Main_Loop();
    }

    LogPrintf("Quit\n");
    main_win_ready = false;
    init_stage = 0;
    // Here edit_wad is still in the list and is closed with the rest, so both pointers are cleared
    // afterwards.
    MasterDir_CloseAll();
    edit_wad = nullptr;
    game_wad = nullptr;
    LogClose();
    return 0;
}
