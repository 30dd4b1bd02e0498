// The texture group of the map checks: its finders, repairs and dialog lines.
#include "edit/e_checks_textures.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_main.h"
#include "game/im_img.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "game/w_texture.h"

#include <cstring>
#include <vector>

// Searches the map's walls and flats for texture problems and repairs them on request. A finder
// resets the set it is given, and the name counts if it takes them, then walks the linedefs or
// sectors and records the hits. AddLines runs the finders to build the dialog, and its buttons
// lead back to the same finders or to the Fix functions. A repair first asks Finds whether there
// is work, interns the replacement names, and then changes the map between BA_Begin and BA_End.
// MissingParts and TransparentParts serve both finder and repair, so the two agree on which parts
// count.
static const char *const fallback_walls[3] = {"SANDSQ2", "CASTLE07", "BRKBRN02"};

// An absent side (-1) or an index out of range gives null, so callers test one pointer instead of
// the index.
static const SideDef *SideOf(int sd)
{
    return is_sidedef(sd) ? SideDefs[sd] : nullptr;
}
// Accepts the null that SideOf may return, so the two can be chained; a sidedef naming no valid
// sector also gives null.
static const Sector *SectorOf(const SideDef *S)
{
    return S && is_sector(S->sector) ? Sectors[S->sector] : nullptr;
}

// SW followed by an underscore or a digit, upper case only: SW1BRCOM and SW_X pass, SWAMP does
// not. The tests run left to right and stop at the first mismatch, so a name shorter than three
// characters is not read past its end.
static bool IsSwitchName(const char *name)
{
    return name[0] == 'S' && name[1] == 'W' && (name[2] == '_' || (name[2] >= '0' && name[2] <= '9'));
}

// One see-through pixel anywhere is enough. A dash, or a name with no image, counts as opaque,
// which leaves unknown names to Textures_FindUnknown.
static bool IsTransparent(const char *name)
{
    if (M_TexIsDash(name)) return false;
    const Image16_c *img = W_GetTexture(name, false);
    if (!img) return false;
    const uint16_t *p = img->pixel_data();
    for (int i = 0; i < img->width * img->height; i++)
        if (p[i] == IMG_TRANSPARENT) return true;
    return false;
}

// The medusa effect comes from a texture built of several patches used as the middle of a
// two-sided line; this tests the texture only, and callers check for the two sides.
static bool IsMedusa(const char *name)
{
    return !M_TexIsDash(name) && !M_TexIsHash(name) && W_TextureIsMultiPatch(name);
}

// Transparency of each name asked, so a texture's pixels are read once per search.
class transparency_cache_c
{
  public:
    bool Get(const char *name)
    {
        auto it = known.find(name);
        if (it != known.end()) return it->second;
        bool t = IsTransparent(name);
        // Opaque results are stored too; those are the costly ones, since their whole image had to
        // be scanned.
        known[name] = t;
        return t;
    }

  private:
    std::map<std::string, bool> known;
};

// The default wall texture, or a fallback when the default itself fails the test.
static const char *SafeWall(bool (*bad)(const char *))
{
    // The pointer returned may belong to default_mid_tex, so it holds only while that string is
    // unchanged; callers intern it at once. The fallbacks are chosen by existence alone, without
    // running the test on them.
    if (!bad(default_mid_tex.c_str())) return default_mid_tex.c_str();
    for (const char *name : fallback_walls)
        if (W_HasTexture(name)) return name;
    return "GRAY1";
}

//------------------------------------------------------------------------------------------------------
// Finders

void Textures_FindUnknown(sel_set_c &lines, std::map<std::string, int> &names)
{
    lines.change_type(OBJ_LINEDEFS);
    names.clear();
    for (int n = 0; n < NumLineDefs; n++)
    {
        for (int sd : {LineDefs[n]->right, LineDefs[n]->left})
        {
            const SideDef *S = SideOf(sd);
            if (!S) continue;
            // All three parts are tested whether or not they can be seen. The counts are per use:
            // one unknown name on the lower and upper part of a side adds 2 to names but marks the
            // linedef once.
            for (const char *name : {S->LowerTex(), S->UpperTex(), S->MidTex()})
            {
                if (W_HasTexture(name)) continue;
                names[name]++;
                lines.set(n);
            }
        }
    }
}

// Counts per use as well: a sector with the same unknown flat on floor and ceiling adds 2 to that
// name and is marked once.
void Flats_FindUnknown(sel_set_c &sectors, std::map<std::string, int> &names)
{
    sectors.change_type(OBJ_SECTORS);
    names.clear();
    for (int s = 0; s < NumSectors; s++)
    {
        for (const char *name : {Sectors[s]->FloorTex(), Sectors[s]->CeilTex()})
        {
            if (W_HasFlat(name)) continue;
            names[name]++;
            sectors.set(s);
        }
    }
}

