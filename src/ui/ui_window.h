// The main window: menu bar, the map view in its scroll area beside the resource browser in a divided
// tile, the info bar, and the column of six property panels of which one is shown at a time; it passes
// the editing code's notices to the panel that is shown. Also the base of every dialog window, on which
// Escape does what the close box does.
#ifndef VARNEL_UI_WINDOW_H
#define VARNEL_UI_WINDOW_H

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>

#include <string>

class UI_Canvas;
class UI_CanvasScroll;
class UI_InfoBar;
class UI_StatusBar;
class UI_Tile;
class UI_Browser;
class UI_FindAndReplace;
class Fl_Box;
class UI_LineBox;
class UI_SectorBox;
class UI_ThingBox;
class UI_VertexBox;
class UI_DefaultProps;

class UI_MainWindow : public Fl_Double_Window
{
  public:
    Fl_Menu_Bar *menu_bar;
    int panel_W = 308;
    UI_Tile *tile;
    UI_CanvasScroll *scroll;
    UI_Canvas *canvas;
    UI_Browser *browser;
    UI_InfoBar *info_bar;
    UI_StatusBar *status_bar;
    UI_ThingBox *thing_box;
    UI_LineBox *line_box;
    UI_SectorBox *sec_box;
    UI_VertexBox *vert_box;
    UI_DefaultProps *props_box;
    UI_FindAndReplace *find_box;
    int cursor_shape = 0;

    UI_MainWindow();
    ~UI_MainWindow() override;

    void draw() override;
    int handle(int event) override;

    void Maximize();
    void SetCursor(Fl_Cursor shape);

    // The label from a path, map name and read-only flag ("Unsaved %s" without a path).
    void SetTitle(const char *wad_path, const char *map_name, bool read_only);
    // The label as already formatted.
    void SetTitleText(const char *text);
    // Puts a one-character mark before the label, or removes it for 0.
    void UpdateTitle(char mark);
    // The label without its mark.
    const char *TitleText() const { return title.c_str(); }

    void NewEditMode(int mode);
    void HideSpecialPanel();
    void ShowDefaultProps();
    void ShowFindAndReplace();
    void UpdateTotals();
    int GetPanelObjNum() const;
    void SetPanelObj(int mode, int index, int count);
    void InvalidatePanelObj();
    void UpdatePanelObj();
    void UnselectPics();
    void UpdateGameInfo();
    void BrowserMode(char kind);
    bool BrowserShown() const;
    bool ClipboardOp(char op);
    void BrowsedItem(char kind, int number, const char *name, int e_state);

  private:
    std::string title; // the label without the mark
    char mark = 0;     // the unsaved mark shown before it, 0 none

    Fl_Group *PanelOfMode(int mode) const;
    void ApplyLabel();
};

// The one main window, null until start-up builds it.
extern UI_MainWindow *main_win;

// Run when the user closes the main window: asks the program to quit (start-up sets the real action;
// until then the window is hidden, which ends the toolkit's loop).
extern void (*main_win_close)();

class UI_Escapable_Window : public Fl_Double_Window
{
  public:
    UI_Escapable_Window(int w, int h, const char *title);
    ~UI_Escapable_Window() override;

    int handle(int event) override;
};

#endif
