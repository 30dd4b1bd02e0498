// The linedef group of the map checks: its finders, repairs and dialog lines. Overlaps are found by one
// sort; crossings by a block grid of line boxes, which meets the same pairs as a sweep over every line
// whose x range reaches the next (only lines whose boxes meet can cross).
#include "edit/e_checks_lines.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_grid.h"
#include "edit/e_objects.h"
#include "edit/e_main.h"
#include "document/m_features.h"
#include "game/m_game.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Tests the linedefs of the level for bad geometry, types, sides and flags, and offers to show or
// repair the findings. Checks_LineDefs hands AddLines to the checker loop, which calls it to run
// the finders and turn their counts into dialog lines. Findings are not kept for the buttons: a
// Show or repair button searches the level again when pressed. A repair with nothing to do returns
// before BA_Begin, and otherwise makes its changes between BA_Begin and BA_End. Finders that read
// coordinates first drop linedefs with a vertex number out of range.
enum
{
    MLF_IMPASSABLE = 0x0001,
    MLF_TWO_SIDED = 0x0004,
};

// Both ends exist: the geometric tests skip a linedef whose vertex number is out of range.
static bool HasEnds(const LineDef *L)
{
    return is_vertex(L->start) && is_vertex(L->end);
}

// Compares the stored coordinates, so a line shorter than one map unit still has a length here.
// Both vertex numbers must be in range.
static bool IsZeroLength(const LineDef *L)
{
    const Vertex *s = Vertices[L->start], *e = Vertices[L->end];
    return s->x == e->x && s->y == e->y;
}

// A null description counts as known, so such a type is not reported.
static bool DescStartsUnknown(const char *desc)
{
    return desc && strncmp(desc, "UNKNOWN", 7) == 0;
}

//------------------------------------------------------------------------------------------------------
// Finders

void LineDefs_FindZeroLength(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
        if (HasEnds(LineDefs[n]) && IsZeroLength(LineDefs[n])) out.set(n);
}

// Puts the ends of both linedefs in order first, lower x and then lower y, so the direction of a
// line does not matter: (64,0)-(0,0) and (0,0)-(64,0) compare as equal. Both linedefs need valid
// vertex numbers.
int LineDefs_Compare(int A, int B)
{
    struct ends_t
    {
        int lx, ly, hx, hy;
    };
    auto ends = [](int n)
    {
        const LineDef *L = LineDefs[n];
        // Stored coordinates are 4096 to the map unit. The division drops the fraction, so 10.25
        // and 10.75 both become 10, and lines less than a unit apart can compare as equal.
        int x1 = Vertices[L->start]->x / 4096, y1 = Vertices[L->start]->y / 4096;
        int x2 = Vertices[L->end]->x / 4096, y2 = Vertices[L->end]->y / 4096;
        if (x2 < x1 || (x2 == x1 && y2 < y1)) return ends_t{x2, y2, x1, y1};
        return ends_t{x1, y1, x2, y2};
    };
    ends_t a = ends(A), b = ends(B);
    if (a.lx != b.lx) return a.lx - b.lx;
    if (a.ly != b.ly) return a.ly - b.ly;
    if (a.hx != b.hx) return a.hx - b.hx;
    return a.hy - b.hy;
}

void LineDefs_FindOverlaps(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    if (NumLineDefs < 2) return;

    std::vector<int> list;
    for (int n = 0; n < NumLineDefs; n++)
        if (HasEnds(LineDefs[n])) list.push_back(n);
    // The linedef number breaks ties, so the lowest number of a group comes first and is the one
    // that stays unmarked.
    std::sort(list.begin(), list.end(),
              [](int a, int b)
              {
                  int c = LineDefs_Compare(a, b);
                  return c != 0 ? c < 0 : a < b;
              });
    for (size_t i = 1; i < list.size(); i++)
    {
        int P = list[i - 1], Q = list[i];
        if (!IsZeroLength(LineDefs[Q]) && LineDefs_Compare(P, Q) == 0) out.set(Q);
    }
}

// -1, 0 or +1: the side of the line a distance puts a point, with 0.02 units counted as on it.
static int ClassifyDist(double d)
{
    if (d < -0.02) return -1;
    if (d > 0.02) return +1;
    return 0;
}