void Textures_FindMedusa(sel_set_c &lines, std::map<std::string, int> &names)
{
    lines.change_type(OBJ_LINEDEFS);
    names.clear();
    for (int n = 0; n < NumLineDefs; n++)
    {
        const SideDef *R = SideOf(LineDefs[n]->right), *L = SideOf(LineDefs[n]->left);
        // Only lines with two valid sides can show the effect; the same multi-patch texture is
        // fine on a one-sided wall.
        if (!R || !L) continue;
        for (const SideDef *S : {R, L})
        {
            if (!IsMedusa(S->MidTex())) continue;
            names[S->MidTex()]++;
            lines.set(n);
        }
    }
}

// The parts of a linedef that are seen but have no texture, in the order the repair fills them.
struct missing_part_t
{
    // Sidedef index, then the SideDef::F_..._TEX field on it; together they are what BA_ChangeSD
    // needs.
    int side;
    int field;
};

// Fills parts and returns how many are set. A line without a valid right side, or a two-sided one
// lacking a sidedef or sector, yields 0. The height tests are strict and opposed, so at most one
// lower and one upper part come out.
static int MissingParts(const LineDef *L, missing_part_t parts[4])
{
    const SideDef *R = SideOf(L->right), *B = SideOf(L->left);
    if (!R) return 0;
    int count = 0;
    if (L->left < 0)
    {
        if (M_TexIsDash(R->MidTex())) parts[count++] = {L->right, SideDef::F_MID_TEX};
        return count;
    }
    const Sector *fs = SectorOf(R), *bs = SectorOf(B);
    if (!B || !fs || !bs) return 0;

    // The lower part shows on the side whose floor is lower: with front floor 0 and back floor 24,
    // the step of 24 is seen from the front and the right side needs the texture. Equal floors
    // need none.
    if (fs->floor_h < bs->floor_h && M_TexIsDash(R->LowerTex()))
        parts[count++] = {L->right, SideDef::F_LOWER_TEX};
    if (bs->floor_h < fs->floor_h && M_TexIsDash(B->LowerTex()))
        parts[count++] = {L->left, SideDef::F_LOWER_TEX};

    // Between two sky ceilings the engine draws no upper wall, so an empty upper part there is not
    // missing.
    if (!(M_IsSkyFlat(fs->CeilTex()) && M_IsSkyFlat(bs->CeilTex())))
    {
        if (fs->ceil_h > bs->ceil_h && M_TexIsDash(R->UpperTex()))
            parts[count++] = {L->right, SideDef::F_UPPER_TEX};
        if (bs->ceil_h > fs->ceil_h && M_TexIsDash(B->UpperTex()))
            parts[count++] = {L->left, SideDef::F_UPPER_TEX};
    }
    return count;
}

void Textures_FindMissing(sel_set_c &lines)
{
    lines.change_type(OBJ_LINEDEFS);
    missing_part_t parts[4];
    for (int n = 0; n < NumLineDefs; n++)
        if (MissingParts(LineDefs[n], parts) > 0) lines.set(n);
}

// The solid parts of a linedef whose texture is see-through, in the repair's order.
static int TransparentParts(const LineDef *L, transparency_cache_c &cache, missing_part_t parts[4])
{
    const SideDef *R = SideOf(L->right), *B = SideOf(L->left);
    if (!R) return 0;
    int count = 0;
    if (L->left < 0)
    {
        if (cache.Get(R->MidTex())) parts[count++] = {L->right, SideDef::F_MID_TEX};
        return count;
    }
    // Heights are not consulted here, so hidden parts count too and all four slots of parts can
    // fill. The middle of a two-sided line is left out because see-through textures such as grates
    // belong there.
    if (B && cache.Get(B->LowerTex())) parts[count++] = {L->left, SideDef::F_LOWER_TEX};
    if (B && cache.Get(B->UpperTex())) parts[count++] = {L->left, SideDef::F_UPPER_TEX};
    if (cache.Get(R->LowerTex())) parts[count++] = {L->right, SideDef::F_LOWER_TEX};
    if (cache.Get(R->UpperTex())) parts[count++] = {L->right, SideDef::F_UPPER_TEX};
    return count;
}

