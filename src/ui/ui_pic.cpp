// The picture, number-line and typing-aware input widgets. Pictures are converted once, into buffers
// of exactly the widget's size, so that drawing one is a single blit; every change of what a picture
// shows goes through Clear, which frees the old buffer.
#include "ui/ui_pic.h"

#include "document/lib_util.h"
#include "document/m_config.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns game images into RGB buffers for the toolkit and draws the small panel widgets.
// Pic_PixelRGB converts one pixel: with the top bit set it holds three 5-bit channels looked up in
// ramp5_panel, otherwise its low byte indexes pal_panel. GetTex and GetFlat look up an image and
// pass it to TiledImg; TiledImg and GetSprite each fill a buffer and hand it to GetRGB, or fall
// back to a mark when there is no usable image. UI_Nombre composes its line from three numbers,
// and UI_DynInput adds a callback to the normal input handling.
void Pic_PixelRGB(uint16_t pix, unsigned char *out)
{
    if (pix & 0x8000)
    {
        out[0] = ramp5_panel[(pix >> 10) & 31];
        out[1] = ramp5_panel[(pix >> 5) & 31];
        out[2] = ramp5_panel[pix & 31];
        return;
    }
    uint32_t c = pal_panel[pix & 255];
    out[0] = (unsigned char)(c >> 24);
    out[1] = (unsigned char)(c >> 16);
    out[2] = (unsigned char)(c >> 8);
}

// ---- UI_Pic --------------------------------------------------------------------------------------

UI_Pic::UI_Pic(int X, int Y, int W, int H, const char *what) : Fl_Box(FL_BORDER_BOX, X, Y, W, H, "")
{
    // The widget owns this copy. Clear hands the same pointer to label, which does not copy it, so
    // it has to live until the destructor.
    what_text = StringDup(what ? what : "");
    what_color = (gui_color_set == 1) ? (Fl_Color)36 : (Fl_Color)49;
    Clear();
}

UI_Pic::~UI_Pic()
{
    delete rgb;
    StringFree(what_text);
}

void UI_Pic::Clear()
{
    special = 0;
    color((Fl_Color)45);
    label(what_text);
    labelcolor(what_color);
    labelsize(16);
    delete rgb;
    // The pointer must not stay dangling: draw tests it, and GetRGB and the destructor delete it
    // again.
    rgb = nullptr;
    redraw();
}

void UI_Pic::SetMark(int kind, Fl_Color bg, const char *text, Fl_Color text_col)
{
    // Clear comes first because it resets special, the colours, the label and its size, which
    // would wipe out the mark set below.
    Clear();
    special = kind;
    color(bg);
    label(text);
    labelcolor(text_col);
    labelsize(40);
    redraw();
}

void UI_Pic::MarkUnknown()
{
    SetMark(1, (Fl_Color)223, "?", FL_BLACK);
}

void UI_Pic::MarkMissing()
{
    SetMark(2, fl_rgb_color(255, 128, 0), "!", FL_BLACK);
}

void UI_Pic::MarkSpecial()
{
    SetMark(3, fl_rgb_color(192, 0, 192), "?", FL_WHITE);
}

void UI_Pic::GetTex(const char *name)
{
    if (M_TexIsHash(name))
    {
        MarkSpecial();
        return;
    }
    if (M_TexIsDash(name))
    {
        Clear();
        return;
    }
    // A name without a texture gives a null image, which TiledImg turns into the unknown mark.
    TiledImg(W_GetTexture(name, true));
}

void UI_Pic::GetFlat(const char *name)
{
    TiledImg(W_GetFlat(name, true));
}

