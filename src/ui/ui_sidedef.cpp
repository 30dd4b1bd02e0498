// The sidedef box of the linedef panel. On a one-sided line the "Lower" slot shows and edits the
// middle texture, the line's one visible wall; every edit skips the selected linedefs without a
// sidedef on this side.
#include "ui/ui_sidedef.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_sector.h"
#include "game/m_game.h"
#include "ui/ui_fields.h"
#include "ui/ui_linedef.h"
#include "ui/ui_pic.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

#include <cstdio>

UI_SideBox::UI_SideBox(int X, int Y, int W, int H, int side) : Fl_Group(X, Y, W, H), is_front(side == 0)
{
    box(FL_FLAT_BOX);
    align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
    Fl_Color label_col = is_front ? (Fl_Color)216 : fl_rgb_color(224, 64, 0);
    labelcolor(label_col);
    label_buf[0] = 0;

    // The horizontal middle of the box: a width of 300 gives 6 + 144 = 150. The 64-pixel rail
    // picture starts 32 to the left of it and is thus centred.
    const int M = 6 + (W - 12) / 2;

    add_button = new Fl_Button(X + W - 120, Y, 50, 20, "ADD");
    add_button->labelcolor(label_col);
    add_button->callback(add_callback, this);
    del_button = new Fl_Button(X + W - 65, Y, 50, 20, "DEL");
    del_button->labelcolor(label_col);
    del_button->callback(delete_callback, this);

    x_ofs = new Fl_Input(X + 34, Y + 22, 52, 24, "x:");
    y_ofs = new Fl_Input(X + M - 20, Y + 22, 52, 24, "y:");
    sec = new Fl_Input(X + W - 65, Y + 22, 52, 24, "sec:");
    for (Fl_Input *in : {x_ofs, y_ofs})
    {
        Panel_NumberInput(in);
        in->callback(offset_callback, this);
    }
    Panel_NumberInput(sec);
    sec->callback(sector_callback, this);

    // Both places lie 22 pixels from an edge, as W - 86 + 64 = W - 22. swap_sidedefs is read just
    // here, so a change of it does not move the pictures of a box already built.
    int lower_x = swap_sidedefs ? W - 86 : 22;
    int upper_x = swap_sidedefs ? 22 : W - 86;
    l_pic = new UI_Pic(X + lower_x, Y + 52, 64, 64, "Lower");
    u_pic = new UI_Pic(X + upper_x, Y + 52, 64, 64, "Upper");
    r_pic = new UI_Pic(X + M - 32, Y + 52, 64, 64, "Rail");

    // Each name field is 16 pixels wider than its picture and starts 8 to the left, which centres
    // it below.
    l_tex = new UI_DynInput(X + lower_x - 8, Y + 117, 80, 20);
    u_tex = new UI_DynInput(X + upper_x - 8, Y + 117, 80, 20);
    r_tex = new UI_DynInput(X + M - 32 - 8, Y + 117, 80, 20);

    // Pictures and name fields share tex_callback, which tells them apart by the widget pointer.
    for (UI_Pic *pic : {l_pic, u_pic, r_pic})
        pic->callback(tex_callback, this);
    for (UI_DynInput *in : {l_tex, u_tex, r_tex})
    {
        in->textsize(12);
        in->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
        in->callback(tex_callback, this);
        // Only the preview goes through dyn_callback. It changes the picture and no sidedef;
        // storing is left to tex_callback.
        in->dyn_callback = preview_callback;
        in->dyn_data = this;
    }
    // Closes the group, so that widgets created later do not become children of this box.
    end();

    // These calls use the child widgets and therefore come after all of them are created. They
    // bring the box in line with its starting obj before the first SetObj.
    RefreshVisibility();
    RefreshLabel();
    RefreshAddDel();
    UpdateField();
}