// Indexes SideDefs unchecked, which holds because TransparentParts stores a side only after SideOf
// found it.
static const char *PartName(const missing_part_t &p)
{
    const SideDef *S = SideDefs[p.side];
    return p.field == SideDef::F_MID_TEX     ? S->MidTex()
           : p.field == SideDef::F_LOWER_TEX ? S->LowerTex()
                                             : S->UpperTex();
}

void Textures_FindTransparent(sel_set_c &lines, std::map<std::string, int> &names)
{
    lines.change_type(OBJ_LINEDEFS);
    names.clear();
    transparency_cache_c cache;
    missing_part_t parts[4];
    for (int n = 0; n < NumLineDefs; n++)
    {
        int count = TransparentParts(LineDefs[n], cache, parts);
        for (int i = 0; i < count; i++)
            names[PartName(parts[i])]++;
        if (count > 0) lines.set(n);
    }
}

// The engine swaps just one switch texture when a line is used, so a second one on the same side
// would stay still. Only the right side and lines with a type matter, as those are what the player
// activates.
void Textures_FindDualSwitches(sel_set_c &lines)
{
    lines.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        const SideDef *S = SideOf(L->right);
        if (L->type == 0 || !S) continue;
        int k = IsSwitchName(S->LowerTex()) + IsSwitchName(S->UpperTex()) + IsSwitchName(S->MidTex());
        if (k >= 2) lines.set(n);
    }
}

//------------------------------------------------------------------------------------------------------
// Repairs

// The finder finds something: a repair with nothing to do opens no undo group.
static bool Finds(void (*finder)(sel_set_c &, std::map<std::string, int> &), obj_kind_e kind)
{
    sel_set_c found(kind);
    std::map<std::string, int> names;
    finder(found, names);
    return found.notempty();
}
// For the finders without name counts; it assumes they collect linedefs.
static bool Finds(void (*finder)(sel_set_c &))
{
    sel_set_c found(OBJ_LINEDEFS);
    finder(found);
    return found.notempty();
}

void Textures_FixUnknown()
{
    if (!Finds(&Textures_FindUnknown, OBJ_LINEDEFS)) return;
    // Names are interned once, before the loop, because BA_ChangeSD takes texture fields as string
    // numbers.
    int wall = BA_InternString(default_mid_tex.c_str());
    int dash = BA_InternString("-");

    BA_Begin();
    BA_Message("fixed unknown textures");
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        bool two_sided = L->right >= 0 && L->left >= 0;
        for (int sd : {L->right, L->left})
        {
            if (!is_sidedef(sd)) continue;
            if (!W_HasTexture(SideDefs[sd]->LowerTex())) BA_ChangeSD(sd, SideDef::F_LOWER_TEX, wall);
            if (!W_HasTexture(SideDefs[sd]->UpperTex())) BA_ChangeSD(sd, SideDef::F_UPPER_TEX, wall);
            // A wall texture in the middle of a two-sided line would hang across the opening, so
            // it is emptied there; a one-sided line needs a real wall.
            if (!W_HasTexture(SideDefs[sd]->MidTex()))
                BA_ChangeSD(sd, SideDef::F_MID_TEX, two_sided ? dash : wall);
        }
    }
    BA_End();
}

void Flats_FixUnknown()
{
    if (!Finds(&Flats_FindUnknown, OBJ_SECTORS)) return;
    int floor = BA_InternString(default_floor_tex.c_str());
    int ceil = BA_InternString(default_ceil_tex.c_str());

    BA_Begin();
    BA_Message("fixed unknown flats");
    for (int s = 0; s < NumSectors; s++)
    {
        if (!W_HasFlat(Sectors[s]->FloorTex())) BA_ChangeSEC(s, Sector::F_FLOOR_TEX, floor);
        if (!W_HasFlat(Sectors[s]->CeilTex())) BA_ChangeSEC(s, Sector::F_CEIL_TEX, ceil);
    }
    BA_End();
}

void Textures_FixMedusa()
{
    if (!Finds(&Textures_FindMedusa, OBJ_LINEDEFS)) return;
    int dash = BA_InternString("-");

    BA_Begin();
    BA_Message("fixed medusa textures");
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        // The same condition as in Textures_FindMedusa, so a one-sided line keeps its multi-patch
        // middle.
        if (!is_sidedef(L->right) || !is_sidedef(L->left)) continue;
        for (int sd : {L->right, L->left})
            if (IsMedusa(SideDefs[sd]->MidTex())) BA_ChangeSD(sd, SideDef::F_MID_TEX, dash);
    }
    BA_End();
}