void UI_Pic::TiledImg(const Image16_c *img)
{
    color((Fl_Color)45);
    Clear();

    if (!img || img->width <= 0 || img->height <= 0)
    {
        MarkUnknown();
        return;
    }
    const int W = w(), H = h();
    if (W <= 0 || H <= 0) return;

    // the smallest power of two at which the whole image fits
    int step = 1;
    // For a 256x128 image in a 64x64 box the step goes 1, 2, 4 and stops, as 64 * 4 covers both
    // sides. The image then takes 64x32 box pixels and appears twice, one above the other. The
    // 64-bit products cannot overflow while the step doubles.
    while ((int64_t)W * step < img->width || (int64_t)H * step < img->height)
        step *= 2;

    unsigned char *buf = new unsigned char[(size_t)W * H * 3];
    unsigned char trans[3] = {(unsigned char)(transparent_col >> 24), (unsigned char)(transparent_col >> 16),
                              (unsigned char)(transparent_col >> 8)};
    const uint16_t *src = img->pixel_data();
    for (int y = 0; y < H; y++)
    {
        // The remainder wraps the row back to the top of the image, and the one below does the
        // same for columns; this is what tiles an image smaller than the box.
        const uint16_t *row = src + (size_t)(((int64_t)y * step) % img->height) * img->width;
        unsigned char *dest = buf + (size_t)y * W * 3;
        for (int x = 0; x < W; x++, dest += 3)
        {
            uint16_t pix = row[((int64_t)x * step) % img->width];
            if (pix == IMG_TRANSPARENT)
                memcpy(dest, trans, 3);
            else
                Pic_PixelRGB(pix, dest);
        }
    }
    GetRGB(buf, 3);
}

void UI_Pic::GetSprite(int type, Fl_Color bg)
{
    Clear();

    Image16_c *img = W_GetSprite(type);
    if (!img || img->width <= 0 || img->height <= 0)
    {
        MarkUnknown();
        return;
    }
    const int W = w(), H = h();
    if (W <= 0 || H <= 0) return;

    const thing_type_c *info = M_ThingTypeInfo(type);
    Image16_c *temp = nullptr;
    if (info->flags & TF_INVISIBLE)
    {
        // The copy belongs to this method. It stands in for img during the loop, so it may be
        // freed only after the last pixel is read.
        temp = img->invis_copy();
        img = temp;
    }

    uchar bg_r, bg_g, bg_b;
    Fl::get_color(bg, bg_r, bg_g, bg_b);

    // a scale the definitions give as zero, negative or not a number would divide by zero below
    float scale = info->scale;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0f;

    // These are the shares of the box the sprite would fill at its own scale. A 128x64 sprite at
    // scale 1 in a 64x64 box gives 2 and 1, so the scale drops to 0.5. A 16x16 one gives 0.25
    // twice, so the scale becomes 1 / 0.625 = 1.6 and the sprite fills 0.4 of the box.
    float fx = img->width * scale / W;
    float fy = img->height * scale / H;
    if (fx > 1)
        scale = scale / std::max(fx, fy);
    else if (fx < 0.4f && fy < 0.4f)
        scale = scale / (std::max(fx, fy) * 2.5f);

    unsigned char *buf = new unsigned char[(size_t)W * H * 3];
    // Half the spare room, measured in image pixels: at scale 1.6 a 64-pixel box spans 40 of them,
    // so a sprite 16 wide starts 12 in. The offset is negative when the sprite is larger than the
    // box.
    const double off_x = (W / (double)scale - img->width) * 0.5;
    const double off_y = (H / (double)scale - img->height) * 0.5;
    const uint16_t *src = img->pixel_data();
    for (int y = 0; y < H; y++)
    {
        unsigned char *dest = buf + (size_t)y * W * 3;
        for (int x = 0; x < W; x++, dest += 3)
        {
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1)
            {
                dest[0] = dest[1] = dest[2] = 0;
                continue;
            }
            // truncated toward zero, so that the sprite is centred as the box is
            double sx = x / (double)scale - off_x;
            double sy = y / (double)scale - off_y;
            uint16_t pix = IMG_TRANSPARENT;
            // Values between -1 and 0 are let in because the cast turns them into 0, so the index
            // stays within 0 to width - 1 and 0 to height - 1.
            if (sx > -1 && sy > -1 && sx < img->width && sy < img->height)
                pix = src[(size_t)(int)sy * img->width + (int)sx];
            if (pix == IMG_TRANSPARENT)
            {
                dest[0] = bg_r;
                dest[1] = bg_g;
                dest[2] = bg_b;
            }
            else
                Pic_PixelRGB(pix, dest);
        }
    }
    GetRGB(buf, 3);
    IM_DeletePicture(temp);
}

