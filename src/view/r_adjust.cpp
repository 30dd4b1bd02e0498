// Offset adjusting in the 3D view: the bucket of saved sidedef offsets, the adjust box, the trial
// offsets written around each frame, and the commit at the release. Any other change of the level
// during the hold (an undo with the key down) or a map load cancels the adjust, committing nothing.
#include "view/r_adjust.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "view/r_render.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The pointer doubles as the switch of the whole mechanism: saving parts, pointer motion, trial
// writing and restoring all return at once while it is null.
std::unique_ptr<SaveBucket_c> adjust_bucket;

// Halves round away from zero for both signs, so equal motion left and right gives equal offsets:
// 2.5 becomes 3 and -2.5 becomes -3. The trial frames and the commit both use it.
int Nearest(double v)
{
    return (int)((v < 0) ? -floor(-v + 0.5) : floor(v + 0.5));
}

// Offsets are written as 16-bit numbers by the binary formats.
int OffsetValue(long long v)
{
    // The sum arrives as a long long, so it cannot overflow before it is clamped: a saved 32760
    // moved by 20 is 32780 and is written as 32767.
    return (int)std::max(-32768LL, std::min(32767LL, v));
}

bool EntryValid(const SaveBucket_c &B, const SaveBucket_c::entry_t &E)
{
    // Object numbers index the level's arrays directly, so an entry whose object does not exist
    // must be skipped before its fields are touched.
    return E.objnum >= 0 && E.objnum < NumObjects((obj_kind_e)B.mode);
}

// The mode is cast to obj_kind_e and picks the array that raw field writes go to, so it is checked
// before the entries are used.
void CheckMode(const SaveBucket_c &B)
{
    if (B.mode < OBJ_THINGS || B.mode > OBJ_SECTORS) FatalError("SaveBucket with bad mode\n");
}
} // namespace

bool SaveBucket_c::Has(int objnum, int field) const
{
    for (const entry_t &E : entries)
        if (E.objnum == objnum && E.field == field) return true;
    return false;
}

void SaveBucket_c::Save(int objnum, int field)
{
    // The first value kept wins. The lower and upper part of one side share a sidedef, and a
    // second entry for the same field would make the commit change it twice.
    if (Has(objnum, field)) return;
    CheckMode(*this);
    entries.push_back({objnum, field, RawGetBase((obj_kind_e)mode, objnum)[field]});
}

const SaveBucket_c *View3D_AdjustBucket()
{
    return adjust_bucket.get();
}

void View3D_AdjustReset()
{
    adjust_bucket.reset();
}

void View3D_AdjustLevelChanging()
{
    // The saved values are dropped, not written back. The action itself stays set until the key is
    // released, when View3D_FinishAdjust finds no bucket and just clears it.
    adjust_bucket.reset();
}

// ---- the parts --------------------------------------------------------------------------------------

void View3D_SaveOffsetPart(int line, int part_bits)
{
    if (!adjust_bucket || !is_linedef(line)) return;
    const LineDef *L = LineDefs[line];
    // One call saves one side, and a left bit takes precedence over right ones. Parts on both
    // sides therefore need one call per bit.
    bool left = (part_bits & (LINEPART_LEFT_LOWER | LINEPART_LEFT_UPPER | LINEPART_LEFT_MIDDLE)) != 0;
    int sd = left ? L->left : L->right;
    if (!is_sidedef(sd)) return;
    adjust_bucket->Save(sd, SideDef::F_X_OFFSET);
    adjust_bucket->Save(sd, SideDef::F_Y_OFFSET);
}

void View3D_AddLineToAdjustBox(int line)
{
    const LineDef *L = LineDefs[line];
    for (int v : {L->start, L->end})
    {
        if (!is_vertex(v)) continue;
        // Raw coordinates hold 4096 steps per map unit, so 262144 becomes 64.0.
        float x = (float)(Vertices[v]->x / 4096.0), y = (float)(Vertices[v]->y / 4096.0);
        edit.adjust_x1 = std::min(edit.adjust_x1, x);
        edit.adjust_y1 = std::min(edit.adjust_y1, y);
        edit.adjust_x2 = std::max(edit.adjust_x2, x);
        edit.adjust_y2 = std::max(edit.adjust_y2, y);
    }
}

void View3D_AdjustScale(float *sx, float *sy)
{
    // On each axis the gap is zero while the camera is within the box's span. A camera 30 units
    // left of the box and 40 below it is 50 away.
    double cx = view3d.x, cy = view3d.y;
    double gx = 0, gy = 0;
    if (cx < edit.adjust_x1)
        gx = edit.adjust_x1 - cx;
    else if (cx > edit.adjust_x2)
        gx = cx - edit.adjust_x2;
    if (cy < edit.adjust_y1)
        gy = edit.adjust_y1 - cy;
    else if (cy > edit.adjust_y2)
        gy = cy - edit.adjust_y2;

    // The limits keep the texture movable when the camera stands at the wall, where the distance
    // is 0, and keep far walls from jumping.
    double d = std::max(20.0, std::min(1000.0, hypot(gx, gy)));
    // before any frame is prepared there is no scale to move by
    *sx = (view3d.aspect_sw > 0) ? (float)(d / view3d.aspect_sw) : 0;
    *sy = (view3d.aspect_sh > 0) ? (float)(d / view3d.aspect_sh) : 0;
}