bool CheckLinesCross(int A, int B)
{
    SYS_ASSERT(A != B);
    const LineDef *LA = LineDefs[A], *LB = LineDefs[B];
    if (IsZeroLength(LA) || IsZeroLength(LB)) return false;
    // Lines that join the same two points belong to the overlap test and do not count as crossing.
    if (LineDefs_Compare(A, B) == 0) return false;

    const Vertex *a1 = Vertices[LA->start], *a2 = Vertices[LA->end];
    const Vertex *b1 = Vertices[LB->start], *b2 = Vertices[LB->end];
    if (std::max(a1->y, a2->y) < std::min(b1->y, b2->y) || std::max(b1->y, b2->y) < std::min(a1->y, a2->y))
        return false;

    double ax1 = a1->x / 4096.0, ay1 = a1->y / 4096.0, ax2 = a2->x / 4096.0, ay2 = a2->y / 4096.0;
    double bx1 = b1->x / 4096.0, by1 = b1->y / 4096.0, bx2 = b2->x / 4096.0, by2 = b2->y / 4096.0;

    int s1 = ClassifyDist(PerpDist(bx1, by1, ax1, ay1, ax2, ay2));
    int s2 = ClassifyDist(PerpDist(bx2, by2, ax1, ay1, ax2, ay2));
    // Both ends of B lie clearly on one side of A's line, so the two cannot meet. Two zeros go on,
    // since they mean that B runs along A's line.
    if (s1 == s2 && s1 != 0) return false;
    int s3 = ClassifyDist(PerpDist(ax1, ay1, bx1, by1, bx2, by2));
    int s4 = ClassifyDist(PerpDist(ax2, ay2, bx1, by1, bx2, by2));
    if (s3 == s4 && s3 != 0) return false;

    if ((s1 == 0 && s2 == 0) || (s3 == 0 && s4 == 0))
    {
        // collinear: they cross when they overlap along the longer one by more than 0.02
        bool b_longer = LB->Length() > LA->Length();
        double lx1 = b_longer ? bx1 : ax1, ly1 = b_longer ? by1 : ay1;
        double lx2 = b_longer ? bx2 : ax2, ly2 = b_longer ? by2 : ay2;
        double mx1 = b_longer ? ax1 : bx1, my1 = b_longer ? ay1 : by1;
        double mx2 = b_longer ? ax2 : bx2, my2 = b_longer ? ay2 : by2;
        double len = b_longer ? LB->Length() : LA->Length();
        double d1 = AlongDist(mx1, my1, lx1, ly1, lx2, ly2);
        double d2 = AlongDist(mx2, my2, lx1, ly1, lx2, ly2);
        // Touching end to end is no overlap: on a longer line of 64 units, another that runs from
        // 64 to 128 has its smaller distance above 63.98 and gives false, while one from 60 to 124
        // gives true.
        if (std::max(d1, d2) < 0.02 || std::min(d1, d2) > len - 0.02) return false;
        return true;
    }

    // One line must have its ends on opposite sides of the other, and the other must do the same
    // or touch with an end. A T junction gives the products 0 and -1 and counts as crossing; two
    // lines that share an end give 0 and 0 and do not.
    return (s1 * s2 == -1 && s3 * s4 <= 0) || (s3 * s4 == -1 && s1 * s2 <= 0);
}

void LineDefs_FindCrossings(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    if (NumLineDefs < 2) return;

    std::vector<int> list;
    for (int n = 0; n < NumLineDefs; n++)
        if (HasEnds(LineDefs[n])) list.push_back(n);

    // The grid reads both vertices of what it is given, so linedefs with a bad vertex number have
    // to be dropped before this.
    check_line_grid_c grid(list);
    grid.ForEachPair(
        [&out](int a, int b)
        {
            // With both already marked the pair can add nothing, so the geometric test is spared.
            if (out.get(a) && out.get(b)) return;
            if (CheckLinesCross(a, b))
            {
                out.set(a);
                out.set(b);
            }
        });
}

// Whether the definitions do not know the type of a linedef (generalised types are known when in use).
static bool UnknownLineType(int t)
{
    if (t == 0) return false;
    // With gen_types on, 12160 to 32767 inclusive pass without a lookup, while 12159 still goes by
    // its description.
    if (feature_set.gen_types && t >= 12160 && t <= 32767) return false;
    return DescStartsUnknown(M_LineTypeInfo(t)->desc);
}

// The set collects linedefs and the map collects types: three lines of one unknown type give three
// members in out, but a single entry with count 3 in types.
void LineDefs_FindUnknownTypes(sel_set_c &out, std::map<int, int> &types)
{
    out.change_type(OBJ_LINEDEFS);
    types.clear();
    for (int n = 0; n < NumLineDefs; n++)
    {
        int t = LineDefs[n]->type;
        if (!UnknownLineType(t)) continue;
        out.set(n);
        types[t]++;
    }
}