// Gives this side's sidedef index, or -1 for an invalid line, an absent side or a reference
// outside the sidedefs. The edit callbacks rely on the -1 to skip a line.
int UI_SideBox::SideOf(int line) const
{
    if (!is_linedef(line)) return -1;
    int sd = is_front ? LineDefs[line]->right : LineDefs[line]->left;
    return is_sidedef(sd) ? sd : -1;
}

// Takes a sidedef index or a negative value for none, where -2 also hides both ADD and DEL. The
// bits of solid_mask name the walls that need a texture, and 0x02 also puts the middle texture in
// the "Lower" slot. Repeating the same three values does nothing, so a selected picture or
// half-typed text survives a routine refresh.
void UI_SideBox::SetObj(int sd, int solid_mask, bool two)
{
    bool refreshed = true;
    if (sd != obj)
    {
        obj = sd;
        on_flags = solid_mask;
        two_sided = two;
        RefreshVisibility();
        RefreshLabel();
        RefreshAddDel();
        UpdateField();
    }
    else if (two != two_sided)
    {
        on_flags = solid_mask;
        two_sided = two;
        RefreshVisibility();
        RefreshLabel();
        RefreshAddDel();
        UpdateField();
    }
    else if (solid_mask != on_flags)
    {
        // The mask has no part in which widgets are shown, so RefreshVisibility is not needed
        // here. UpdateField is, because the mask decides the slot order and the missing marks.
        on_flags = solid_mask;
        RefreshLabel();
        RefreshAddDel();
        UpdateField();
    }
    else
        refreshed = false;

    if (!refreshed) return;
    // The pictures are hidden now, and a selection left on them would come back with the next
    // sidedef. A change from one sidedef to another keeps the selection.
    if (obj < 0) UnselectPics();
    redraw();
}

void UI_SideBox::RefreshLabel()
{
    if (is_sidedef(obj))
        snprintf(label_buf, sizeof(label_buf), "   %s Sidedef: #%d\n", is_front ? "Front" : "Back", obj);
    else
        snprintf(label_buf, sizeof(label_buf), "   No %s Sidedef", is_front ? "Front" : "Back");
    copy_label(label_buf);
}

// Three states: neither button for -2 or when the preference is off, DEL for an existing sidedef
// and ADD for a missing one.
void UI_SideBox::RefreshAddDel()
{
    if (obj == -2 || !sidedef_add_del_buttons)
    {
        add_button->hide();
        del_button->hide();
    }
    else if (is_sidedef(obj))
    {
        add_button->hide();
        del_button->show();
    }
    else
    {
        add_button->show();
        del_button->hide();
    }
}

void UI_SideBox::RefreshVisibility()
{
    if (obj < 0)
    {
        for (Fl_Widget *w : {(Fl_Widget *)x_ofs, (Fl_Widget *)y_ofs, (Fl_Widget *)sec, (Fl_Widget *)l_tex,
                             (Fl_Widget *)u_tex, (Fl_Widget *)r_tex, (Fl_Widget *)l_pic, (Fl_Widget *)u_pic,
                             (Fl_Widget *)r_pic})
            w->hide();
        return;
    }
    for (Fl_Widget *w :
         {(Fl_Widget *)x_ofs, (Fl_Widget *)y_ofs, (Fl_Widget *)sec, (Fl_Widget *)l_tex, (Fl_Widget *)l_pic})
        w->show();
    if (two_sided || show_full_one_sided)
    {
        for (Fl_Widget *w : {(Fl_Widget *)u_tex, (Fl_Widget *)r_tex, (Fl_Widget *)u_pic, (Fl_Widget *)r_pic})
            w->show();
    }
    else
    {
        for (Fl_Widget *w : {(Fl_Widget *)u_tex, (Fl_Widget *)r_tex, (Fl_Widget *)u_pic, (Fl_Widget *)r_pic})
            w->hide();
        // A hidden picture could still be marked as selected, and SelectedParts would then report
        // a part that the user cannot see.
        for (UI_Pic *pic : {u_pic, r_pic})
        {
            pic->Unhighlight();
            pic->Selected(false);
        }
    }
}