void Textures_FixMissing()
{
    if (!Finds(&Textures_FindMissing)) return;
    int wall = BA_InternString(default_mid_tex.c_str());

    BA_Begin();
    BA_Message("fixed missing textures");
    missing_part_t parts[4];
    for (int n = 0; n < NumLineDefs; n++)
    {
        int count = MissingParts(LineDefs[n], parts);
        for (int i = 0; i < count; i++)
            BA_ChangeSD(parts[i].side, (uint8_t)parts[i].field, wall);
    }
    BA_End();
}

void Textures_FixTransparent()
{
    if (!Finds(&Textures_FindTransparent, OBJ_LINEDEFS)) return;
    // The default wall is tested first, since a see-through default would put the same holes back.
    int wall = BA_InternString(SafeWall(&IsTransparent));

    BA_Begin();
    BA_Message("fixed transparent textures");
    // Stays valid while the loop changes sidedefs, because it is keyed by texture name and not by
    // side.
    transparency_cache_c cache;
    missing_part_t parts[4];
    for (int n = 0; n < NumLineDefs; n++)
    {
        int count = TransparentParts(LineDefs[n], cache, parts);
        for (int i = 0; i < count; i++)
            BA_ChangeSD(parts[i].side, (uint8_t)parts[i].field, wall);
    }
    BA_End();
}

// Leaves one switch on the right side. Hidden parts are cleared first, then the middle; a visible
// upper or lower part that must go gets a plain wall, as a dash would leave a hole.
void Textures_FixDualSwitches()
{
    if (!Finds(&Textures_FindDualSwitches)) return;
    int plain = BA_InternString(SafeWall(&IsSwitchName));
    int dash = BA_InternString("-");

    BA_Begin();
    BA_Message("fixed non-animating switches");
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        int sd = L->right;
        if (L->type == 0 || !is_sidedef(sd)) continue;
        const SideDef *S = SideDefs[sd];
        bool lo = IsSwitchName(S->LowerTex()), up = IsSwitchName(S->UpperTex()),
             mid = IsSwitchName(S->MidTex());
        int count = lo + up + mid;
        if (count < 2) continue;

        // Only the middle of a one-sided line is drawn, so the other two parts can be emptied
        // whatever they hold.
        if (L->left < 0)
        {
            BA_ChangeSD(sd, SideDef::F_LOWER_TEX, dash);
            BA_ChangeSD(sd, SideDef::F_UPPER_TEX, dash);
            continue;
        }
        // Without both sectors it cannot be told which parts show, so the line stays as it is.
        const Sector *F = SectorOf(S), *B = SectorOf(SideOf(L->left));
        if (!F || !B) continue;

        // With the front ceiling no higher than the back one, say 128 against 128, the upper part
        // is not seen from the front and can be emptied.
        if (up && F->ceil_h <= B->ceil_h)
        {
            BA_ChangeSD(sd, SideDef::F_UPPER_TEX, dash);
            count--;
        }
        bool check_mid = true;
        // Reached with two or more switches left. A hidden lower part is emptied; a visible one is
        // kept, at the cost of the middle or, when there is no middle switch, of the upper.
        if (count > 1 && lo)
        {
            if (F->floor_h >= B->floor_h)
            {
                BA_ChangeSD(sd, SideDef::F_LOWER_TEX, dash);
                count--;
            }
            else if (mid)
            {
                BA_ChangeSD(sd, SideDef::F_MID_TEX, dash);
                count--;
                // The middle is already emptied; without this the next step would count it off a
                // second time.
                check_mid = false;
            }
            else
            {
                BA_ChangeSD(sd, SideDef::F_UPPER_TEX, plain);
                continue;
            }
        }
        if (check_mid && mid && count > 1)
        {
            BA_ChangeSD(sd, SideDef::F_MID_TEX, dash);
            count--;
        }
        // Two are left only when all three parts were switches and both upper and lower show. The
        // middle went above (3 to 2), and here the upper turns plain, so the lower one remains.
        if (count != 1) BA_ChangeSD(sd, SideDef::F_UPPER_TEX, plain);
    }
    BA_End();
}

//------------------------------------------------------------------------------------------------------
// The dialog

template <void (*finder)(sel_set_c &, std::map<std::string, int> &)> static void FillNamed(sel_set_c &sel)
{
    // Gives a finder with name counts the one-argument form that Checks_ShowInSelection takes; the
    // counts are dropped.
    std::map<std::string, int> names;
    finder(sel, names);
}

// The reverse of FillNamed: the finder runs afresh, its set is dropped and the name counts go to
// the log.
template <void (*finder)(sel_set_c &, std::map<std::string, int> &), obj_kind_e kind>
static void LogNamed(const char *title)
{
    sel_set_c found(kind);
    std::map<std::string, int> names;
    finder(found, names);
    Checks_LogCounts(title, names);
}

