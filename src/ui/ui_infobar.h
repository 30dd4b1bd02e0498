// The info bar along the bottom of the main window (edit mode, zoom, grid step, snapping, ratio lock,
// render mode: each shows the state and changes it) and the status bar above the map (pointer or
// camera position, then the last message or the live numbers of the running action).
#ifndef VARNEL_UI_INFOBAR_H
#define VARNEL_UI_INFOBAR_H

#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/Fl_Widget.H>

#include <string>

class UI_InfoBar : public Fl_Group
{
  public:
    Fl_Menu_Button *mode;
    Fl_Menu_Button *scale;
    Fl_Menu_Button *grid_size;
    Fl_Menu_Button *sec_rend;
    Fl_Menu_Button *ratio_lock;
    Fl_Toggle_Button *grid_snap;

    UI_InfoBar(int X, int Y, int W, int H);

    int handle(int event) override;

    // The mode button shows an edit mode (an obj_kind_e) in its colour.
    void SetMode(int mode);
    void UpdateModeColor();
    // The zoom label: "%1.1f%%" below 10 percent, else a whole percentage.
    void SetScale(double scale);
    // The grid label: the step, "OFF" for a negative one.
    void SetGrid(int step);
    void UpdateSnap();
    void UpdateSnapText();
    void UpdateRatio();
    void UpdateRenderMode();

  private:
    static void mode_callback(Fl_Widget *w, void *data);
    static void scale_callback(Fl_Widget *w, void *data);
    static void zoom_out_callback(Fl_Widget *w, void *data);
    static void zoom_in_callback(Fl_Widget *w, void *data);
    static void grid_callback(Fl_Widget *w, void *data);
    static void snap_callback(Fl_Widget *w, void *data);
    static void ratio_callback(Fl_Widget *w, void *data);
    static void rend_callback(Fl_Widget *w, void *data);
};

class UI_StatusBar : public Fl_Widget
{
  public:
    std::string status;

    UI_StatusBar(int X, int Y, int W, int H);

    void draw() override;
    int handle(int event) override;

    // Stores the text and redraws (nothing when unchanged).
    void SetStatus(const char *text);
    // The pointer's position as the bar shows it in 2D: snapped when snapping is on, held to 32767.
    std::string PositionText() const;
    // In the 3D view: the camera's "x", "y", "z" pieces, and its heading piece "ang" (degrees).
    std::string CameraText() const;
    std::string HeadingText() const;
    // The running transform's figures as the bar shows them (empty for an unknown mode).
    std::string TransformText() const;

  private:
    int cx = 0; // the running x position of a draw

    void Piece(const char *text);
    void Number(const char *label, int width, int value);
    void Coord(const char *label, double value);
    void Flag(const char *text, bool on);
    void DrawDragInfo();
    void DrawTransformInfo();
    void DrawOffsetInfo();
    void DrawLineInfo();
};

#endif