// Copies the stored values into the widgets, so text that was typed but not stored is overwritten.
// The edit callbacks use this to show what was really kept.
void UI_SideBox::UpdateField()
{
    if (!is_sidedef(obj))
    {
        for (Fl_Input *in : {x_ofs, y_ofs, sec, (Fl_Input *)l_tex, (Fl_Input *)u_tex, (Fl_Input *)r_tex})
            in->value("");
        for (UI_Pic *pic : {l_pic, u_pic, r_pic})
        {
            pic->Clear();
            // HoveredParts tests allow_hl, so an empty box reports no part under the pointer.
            pic->allow_hl = false;
        }
        redraw();
        return;
    }
    const SideDef *S = SideDefs[obj];
    Panel_ShowInt(x_ofs, S->x_offset);
    Panel_ShowInt(y_ofs, S->y_offset);
    Panel_ShowInt(sec, S->sector);

    const char *lower = S->LowerTex();
    const char *rail = S->MidTex();
    const char *upper = S->UpperTex();
    // With 0x02 set the first slot gets the middle texture and the rail slot the lower one.
    // tex_callback makes the same exchange when it stores, and the two must stay in step or an
    // edit would land on a texture other than the one shown.
    if (on_flags & 0x02) std::swap(lower, rail);

    l_tex->value(lower);
    u_tex->value(upper);
    r_tex->value(rail);
    l_pic->GetTex(lower);
    u_pic->GetTex(upper);
    r_pic->GetTex(rail);

    // After the swap, lower is whatever the first slot shows, so either bit 0x01 or 0x02 makes a
    // dash there count as missing. A dash on the rail is not marked, since a middle texture
    // outside the first slot is optional.
    if ((on_flags & 0x03) && M_TexIsDash(lower)) l_pic->MarkMissing();
    if ((on_flags & 0x04) && M_TexIsDash(upper)) u_pic->MarkMissing();
    if (M_TexIsHash(lower)) l_pic->MarkSpecial();
    if (M_TexIsHash(upper)) u_pic->MarkSpecial();
    if (M_TexIsHash(rail)) r_pic->MarkSpecial();

    for (UI_Pic *pic : {l_pic, u_pic, r_pic})
    {
        pic->allow_hl = true;
        pic->redraw();
    }
}

int UI_SideBox::SelectedParts() const
{
    if (obj < 0) return 0;
    int parts = 0;
    if (l_pic->selected) parts |= 0x02;
    if (u_pic->selected) parts |= 0x04;
    if (r_pic->selected) parts |= 0x08;
    return parts;
}

int UI_SideBox::HoveredParts() const
{
    if (obj < 0) return 0;
    int parts = 0;
    if (l_pic->allow_hl && l_pic->highlighted) parts |= 0x02;
    if (u_pic->allow_hl && u_pic->highlighted) parts |= 0x04;
    if (r_pic->allow_hl && r_pic->highlighted) parts |= 0x08;
    return parts;
}

void UI_SideBox::UnselectPics()
{
    for (UI_Pic *pic : {l_pic, u_pic, r_pic})
    {
        pic->Unhighlight();
        pic->Selected(false);
    }
}

void UI_SideBox::offset_callback(Fl_Widget *w, void *data)
{
    UI_SideBox *box = (UI_SideBox *)data;
    bool is_x = (w == box->x_ofs);
    int field = is_x ? SideDef::F_X_OFFSET : SideDef::F_Y_OFFSET;
    // The number is parsed and limited once, before the loop, so all edited sidedefs get the same
    // value. UpdateField then replaces the typed text with the stored number.
    int value = Field_LimitToFormat(OBJ_SIDEDEFS, field, Field_ParseWhole(((Fl_Input *)w)->value()));

    Panel_EditSelection(is_x ? "edited X offset on" : "edited Y offset on",
                        [&](int line)
                        {
                            int sd = box->SideOf(line);
                            if (sd >= 0) BA_ChangeSD(sd, (uint8_t)field, value);
                        });
    box->UpdateField();
}

