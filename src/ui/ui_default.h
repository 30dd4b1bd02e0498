// The default-properties panel: the wall texture, flats, heights, light and thing type that new
// objects receive. It changes only those level defaults (no undo, the level untouched); they are kept
// per map as the "default" lines of the user-state file.
#ifndef VARNEL_UI_DEFAULT_H
#define VARNEL_UI_DEFAULT_H

#include <FL/Fl_Group.H>

#include <cstdint>
#include <string>

class Fl_Button;
class Fl_Input;
class Fl_Output;
class UI_DynInput;
class UI_Pic;

class UI_DefaultProps : public Fl_Group
{
  public:
    UI_Pic *w_pic;
    UI_DynInput *w_tex;
    Fl_Input *ceil_h;
    Fl_Input *light;
    Fl_Input *floor_h;
    Fl_Button *ce_down, *ce_up;
    Fl_Button *fl_down, *fl_up;
    UI_Pic *c_pic;
    UI_DynInput *c_tex;
    UI_Pic *f_pic;
    UI_DynInput *f_tex;
    UI_DynInput *thing;
    Fl_Output *th_desc;
    UI_Pic *th_sprite;

    UI_DefaultProps(int X, int Y, int W, int H);

    // The widgets show the current defaults.
    void LoadValues();
    void ShowThingInfo();
    void SetThing(int type);
    void UnselectPics();
    bool ClipboardOp(char op);
    void BrowsedItem(char kind, int number, const char *name, int event_state);

  private:
    // The input's text made canonical ("-" for empty, else upper case), shown and returned.
    static std::string TidyTexName(Fl_Input *input);
    static void close_callback(Fl_Widget *w, void *data);
    static void height_callback(Fl_Widget *w, void *data);
    static void button_callback(Fl_Widget *w, void *data);
    static void pic_callback(Fl_Widget *w, void *data);
    static void tex_callback(Fl_Widget *w, void *data);
    static void dyntex_callback(Fl_Widget *w, void *data);
    static void thing_callback(Fl_Widget *w, void *data);
    static void dynthing_callback(Fl_Widget *w, void *data);
};

// The level defaults' numbers limited to what the map's format stores in a sector or thing.
void Props_LimitToFormat();
// A default height, light or thing type limited the same way (field of a Sector, or -1 the thing type).
int Props_Limit(int sector_field, int64_t value);

// Registers the command that shows and hides the panel ("DefaultProps").
void Props_RegisterCommands();

#endif
