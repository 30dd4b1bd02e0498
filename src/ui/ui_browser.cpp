// The side browser: the five resource boxes and the generalised box stacked in one rectangle with one
// shown, the switch between them (following the edit mode), the commands forwarded to the shown box,
// the rebuild after resources are loaded (a saved category is selected again once its entry exists),
// and the browser's lines of the per-map user-state file.
#include "ui/ui_browser.h"

#include "document/m_config.h"
#include "document/m_types.h"
#include "game/m_game.h"
#include "ui/ui_gentype.h"
#include "ui/ui_scroll.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"

#include <cstring>

// A letter's position is the index of its box, so this order must match the titles and the boxes
// array: 'O' at position 2 is the things box. The generalised box is index 5 and has no letter
// here; 'G' is handled apart.
static const char *MODE_LETTERS = "TFOLS";

UI_Browser::UI_Browser(int X, int Y, int W, int H, const char *label) : Fl_Group(X, Y, W, H, label)
{
    static const char *titles[5] = {"Textures", "Flats", "Things", "Line Specials", "Sector Types"};
    for (int i = 0; i < 5; i++)
    {
        boxes[i] = new UI_Browser_Box(X, Y, W, H, titles[i], MODE_LETTERS[i]);
        // The header starts active at 2, so the things box is the one left visible.
        if (i != active) boxes[i]->hide();
    }
    gen_box = new UI_Generalized_Box(X, Y, W, H, "Generalized");
    gen_box->hide();
    end();
}

char UI_Browser::GetMode() const
{
    return active == 5 ? 'G' : MODE_LETTERS[active];
}

void UI_Browser::ChangeMode(char letter)
{
    // In combined mode the flats are listed in the texture box and box 1 stays empty, so 'F' leads
    // to box 0.
    if (browser_combine_tex && letter == 'F')
    {
        SetActive(0);
        return;
    }
    if (letter == 'G')
    {
        SetActive(5);
        return;
    }
    // strchr also finds the closing zero of the string, so without the test a zero letter would
    // give index 5 and open the generalised box.
    const char *p = letter ? strchr(MODE_LETTERS, letter) : nullptr;
    if (p) SetActive((int)(p - MODE_LETTERS));
}

void UI_Browser::SetActive(int index)
{
    if (index == active || index < 0 || index > 5) return;
    (active == 5 ? (Fl_Widget *)gen_box : boxes[active])->hide();
    active = index;
    if (active == 5)
    {
        gen_box->show();
        if (main_win && main_win->BrowserShown()) main_win->tile->ResetBrowserWidth();
    }
    else
    {
        boxes[active]->show();
        // ranks are kept current only in the shown box
        boxes[active]->RecentUpdate();
    }
    redraw();
}

void UI_Browser::NewEditMode(int mode)
{
    switch (mode)
    {
    case OBJ_THINGS:
        SetActive(2);
        break;
    // The line specials and generalised boxes already suit linedefs, so the user's choice of
    // either is kept.
    case OBJ_LINEDEFS:
        if (active != 3 && active != 5) SetActive(0);
        break;
    case OBJ_SECTORS:
        if (active != 4) SetActive(browser_combine_tex ? 0 : 1);
        break;
    default:
        break;
    }
}

void UI_Browser::CycleCategory(int dir)
{
    if (active < 5) boxes[active]->CycleCategory(dir);
}

void UI_Browser::ClearSearch()
{
    if (active < 5) boxes[active]->ClearSearch();
}

void UI_Browser::RecentUpdate()
{
    if (active < 5) boxes[active]->RecentUpdate();
}

void UI_Browser::Scroll(int delta)
{
    if (active < 5) boxes[active]->scroll->Scroll(delta);
}

void UI_Browser::ToggleRecent(bool force)
{
    if (main_win && !main_win->BrowserShown())
    {
        // A hidden browser is opened first, and force is set so that a box already on its recent
        // category stays there instead of switching back to ALL.
        main_win->BrowserMode('/');
        force = true;
    }
    if (active < 5) boxes[active]->ToggleRecent(force);
}

void UI_Browser::UpdateGenType(int type)
{
    // A type sent while the box has in_update set is dropped.
    if (!gen_box->in_update) gen_box->UpdateGenType(type);
}

void UI_Browser::Populate()
{
    for (UI_Browser_Box *box : boxes)
        box->Populate();
    gen_box->Populate();

    char letters[64];
    // SetCategories copies the letters, so one buffer can serve the four boxes in turn. It also
    // selects the first entry without filtering, which is why the loop below calls Filter. Box 4
    // gets no categories and keeps ALL.
    boxes[0]->SetCategories(M_TexGroupChoices(letters, false, 64), letters);
    boxes[1]->SetCategories(M_TexGroupChoices(letters, true, 64), letters);
    boxes[2]->SetCategories(M_ThingGroupChoices(letters, 64), letters);
    boxes[3]->SetCategories(M_LineGroupChoices(letters, 64), letters);

    for (int i = 0; i < 4; i++)
    {
        UI_Browser_Box *box = boxes[i];
        box->Filter();
        // a category read from the user state before these entries existed
        char saved = box->pending_cat;
        // Cleared before use, so a saved letter is tried at one population only. SetCategory just
        // filters, while '^' has its own order by recent position and needs the Sort.
        box->pending_cat = 0;
        if (saved && box->SetCategory(saved) && saved == '^') box->Sort();
    }
}

void UI_Browser::WriteUser(FILE *fp)
{
    fprintf(fp, "\n");
    bool shown = main_win && main_win->BrowserShown();
    fprintf(fp, "open_browser %c\n", shown ? GetMode() : '-');
    for (UI_Browser_Box *box : boxes)
        box->WriteUser(fp);
}

bool UI_Browser::ParseUser(const char **tokens, int num_tok)
{
    if (strcmp(tokens[0], "open_browser") == 0 && num_tok >= 2)
    {
        if (main_win) main_win->BrowserMode(tokens[1][0]);
        return true;
    }
    // A box claims the lines carrying its own kind letter, so the search ends at the first that
    // accepts.
    for (UI_Browser_Box *box : boxes)
        if (box->ParseUser(tokens, num_tok)) return true;
    return false;
}

bool Browser_ParseUser(const char **tokens, int num_tok)
{
    // The parsers below read tokens[0] without a check, so at least one token is required here.
    if (!main_win || num_tok < 1) return false;
    if (main_win->tile->ParseUser(tokens, num_tok)) return true;
    return main_win->browser->ParseUser(tokens, num_tok);
}

void Browser_WriteUser(FILE *fp)
{
    if (!main_win) return;
    main_win->tile->WriteUser(fp);
    main_win->browser->WriteUser(fp);
}