void UI_SideBox::sector_callback(Fl_Widget *, void *data)
{
    UI_SideBox *box = (UI_SideBox *)data;
    // with no sector at all no reference could be right
    if (NumSectors == 0)
    {
        Beep("no sectors");
        box->UpdateField();
        return;
    }
    // The upper bound is the last valid index: with 10 sectors it is 9. Without the early return
    // above, an empty map would give the range 0 to -1.
    int value = Field_ReadClamped(box->sec->value(), 0, NumSectors - 1);

    Panel_EditSelection("edited sector-ref on",
                        [&](int line)
                        {
                            int sd = box->SideOf(line);
                            if (sd >= 0) BA_ChangeSD(sd, SideDef::F_SECTOR, value);
                        });
    box->UpdateField();
}

// Serves three actions: a left click on a picture toggles its selection and stores nothing, a
// right click stores a default name, and a name field stores its text in canonical form.
void UI_SideBox::tex_callback(Fl_Widget *w, void *data)
{
    UI_SideBox *box = (UI_SideBox *)data;
    if (box->obj < 0) return;

    enum
    {
        LOWER,
        UPPER,
        RAIL
    } slot;
    if (w == box->l_pic || w == box->l_tex)
        slot = LOWER;
    else if (w == box->u_pic || w == box->u_tex)
        slot = UPPER;
    else
        slot = RAIL;

    std::string name;
    if (w == box->l_pic || w == box->u_pic || w == box->r_pic)
    {
        UI_Pic *pic = (UI_Pic *)w;
        // A right click clears the rail to "-", as a rail is optional, and gives the other two
        // slots the default wall texture. It then goes on to the edit below.
        if (Fl::event_button() == FL_RIGHT_MOUSE)
            name = (slot == RAIL) ? "-" : default_mid_tex;
        else
        {
            pic->Selected(!pic->selected);
            // Opens the browser on textures when a picture becomes selected, not when it is
            // deselected.
            if (pic->selected && main_win) main_win->BrowserMode('T');
            return;
        }
    }
    else
        name = W_CanonTexName(((Fl_Input *)w)->value());

    // Interned once before the loop, so each changed sidedef stores the same string offset.
    int tex = BA_InternString(name.c_str());
    const bool rail_input = (w == box->r_tex);
    bool done = Panel_EditSelection("edited texture on",
                                    [&](int line)
                                    {
                                        int sd = box->SideOf(line);
                                        if (sd < 0) return;
                                        const LineDef *L = LineDefs[line];
                                        // Decided for each line, because a selection can mix both
                                        // kinds. A name typed in the "Lower" field goes to the
                                        // middle texture of a line with just a right side, and to
                                        // the lower texture of a two-sided line in the same edit.
                                        bool one_sided_right = L->right >= 0 && L->left < 0;
                                        int field;
                                        if (rail_input)
                                            field =
                                                one_sided_right ? SideDef::F_LOWER_TEX : SideDef::F_MID_TEX;
                                        else
                                        {
                                            // Works on a copy, since slot is shared by the whole
                                            // loop and must not stay exchanged for the next line.
                                            int s = slot;
                                            if (one_sided_right && s == LOWER)
                                                s = RAIL;
                                            else if (one_sided_right && s == RAIL)
                                                s = LOWER;
                                            field = (s == LOWER)   ? SideDef::F_LOWER_TEX
                                                    : (s == UPPER) ? SideDef::F_UPPER_TEX
                                                                   : SideDef::F_MID_TEX;
                                        }
                                        BA_ChangeSD(sd, (uint8_t)field, tex);
                                    });
    if (done) box->UpdateField();
}