// The buffer must come from new[] and hold w() * h() * depth bytes, since the image reads it in
// place and later releases it as an array.
void UI_Pic::GetRGB(unsigned char *data, int depth)
{
    delete rgb;
    rgb = new Fl_RGB_Image(data, w(), h(), depth);
    rgb->alloc_array = 1; // the picture frees the buffer
    special = 0;
    label("");
    redraw();
}

void UI_Pic::Selected(bool on)
{
    if (on == selected) return;
    selected = on;
    redraw();
}

void UI_Pic::Unhighlight()
{
    // Without a highlight the cursor is left alone, so a call on a picture that is not hovered
    // cannot reset a cursor set elsewhere.
    if (!highlighted) return;
    if (main_win) main_win->SetCursor(FL_CURSOR_DEFAULT);
    highlighted = false;
    redraw();
}

int UI_Pic::handle(int event)
{
    switch (event)
    {
    case FL_ENTER:
        if (main_win) main_win->SetCursor(FL_CURSOR_HAND);
        highlighted = true;
        redraw();
        // FLTK sends FL_LEAVE only to a widget that accepted FL_ENTER, so returning 0 here would
        // leave the highlight on.
        return 1;
    case FL_LEAVE:
        Unhighlight();
        return 1;
    case FL_PUSH:
        do_callback();
        return 1;
    default:
        return 0;
    }
}

void UI_Pic::draw()
{
    if (rgb)
        rgb->draw(x(), y(), w(), h());
    else
        Fl_Box::draw();

    Fl_Color frame;
    // Selection wins over hovering, and hovering shows only where allow_hl is set, although handle
    // tracks it for every picture. The frame is two coloured lines with a black one inside.
    if (selected)
        frame = (Fl_Color)88;
    else if (allow_hl && highlighted)
        frame = (Fl_Color)95;
    else
        return;
    fl_color(frame);
    fl_rect(x(), y(), w(), h());
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    fl_color(FL_BLACK);
    fl_rect(x() + 2, y() + 2, w() - 4, h() - 4);
}

// ---- UI_Nombre -----------------------------------------------------------------------------------

static Fl_Color NombreThemeColour()
{
    return gui_theme == 2 ? (Fl_Color)33 : (Fl_Color)35;
}

UI_Nombre::UI_Nombre(int X, int Y, int W, int H, const char *type_name_) : Fl_Box(FL_FLAT_BOX, X, Y, W, H, "")
{
    type_name = StringDup(type_name_);
    color(NombreThemeColour());
    align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    labelfont(FL_COURIER_BOLD);
    labelsize(19);
    Update();
}

UI_Nombre::~UI_Nombre()
{
    StringFree(type_name);
}

void UI_Nombre::SetIndex(int value)
{
    if (index == value) return;
    index = value;
    Update();
}

void UI_Nombre::SetTotal(int value)
{
    if (total == value) return;
    total = value;
    Update();
}

void UI_Nombre::SetSelected(int value)
{
    if (selected == value) return;
    selected = value;
    Update();
}

void UI_Nombre::Update()
{
    char buffer[256];
    if (index < 0)
        snprintf(buffer, sizeof(buffer), "No %s    / %d\n", type_name, total);
    else if (selected <= 1)
        snprintf(buffer, sizeof(buffer), "%s #%-4d / %d\n", type_name, index, total);
    else
        snprintf(buffer, sizeof(buffer), "%s #%-4d + %d more\n", type_name, index, selected - 1);
    // The buffer is local, so the label has to be copied.
    copy_label(buffer);

    bool shown = index >= 0 && total != 0;
    labelcolor(shown ? (Fl_Color)95 : (Fl_Color)47);
    if (shown && selected == 1)
        color((Fl_Color)216);
    else if (shown && selected > 1)
        color((Fl_Color)88);
    else
        color(NombreThemeColour());
    redraw();
}

// ---- UI_DynInput ---------------------------------------------------------------------------------

UI_DynInput::UI_DynInput(int X, int Y, int W, int H, const char *label) : Fl_Input(X, Y, W, H, label) {}

int UI_DynInput::handle(int event)
{
    // The input handles the event first, so that dyn_callback already finds the new text in it.
    // The callback runs whether or not the input used the key.
    int result = Fl_Input::handle(event);
    if ((event == FL_KEYBOARD || event == FL_PASTE) && dyn_callback) dyn_callback(this, dyn_data);
    return result;
}