static check_result_e ShowUnknownTex()
{
    return Checks_ShowInSelection('l', &FillNamed<&Textures_FindUnknown>);
}
static check_result_e ShowUnknownFlats()
{
    return Checks_ShowInSelection('s', &FillNamed<&Flats_FindUnknown>);
}
static check_result_e ShowMedusa()
{
    return Checks_ShowInSelection('l', &FillNamed<&Textures_FindMedusa>);
}
static check_result_e ShowTransparent()
{
    return Checks_ShowInSelection('l', &FillNamed<&Textures_FindTransparent>);
}
static check_result_e LogUnknownTex()
{
    char title[64];
    snprintf(title, sizeof(title), "Unknown %s:\n", "Textures");
    LogNamed<&Textures_FindUnknown, OBJ_LINEDEFS>(title);
    return CHECK_SHOW;
}
static check_result_e LogUnknownFlats()
{
    char title[64];
    snprintf(title, sizeof(title), "Unknown %s:\n", "Flats");
    LogNamed<&Flats_FindUnknown, OBJ_SECTORS>(title);
    return CHECK_SHOW;
}
static check_result_e LogMedusa()
{
    LogNamed<&Textures_FindMedusa, OBJ_LINEDEFS>("Medusa effect textures:\n");
    return CHECK_SHOW;
}
static check_result_e LogTransparent()
{
    LogNamed<&Textures_FindTransparent, OBJ_LINEDEFS>("Transparent textures on solid walls:\n");
    return CHECK_SHOW;
}

static void AddLines(check_dialog_c &d)
{
    // Both sets and the map are reused from test to test, so each count has to be read before the
    // next finder runs.
    sel_set_c lines(OBJ_LINEDEFS), sectors(OBJ_SECTORS);
    std::map<std::string, int> names;

    Textures_FindUnknown(lines, names);
    // Counts distinct names, not places: ten walls with one unknown texture show as 1. The flat
    // and medusa lines count the same way.
    Checks_AddTest(d, (int)names.size(), "No unknown textures", "%d unknown textures", 2, 200,
                   {"Show", &ShowUnknownTex}, {"Log", &LogUnknownTex},
                   {"Fix", &Checks_Repair<&Textures_FixUnknown>});

    Flats_FindUnknown(sectors, names);
    Checks_AddTest(d, (int)names.size(), "No unknown flats", "%d unknown flats", 2, 200,
                   {"Show", &ShowUnknownFlats}, {"Log", &LogUnknownFlats},
                   {"Fix", &Checks_Repair<&Flats_FixUnknown>});

    // Where medusa_fixed is set the dialog has no medusa line at all, not even the one saying none
    // was found.
    if (!feature_set.medusa_fixed)
    {
        Textures_FindMedusa(lines, names);
        Checks_AddTest(d, (int)names.size(), "No textures causing Medusa Effect", "%d Medusa textures", 2,
                       200, {"Show", &ShowMedusa}, {"Log", &LogMedusa},
                       {"Fix", &Checks_Repair<&Textures_FixMedusa>});
    }

    d.AddSpace(10);

    Textures_FindMissing(lines);
    // From here on the number is of linedefs, not names or parts: a line missing both an upper and
    // a lower texture counts once.
    Checks_AddTest(d, lines.count(), "No missing textures on walls", "%d missing textures on walls", 1, 275,
                   {"Show", &Checks_Show<'l', &Textures_FindMissing>},
                   {"Fix", &Checks_Repair<&Textures_FixMissing>});

    Textures_FindTransparent(lines, names);
    Checks_AddTest(d, lines.count(), "No transparent textures on solids", "%d transparent textures on solids",
                   1, 275, {"Show", &ShowTransparent}, {"Fix", &Checks_Repair<&Textures_FixTransparent>},
                   {"Log", &LogTransparent});

    Textures_FindDualSwitches(lines);
    Checks_AddTest(d, lines.count(), "No non-animating switch textures", "%d non-animating switch textures",
                   1, 275, {"Show", &Checks_Show<'l', &Textures_FindDualSwitches>},
                   {"Fix", &Checks_Repair<&Textures_FixDualSwitches>});
}

// Hands AddLines over as a callback, so the tests run when Checks_Run calls it.
check_result_e Checks_Textures(int min_severity)
{
    return Checks_Run(580, 316, "Check : Textures", "Texture test results", min_severity, &AddLines);
}