// ---- the action -------------------------------------------------------------------------------------

void CMD_3D_ACT_AdjustOfs()
{
    // The commit hangs on the release of a key, so without one the adjust could not be ended.
    if (!CmdArg_Key) return;
    if (!EditAct_SetActionKey(CmdArg_Key, &View3D_FinishAdjust)) return;

    if (edit.mode != OBJ_LINEDEFS)
    {
        Beep("not in linedef mode");
        return;
    }

    adjust_bucket = std::make_unique<SaveBucket_c>(OBJ_SIDEDEFS);
    edit.adjust_lax = Exec_HasFlag("/LAX");
    // The box starts inside out, so the first vertex added replaces all four bounds through min
    // and max.
    edit.adjust_x1 = edit.adjust_y1 = 9000000000.0f;
    edit.adjust_x2 = edit.adjust_y2 = -9000000000.0f;

    if (edit.Selected->empty())
    {
        const obj_ref_c &H = edit.highlight;
        // A highlight that names no particular part is refused here, whereas a selected whole line
        // is widened to several parts below.
        if (H.type != OBJ_LINEDEFS || !is_linedef(H.num) || H.parts <= 1)
        {
            Beep("nothing to adjust");
            return;
        }
        View3D_SaveOffsetPart(H.num, H.parts);
        View3D_AddLineToAdjustBox(H.num);
    }
    else
    {
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        {
            int line = *it;
            if (!is_linedef(line)) continue;
            int P = edit.Selected->get_ext(line);
            // a whole line: the lower and upper parts of both sides
            if (P <= 1) P = 0x66;
            View3D_AddLineToAdjustBox(line);
            // Bits are passed one at a time because each call looks at one side. Several bits of
            // the same side are harmless, since the bucket refuses duplicates.
            for (int bit : {0x02, 0x04, 0x08, 0x20, 0x40, 0x80})
                if (P & bit) View3D_SaveOffsetPart(line, bit);
        }
    }

    edit.adjust_dx = edit.adjust_dy = 0;
    edit.adjust_lax = Exec_HasFlag("/LAX");
    EditAct_SetAction(ACTION_ADJUST_OFS);
}

void View3D_AdjustPointerMotion(int dx, int dy)
{
    if (!adjust_bucket || (dx == 0 && dy == 0)) return;

    // Only the larger motion counts, and a tie goes to x: a move of (3, -2) slides the texture
    // sideways alone.
    if (abs(dx) >= abs(dy))
        dy = 0;
    else
        dx = 0;

    // With /LAX, Shift cuts the speed to a quarter, from 2.0 to 0.5; low detail then halves
    // whichever speed applies.
    float speed = (edit.adjust_lax && (EV_ShiftCtrlState() & MOD_SHIFT)) ? 0.5f : 2.0f;
    if (!render_high_detail) speed *= 0.5f;

    float sx, sy;
    View3D_AdjustScale(&sx, &sy);
    // the texture follows the pointer: right lowers the x offset, down the y offset
    edit.adjust_dx -= dx * speed * sx;
    // The totals stay fractional across events and are rounded when offsets are written, so slow
    // motion adds up instead of being lost.
    edit.adjust_dy -= dy * speed * sy;
    Canvas_Redraw();
}

void View3D_ApplyTrialOffsets()
{
    if (!adjust_bucket) return;
    CheckMode(*adjust_bucket);
    // The total is added to the saved value, not to the one in the level, so drawing many frames
    // does not pile up the change.
    int d = Nearest(edit.adjust_dx), e = Nearest(edit.adjust_dy);
    for (const SaveBucket_c::entry_t &E : adjust_bucket->entries)
    {
        if (!EntryValid(*adjust_bucket, E)) continue;
        int delta = (E.field == 0) ? d : (E.field == 1) ? e : 0;
        RawGetBase((obj_kind_e)adjust_bucket->mode, E.objnum)[E.field] =
            OffsetValue((long long)E.value + delta);
    }
}

void View3D_RestoreOffsets()
{
    if (!adjust_bucket) return;
    CheckMode(*adjust_bucket);
    for (const SaveBucket_c::entry_t &E : adjust_bucket->entries)
        if (EntryValid(*adjust_bucket, E))
            RawGetBase((obj_kind_e)adjust_bucket->mode, E.objnum)[E.field] = E.value;
}

void View3D_FinishAdjust()
{
    if (edit.action != ACTION_ADJUST_OFS) return;

    // taken out first, so that the commit's own change group does not count as a foreign one
    std::unique_ptr<SaveBucket_c> bucket = std::move(adjust_bucket);
    if (!bucket)
    {
        EditAct_ClearAction();
        return;
    }

    // This is the same rounding and clamping as in the trial frames, so the commit matches what
    // was drawn. Totals that round to zero leave no undo group.
    int d = Nearest(edit.adjust_dx), e = Nearest(edit.adjust_dy);
    if (d != 0 || e != 0)
    {
        CheckMode(*bucket);
        BA_Begin();
        BA_Message("adjusted offsets");
        for (int field : {0, 1})
            for (const SaveBucket_c::entry_t &E : bucket->entries)
                if (E.field == field && EntryValid(*bucket, E))
                    BA_Change((obj_kind_e)bucket->mode, E.objnum, (uint8_t)field,
                              OffsetValue((long long)E.value + (field == 0 ? d : e)));
        BA_End();
    }

    EditAct_ClearAction();
}