// Goes by a negative number alone, so a sidedef number that is too high is not reported here.
void LineDefs_FindMissingRight(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
        if (LineDefs[n]->right < 0) out.set(n);
}

// Knows a manual door by its description, which has to begin with D1 or DR. The type must be above
// 0 and the left side absent.
static bool IsManualDoor1S(const LineDef *L)
{
    if (L->type <= 0 || L->left >= 0) return false;
    const char *desc = M_LineTypeInfo(L->type)->desc;
    return desc && desc[0] == 'D' && (desc[1] == '1' || desc[1] == 'R');
}

void LineDefs_FindManualDoors(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
        if (IsManualDoor1S(LineDefs[n])) out.set(n);
}

// The right side is required, so a linedef without sides is left to the missing right side test.
static bool LacksImpassable(const LineDef *L)
{
    return L->right >= 0 && L->left < 0 && !(L->flags & MLF_IMPASSABLE);
}

void LineDefs_FindLackImpassable(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
        if (LacksImpassable(LineDefs[n])) out.set(n);
}

static bool Bad2SFlag(const LineDef *L)
{
    if (L->right < 0) return false;
    bool flag = (L->flags & MLF_TWO_SIDED) != 0;
    // Without a left side the flag itself is the error, with one its absence is.
    return L->left < 0 ? flag : !flag;
}

void LineDefs_FindBad2SFlag(sel_set_c &out)
{
    out.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
        if (Bad2SFlag(LineDefs[n])) out.set(n);
}

//------------------------------------------------------------------------------------------------------
// Repairs

// Some linedef matches the rule: a repair with nothing to do opens no undo group.
static bool AnyLine(bool (*rule)(const LineDef *))
{
    for (const LineDef *L : LineDefs)
        if (rule(L)) return true;
    return false;
}

// Linedefs with a vertex number out of range stay, since the finder does not judge them.
void LineDefs_RemoveZeroLength()
{
    sel_set_c found(OBJ_LINEDEFS);
    LineDefs_FindZeroLength(found);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed zero-len linedefs");
    DeleteObjects_AndUnused(found, false, false, false);
    BA_End();
}

void LineDefs_RemoveOverlaps()
{
    sel_set_c found(OBJ_LINEDEFS);
    LineDefs_FindOverlaps(found);
    sel_set_c verts(OBJ_VERTICES);
    // The vertices are worked out while the linedefs still exist, because found names those by
    // number and the numbers lose their meaning after the deletion.
    UnusedVertices(found, verts);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed overlapping lines");
    Objs_DeleteSelection(found);
    Objs_DeleteSelection(verts);
    BA_End();
}

void LineDefs_ClearUnknownTypes()
{
    sel_set_c found(OBJ_LINEDEFS);
    std::map<int, int> types;
    LineDefs_FindUnknownTypes(found, types);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("cleared unknown line types");
    // The walk goes over the set filled above, so clearing a type on the way does not change which
    // lines are visited.
    for (sel_iter_c it(found); !it.done(); it.next())
        BA_ChangeLD(*it, LineDef::F_TYPE, 0);
    BA_End();
}

// Takes the door type away by setting it to 0; sides and flags stay. The line then fails the rule,
// which needs a type above 0, so the rebuilt dialog no longer counts it.
void LineDefs_FixManualDoors()
{
    if (!AnyLine(&IsManualDoor1S)) return;

    BA_Begin();
    BA_Message("fixed manual doors");
    for (int n = 0; n < NumLineDefs; n++)
        if (IsManualDoor1S(LineDefs[n])) BA_ChangeLD(n, LineDef::F_TYPE, 0);
    BA_End();
}

void LineDefs_FixLackImpassable()
{
    if (!AnyLine(&LacksImpassable)) return;

    BA_Begin();
    BA_Message("fixed impassible flags");
    for (int n = 0; n < NumLineDefs; n++)
        if (LacksImpassable(LineDefs[n]))
            BA_ChangeLD(n, LineDef::F_FLAGS, LineDefs[n]->flags | MLF_IMPASSABLE);
    BA_End();
}

void LineDefs_Fix2SFlags()
{
    if (!AnyLine(&Bad2SFlag)) return;

    BA_Begin();
    BA_Message("fixed two-sided flags");
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (!Bad2SFlag(L)) continue;
        // Changes the two-sided bit alone: flags 5 on a one-sided line become 1, and flags 1 on a
        // line with both sides become 5.
        BA_ChangeLD(n, LineDef::F_FLAGS,
                    L->left < 0 ? (L->flags & ~MLF_TWO_SIDED) : (L->flags | MLF_TWO_SIDED));
    }
    BA_End();
}