void UI_SideBox::preview_callback(Fl_Widget *w, void *data)
{
    UI_SideBox *box = (UI_SideBox *)data;
    if (box->obj < 0) return;
    // Enter stores the name, and the refresh after it has drawn the stored name with its marks
    // (the orange "!" of a needed texture now missing): a preview would draw over them.
    const int key = Fl::event_key();
    if (Fl::event() == FL_KEYBOARD && (key == FL_Enter || key == FL_KP_Enter)) return;
    // Shows the typed name in the picture beside the field. Until tex_callback stores it, the
    // sidedef keeps its old texture.
    UI_Pic *pic = (w == box->l_tex) ? box->l_pic : (w == box->u_tex) ? box->u_pic : box->r_pic;
    pic->GetTex(W_CanonTexName(((Fl_Input *)w)->value()));
}

// The linedef panel re-reads the linedef and both its boxes after sides came or went.
static void RefreshOwner(UI_SideBox *box)
{
    // The cast gives null when the parent is not a linedef panel, and the refresh is then skipped.
    if (UI_LineBox *owner = dynamic_cast<UI_LineBox *>(box->parent()))
    {
        owner->UpdateField(-1);
        owner->RefreshSides();
    }
}

void UI_SideBox::delete_callback(Fl_Widget *, void *data)
{
    UI_SideBox *box = (UI_SideBox *)data;
    if (box->obj < 0 || !edit.Selected || edit.Selected->empty()) return;

    BA_Begin();
    // Lines without this side are passed over, so LD_RemoveSide is called just where there is
    // something to remove. It takes +1 for the right side and -1 for the left.
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
        if (box->SideOf(*it) >= 0) LD_RemoveSide(*it, box->is_front ? +1 : -1);
    BA_MessageForSelection("deleted sidedef from", edit.Selected, "");
    BA_End();
    // Runs after BA_End, when the whole group is complete, because the sidedef shown may be gone
    // and the other box may be affected too.
    RefreshOwner(box);
}

void UI_SideBox::add_callback(Fl_Widget *, void *data)
{
    UI_SideBox *box = (UI_SideBox *)data;
    if (box->obj >= 0 || !edit.Selected || edit.Selected->empty()) return;

    BA_Begin();
    // A sidedef must refer to a sector. In an empty map one is made first, inside the same undo
    // group, so undoing the command takes it away as well.
    if (NumSectors == 0)
    {
        int s = BA_New(OBJ_SECTORS);
        Sectors[s]->SetDefaults();
    }
    const int side = box->is_front ? +1 : -1;
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
    {
        int line = *it;
        // The box shows one line, but others in the selection may already have this side. They
        // keep it.
        if (!is_linedef(line) || box->SideOf(line) >= 0) continue;
        const LineDef *L = LineDefs[line];
        int other = box->is_front ? L->left : L->right;
        bool other_exists = is_sidedef(other);

        int sector = OppositeSector(line, side);
        // When no sector is found across from this side, the last one is used. In a map that had
        // none, this is index 0, the sector just made.
        if (!is_sector(sector)) sector = NumSectors - 1;

        int sd = BA_New(OBJ_SIDEDEFS);
        // The new sidedef is filled in directly before a linedef refers to it. The existing
        // linedef is changed through BA_ChangeLD, so that the change belongs to the undo group.
        SideDefs[sd]->SetDefaults(other_exists);
        SideDefs[sd]->sector = sector;
        BA_ChangeLD(line, box->is_front ? LineDef::F_RIGHT : LineDef::F_LEFT, sd);
        // Called after the new side is linked, so the line already has both sides at this point. A
        // line that had no side before skips it.
        if (other_exists) LD_AddSecondSide(line, sd, other);
    }
    BA_MessageForSelection("added sidedef to", edit.Selected, "");
    BA_End();
    RefreshOwner(box);
}
