// The small widgets the panels, the browser and the find panel share: UI_Pic, a texture, flat or sprite
// converted once into a true-colour picture of the widget's size (or a coloured marker), which reacts
// to the pointer and can be selected; UI_Nombre, a panel's object-number line; and UI_DynInput, an
// input that also calls back on every key press and paste.
#ifndef VARNEL_UI_PIC_H
#define VARNEL_UI_PIC_H

#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>

#include <cstdint>

class Fl_RGB_Image;
class Image16_c;

class UI_Pic : public Fl_Box
{
  public:
    Fl_RGB_Image *rgb = nullptr;
    int special = 0; // 0 plain or empty, 1 unresolved, 2 missing, 3 special name
    bool allow_hl = false;
    bool highlighted = false;
    bool selected = false;
    char *what_text;
    Fl_Color what_color;

    UI_Pic(int X, int Y, int W, int H, const char *what = "");
    ~UI_Pic() override;

    void draw() override;
    int handle(int event) override;

    // Back to the empty picture with its label.
    void Clear();
    // The cyan "?" of a name that cannot be found, the orange "!" of a needed texture that is missing,
    // the purple "?" of a special ('#') name.
    void MarkUnknown();
    void MarkMissing();
    void MarkSpecial();

    // A wall texture ("-" empties the picture, "#..." the special mark), a flat, a thing type's sprite
    // on the toolkit colour bg.
    void GetTex(const char *name);
    void GetFlat(const char *name);
    void GetSprite(int type, Fl_Color bg);
    // Tiles the image into the box, reduced by the power of two at which it fits.
    void TiledImg(const Image16_c *img);
    // Takes a buffer of w() x h() pixels of depth bytes as the new picture (owned from now on).
    void GetRGB(unsigned char *data, int depth);

    // Marks the picture selected or not, redrawing only on a change.
    void Selected(bool on);
    // Ends the hover highlight as if the pointer had left.
    void Unhighlight();

  private:
    void SetMark(int kind, Fl_Color bg, const char *text, Fl_Color text_col);
};

// The object-number line at the top of an object panel.
class UI_Nombre : public Fl_Box
{
  public:
    int index = -1;
    int total = 0;
    int selected = 0;
    char *type_name;

    UI_Nombre(int X, int Y, int W, int H, const char *type_name);
    ~UI_Nombre() override;

    // Each stores its value and rebuilds the text when it changed.
    void SetIndex(int index);
    void SetTotal(int total);
    void SetSelected(int count);

  private:
    void Update();
};

// A text input that also runs dyn_callback after every key press or paste.
class UI_DynInput : public Fl_Input
{
  public:
    Fl_Callback *dyn_callback = nullptr;
    void *dyn_data = nullptr;

    UI_DynInput(int X, int Y, int W, int H, const char *label = nullptr);

    int handle(int event) override;
};

// The 24-bit colour a 16-bit pixel shows in the panels (not for the transparent value).
void Pic_PixelRGB(uint16_t pix, unsigned char *out);

#endif