//------------------------------------------------------------------------------------------------------
// The dialog

static void FillZeroLengthVerts(sel_set_c &sel)
{
    // A zero-length line has no extent to see, so Show selects its vertices. The lines are
    // gathered in a set of their own because sel has to come out holding vertices.
    sel_set_c lines(OBJ_LINEDEFS);
    LineDefs_FindZeroLength(lines);
    sel.change_type(OBJ_VERTICES);
    Sel_ConvertKind(lines, sel);
}
// Fits the finder to the one-argument form a Show button takes; the counts by type are dropped.
static void FillUnknown(sel_set_c &sel)
{
    std::map<int, int> types;
    LineDefs_FindUnknownTypes(sel, types);
}

// Answers CHECK_SHOW, so opening the log also closes the dialog and stops a check-all run.
static check_result_e LogUnknown()
{
    sel_set_c found(OBJ_LINEDEFS);
    std::map<int, int> types;
    LineDefs_FindUnknownTypes(found, types);
    Checks_LogCounts("Unknown Line Types:\n", types);
    return CHECK_SHOW;
}

static int Count(void (*finder)(sel_set_c &))
{
    return Checks_Count(OBJ_LINEDEFS, finder);
}

// Runs again for each build of the dialog, so after a repair the counts are all taken anew.
static void AddLines(check_dialog_c &d)
{
    // The mode letter has to fit the kind of object the filler selects: 'v' here, as
    // FillZeroLengthVerts yields vertices, and 'l' for the linedef finders below.
    Checks_AddTest(d, Count(&LineDefs_FindZeroLength), "No zero-length linedefs", "%d zero-length linedefs",
                   2, 220, {"Show", &Checks_Show<'v', &FillZeroLengthVerts>},
                   {"Remove", &Checks_Repair<&LineDefs_RemoveZeroLength>});
    Checks_AddTest(d, Count(&LineDefs_FindOverlaps), "No overlapping linedefs", "%d overlapping linedefs", 2,
                   220, {"Show", &Checks_Show<'l', &LineDefs_FindOverlaps>},
                   {"Remove", &Checks_Repair<&LineDefs_RemoveOverlaps>});
    Checks_AddTest(d, Count(&LineDefs_FindCrossings), "No criss-crossing linedefs",
                   "%d criss-crossing linedefs", 2, 220,
                   {"Show", &Checks_Show<'l', &LineDefs_FindCrossings>});

    d.AddSpace(10);

    sel_set_c found(OBJ_LINEDEFS);
    std::map<int, int> types;
    LineDefs_FindUnknownTypes(found, types);
    // The number shown is that of distinct types, not of linedefs: seven lines that share two
    // unknown types read as 2 here, while Show selects all seven.
    Checks_AddTest(d, (int)types.size(), "No unknown line types", "%d unknown line types", 1, 210,
                   {"Show", &Checks_Show<'l', &FillUnknown>}, {"Log", &LogUnknown},
                   {"Clear", &Checks_Repair<&LineDefs_ClearUnknownTypes>});
    Checks_AddTest(d, Count(&LineDefs_FindMissingRight), "No linedefs without a right side",
                   "%d linedefs without right side", 2, 300,
                   {"Show", &Checks_Show<'l', &LineDefs_FindMissingRight>});
    Checks_AddTest(d, Count(&LineDefs_FindManualDoors), "No manual doors on 1S linedefs",
                   "%d manual doors on 1S linedefs", 2, 300,
                   {"Show", &Checks_Show<'l', &LineDefs_FindManualDoors>},
                   {"Fix", &Checks_Repair<&LineDefs_FixManualDoors>});
    Checks_AddTest(d, Count(&LineDefs_FindLackImpassable), "No non-blocking one-sided linedefs",
                   "%d non-blocking one-sided linedefs", 1, 300,
                   {"Show", &Checks_Show<'l', &LineDefs_FindLackImpassable>},
                   {"Fix", &Checks_Repair<&LineDefs_FixLackImpassable>});
    Checks_AddTest(d, Count(&LineDefs_FindBad2SFlag), "No linedefs with wrong 2S flag",
                   "%d linedefs with wrong 2S flag", 1, 300,
                   {"Show", &Checks_Show<'l', &LineDefs_FindBad2SFlag>},
                   {"Fix", &Checks_Repair<&LineDefs_Fix2SFlags>});
}

check_result_e Checks_LineDefs(int min_severity)
{
    return Checks_Run(530, 370, "Check : LineDefs", "LineDef test results", min_severity, &AddLines);
}
