// canvas_frame [IN.wad MAP]: the time of one 2D frame of the whole map on the editor's canvas (run it
// under X, e.g. xvfb-run): linedef mode, and sectors filled by their floor flats; then the same for a
// generated UDMF map of about 100,000 linedefs, written to a temporary PWAD and read back through the
// map loader. Beside each, a bare loop on the same GL context that sends the same linedefs and
// vertices in one immediate-mode batch, the limit of this renderer, timed alternately with the canvas
// frame so that both meet the same load. Prints medians (and fastest runs), the ratio last.
// Defaults: /usr/share/games/doom/freedoom2.wad MAP12. LINES_ONLY=1 leaves out the filled frames and
// the generated map; NOGRID=1 hides the grid; RUNS=n caps each timing loop at n runs; DUMP=dir writes
// the canvas's pixels in every mode instead, to compare two builds frame for frame.
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_view_seam.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "game/im_img.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "grid/r_grid.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

UI_Canvas *canvas;

// RUNS=n caps every timing loop at n runs (for a profiler's run, e.g. valgrind --tool=callgrind).
int Runs(int n)
{
    const char *r = getenv("RUNS");
    return r && atoi(r) > 0 ? std::min(n, atoi(r)) : n;
}

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <typename F> double MedianMs(int runs, F frame)
{
    std::vector<double> t;
    frame(); // the first frame pays for uploads and the sector polygons
    for (int i = 0; i < runs; i++)
    {
        double a = Now();
        frame();
        glFinish();
        t.push_back(Now() - a);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void CanvasFrame()
{
    canvas->make_current();
    canvas->draw();
}

// The floor flats of every sector in view, as the filled frame draws them, built once: one array of
// screen positions, texture coordinates and light greys per flat.
struct bare_fill_t
{
    Image16_c *img;
    std::vector<GLint> xy;
    std::vector<GLfloat> st;
    std::vector<GLubyte> rgb;
};
std::vector<bare_fill_t> bare_fills;

void BuildBareFills()
{
    bare_fills.clear();
    std::map<Image16_c *, size_t> of;
    double lx = grid.orig_x - canvas->w() / 2.0 / grid.Scale,
           hx = grid.orig_x + canvas->w() / 2.0 / grid.Scale;
    double ly = grid.orig_y - canvas->h() / 2.0 / grid.Scale,
           hy = grid.orig_y + canvas->h() / 2.0 / grid.Scale;
    for (int sec = 0; sec < NumSectors; sec++)
    {
        if (!SectorCache_BoxOverlaps(sec, lx, ly, hx, hy)) continue;
        Image16_c *img = W_GetFlat(Sectors[sec]->FloorTex(), false);
        if (!img) img = IM_BuiltinUnknownTex();
        if (!of.count(img))
        {
            of[img] = bare_fills.size();
            bare_fills.push_back({img, {}, {}, {}});
        }
        bare_fill_t &B = bare_fills[of[img]];
        uint32_t g = PAL_LightToGrey(Sectors[sec]->light);
        for (const sector_piece_c &P : *RenderSector(sec))
            for (int t = 0; t + 2 < P.count; t++)
                for (int i : {t + 1, t + 2, 0})
                {
                    B.xy.push_back(canvas->SX(P.x[i]));
                    B.xy.push_back(canvas->SY(P.y[i]));
                    B.st.push_back(P.x[i] / 64.0f);
                    B.st.push_back(P.y[i] / 64.0f);
                    B.rgb.push_back((GLubyte)(g >> 24));
                    B.rgb.push_back((GLubyte)(g >> 16));
                    B.rgb.push_back((GLubyte)(g >> 8));
                }
    }
}

void DrawBareFills()
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (bare_fill_t &B : bare_fills)
    {
        B.img->bind_gl();
        glVertexPointer(2, GL_INT, 0, B.xy.data());
        glTexCoordPointer(2, GL_FLOAT, 0, B.st.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, B.rgb.data());
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(B.xy.size() / 2));
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
}

bool bare_with_fills = false;

// The same linedefs and vertices at the same place, in one batch each, with no culling or colours
// (after the floor flats when bare_with_fills is set).
void BareFrame()
{
    canvas->make_current();
    int W = canvas->w(), H = canvas->h();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, W, H);
    glOrtho(0, W, 0, H, -1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (bare_with_fills) DrawBareFills();
    const double S = grid.Scale, ox = grid.orig_x, oy = grid.orig_y;
    const int hw = W / 2, hh = H / 2;
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    for (const LineDef *L : LineDefs)
    {
        const Vertex *a = L->Start(), *b = L->End();
        glVertex2i(hw + (int)((a->x / 4096.0 - ox) * S), hh + (int)((a->y / 4096.0 - oy) * S));
        glVertex2i(hw + (int)((b->x / 4096.0 - ox) * S), hh + (int)((b->y / 4096.0 - oy) * S));
    }
    glEnd();
    glBegin(GL_POINTS);
    for (const Vertex *v : Vertices)
        glVertex2i(hw + (int)((v->x / 4096.0 - ox) * S), hh + (int)((v->y / 4096.0 - oy) * S));
    glEnd();
}

// The line frame and its bare batch, each to the end of its drawing, as functions of their own so
// that a profiler names them (LP_NUM_THREADS=0 keeps the software renderer's work on this thread).
__attribute__((noinline)) void LineFrameDone()
{
    CanvasFrame();
    glFinish();
}
__attribute__((noinline)) void BareFrameDone()
{
    BareFrame();
    glFinish();
}

void Measure(const char *name, double *line_ms, double *bare_ms, double *line_min, double *bare_min)
{
    SectorCache_MarkStale();
    MapBounds_Recalc();
    Edit_ZoomWholeMap();
    grid.shown = getenv("NOGRID") == nullptr; // NOGRID=1: the grid hidden, to see its share
    edit.mode = OBJ_LINEDEFS;
    edit.highlight.clear();

    // the canvas frame and the bare batch alternate, so that both meet the same load on the machine
    edit.sector_render_mode = 0;
    std::vector<double> lt, bt;
    CanvasFrame();
    BareFrame();
    glFinish();
    for (int i = 0; i < Runs(41); i++)
    {
        double a = Now();
        LineFrameDone();
        double b = Now();
        BareFrameDone();
        double c = Now();
        lt.push_back(b - a);
        bt.push_back(c - b);
    }
    std::sort(lt.begin(), lt.end());
    std::sort(bt.begin(), bt.end());
    *line_ms = lt[lt.size() / 2];
    *line_min = lt[0];
    *bare_ms = bt[bt.size() / 2];
    *bare_min = bt[0];

    // the floor-filled frame against the bare batch of the same flats' triangles, grouped by flat,
    // with the same lines and vertices over them
    double flat_ms = 0, bare_fill_ms = 0;
    if (!getenv("LINES_ONLY"))
    {
        edit.sector_render_mode = 1;
        CanvasFrame();
        BuildBareFills();
        bare_with_fills = true;
        BareFrame();
        std::vector<double> ft, ht;
        for (int i = 0; i < Runs(31); i++)
        {
            double a = Now();
            CanvasFrame();
            glFinish();
            double b = Now();
            BareFrame();
            glFinish();
            ft.push_back(b - a);
            ht.push_back(Now() - b);
        }
        bare_with_fills = false;
        std::sort(ft.begin(), ft.end());
        std::sort(ht.begin(), ht.end());
        flat_ms = ft[ft.size() / 2];
        bare_fill_ms = ht[ht.size() / 2];
        edit.sector_render_mode = 0;
    }

    // a vertex moved through the editor's undo groups (its change notices reach the caches as a drag's
    // release does), then what the next frame and the next pointer event redo because of it: the
    // refresh of the sector cache (the reshaped sectors' boxes and polygons) and the nearest-object
    // search, each timed by itself; then the same move at zoom 1 about the vertex, from the move to the
    // drawn frame; and a whole rebuild of the sector shapes (a load or Recalc)
    double move_ms = 0, move_min = 0, after_ms = 0, near_ms = 0, zoomed_ms = 0, rebuild_ms = 0;
    if (!getenv("LINES_ONLY") && NumVertices > 0)
    {
        edit.sector_render_mode = 1;
        CanvasFrame();
        const int v = NumVertices / 2;
        std::vector<int> touched;
        for (const LineDef *L : LineDefs)
            if (L->start == v || L->end == v)
                for (int side : {+1, -1})
                    if (L->SectorOfSide(side) >= 0) touched.push_back(L->SectorOfSide(side));
        auto move = [v, &touched](int i)
        {
            BA_Begin();
            BA_ChangeVT(v, Vertex::F_X, Vertices[v]->x + ((i & 1) ? -8 : 8) * 4096);
            BA_End();
            SectorCache_BoxOverlaps(0, 0, 0, 0, 0);
            for (int sec : touched)
                RenderSector(sec);
            obj_ref_c near;
            GetNearObject(near, OBJ_LINEDEFS, Vertices[v]->x / 4096.0, Vertices[v]->y / 4096.0);
        };
        std::vector<double> mt, ft, nt, zt, rt;
        for (int i = 0; i < Runs(21); i++)
        {
            double a = Now();
            move(i);
            double b = Now();
            CanvasFrame();
            glFinish();
            mt.push_back(b - a);
            ft.push_back(Now() - b);
        }
        const double ox = grid.orig_x, oy = grid.orig_y, scale = grid.Scale;
        grid.SetNearestScale(1.0);
        grid.orig_x = Vertices[v]->x / 4096.0;
        grid.orig_y = Vertices[v]->y / 4096.0;
        CanvasFrame();
        for (int i = 0; i < Runs(21); i++)
        {
            double a = Now();
            move(i);
            CanvasFrame();
            glFinish();
            double b = Now();
            CanvasFrame();
            glFinish();
            nt.push_back(b - a);
            zt.push_back(Now() - b);
        }
        grid.Scale = scale;
        grid.orig_x = ox;
        grid.orig_y = oy;
        for (int i = 0; i < Runs(11); i++)
        {
            double a = Now();
            SectorCache_MarkStale();
            for (int sec = 0; sec < NumSectors; sec++)
                RenderSector(sec);
            rt.push_back(Now() - a);
        }
        std::sort(mt.begin(), mt.end());
        std::sort(ft.begin(), ft.end());
        std::sort(nt.begin(), nt.end());
        std::sort(zt.begin(), zt.end());
        std::sort(rt.begin(), rt.end());
        move_ms = mt[mt.size() / 2];
        move_min = mt[0];
        after_ms = ft[ft.size() / 2];
        near_ms = nt[nt.size() / 2];
        zoomed_ms = zt[zt.size() / 2];
        rebuild_ms = rt[rt.size() / 2];
        edit.sector_render_mode = 0;
    }

    printf("%s: %d linedefs, %d vertices, %d things, %d sectors, canvas %dx%d, zoom %g\n", name, NumLineDefs,
           NumVertices, NumThings, NumSectors, canvas->w(), canvas->h(), grid.Scale);
    printf("  linedef mode frame:           median %8.2f ms, fastest %8.2f ms\n", *line_ms, *line_min);
    printf("  floor flats filled frame:     median %8.2f ms\n", flat_ms);
    printf("  bare batch of the same flats, lines and vertices: median %8.2f ms\n", bare_fill_ms);
    if (bare_fill_ms > 0)
        printf("  %s filled ratio (filled frame / bare batch): %.2f\n", name, flat_ms / bare_fill_ms);
    printf("  bare batch of lines+vertices: median %8.2f ms, fastest %8.2f ms\n", *bare_ms, *bare_min);
    printf("  one vertex moved, its own work until the next frame can draw (undo group, notices, sector "
           "cache refresh, nearest-object search): median %8.2f ms, fastest %8.2f ms\n",
           move_ms, move_min);
    printf(
        "  the whole-map filled frame after it: median %8.2f ms; at zoom 1 about the vertex, from the move "
        "to the drawn frame: median %8.2f ms (the same frame without a move: %.2f ms)\n",
        after_ms, near_ms, zoomed_ms);
    printf("  whole rebuild of the sector shapes (every box and polygon): median %8.2f ms\n", rebuild_ms);
}

// The two grid styles at step 2 and zoom 1 on a 1920x1080 canvas (the densest grid the view draws
// as points: one per pixel pair), in linedef mode, alternating so that both meet the same load.
void GridStyles(Fl_Window *win)
{
    win->resize(0, 0, 1920, 1080);
    canvas->resize(0, 0, 1920, 1080);
    for (int i = 0; i < 10; i++)
        Fl::wait(0.01);
    grid.shown = true;
    grid.step = 2;
    grid.RawSetScale(8);
    edit.mode = OBJ_LINEDEFS;
    edit.sector_render_mode = 0;
    int saved_style = grid_style;
    std::vector<double> squares, dots;
    for (int i = 0; i < Runs(21); i++)
    {
        grid_style = 0;
        double a = Now();
        CanvasFrame();
        glFinish();
        grid_style = 1;
        double b = Now();
        CanvasFrame();
        glFinish();
        squares.push_back(b - a);
        dots.push_back(Now() - b);
    }
    grid_style = saved_style;
    std::sort(squares.begin(), squares.end());
    std::sort(dots.begin(), dots.end());
    double sq = squares[squares.size() / 2], dt = dots[dots.size() / 2];
    printf(
        "grid at step 2, zoom 1, canvas 1920x1080: squares frame median %.2f ms, dotty frame median %.2f ms, "
        "ratio (dotty / squares) %.2f\n",
        sq, dt, dt / sq);
}

// The canvas's pixels in every edit mode, render mode, grid style, with and without object numbers
// and a highlight, at three views, each into DIR/TAG_....ppm: two builds compared frame for frame.
void DumpFrames(const char *dir, const char *tag)
{
    SectorCache_MarkStale();
    MapBounds_Recalc();
    std::vector<unsigned char> px;
    int count = 0;
    for (int view = 0; view < 3; view++)
    {
        Edit_ZoomWholeMap();
        if (view == 1) grid.SetNearestScale(1.0);
        if (view == 2)
        {
            grid.SetNearestScale(0.25);
            grid.orig_x += 37;
            grid.orig_y -= 91;
        }
        for (int em : {OBJ_VERTICES, OBJ_LINEDEFS, OBJ_SECTORS, OBJ_THINGS})
            for (int rm = 0; rm <= 6; rm++)
                for (int gs = 0; gs < 3; gs++) // squares, dotty, hidden
                    for (int num = 0; num < 2; num++)
                        for (int hl = 0; hl < 2; hl++)
                        {
                            if ((num && (rm % 3 != 0 || gs != 0)) || (hl && gs == 2)) continue;
                            edit.mode = (obj_kind_e)em;
                            edit.sector_render_mode = rm;
                            edit.thing_render_mode = (rm == 2);
                            grid.shown = gs < 2;
                            grid_style = gs & 1;
                            edit.show_object_numbers = num;
                            edit.highlight.clear();
                            const int of_kind = em == OBJ_VERTICES   ? NumVertices
                                                : em == OBJ_LINEDEFS ? NumLineDefs
                                                : em == OBJ_SECTORS  ? NumSectors
                                                                     : NumThings;
                            if (hl) edit.highlight = obj_ref_c((obj_kind_e)em, of_kind / 3);
                            CanvasFrame();
                            glFinish();
                            const int W = canvas->w(), H = canvas->h();
                            px.resize((size_t)W * H * 3);
                            glPixelStorei(GL_PACK_ALIGNMENT, 1);
                            glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
                            char name[1024];
                            snprintf(name, sizeof(name), "%s/%s_v%d_e%d_r%d_g%d_n%d_h%d.ppm", dir, tag, view,
                                     em, rm, gs, num, hl);
                            FILE *f = fopen(name, "wb");
                            if (!f) continue;
                            fprintf(f, "P6 %d %d 255\n", W, H);
                            for (int y = H - 1; y >= 0; y--)
                                fwrite(&px[(size_t)y * W * 3], 1, (size_t)W * 3, f);
                            fclose(f);
                            count++;
                        }
    }
    edit.show_object_numbers = false;
    edit.highlight.clear();
    grid_style = 0;
    printf("%d frames of %s written\n", count, tag);
}

// A UDMF map of k x k square sectors of 64 units, as text.
std::string GridMapText(int k)
{
    std::string t = "namespace = \"zdoom\";\n";
    char buf[256];
    auto vid = [k](int i, int j) { return j * (k + 1) + i; };
    for (int j = 0; j <= k; j++)
        for (int i = 0; i <= k; i++)
        {
            snprintf(buf, sizeof(buf), "vertex { x = %d.0; y = %d.0; }\n", i * 64, j * 64);
            t += buf;
        }
    for (int s = 0; s < k * k; s++)
    {
        snprintf(buf, sizeof(buf),
                 "sector { heightfloor = %d; heightceiling = 128; texturefloor = \"FLOOR0_1\"; "
                 "textureceiling = \"CEIL1_1\"; lightlevel = %d; }\n",
                 (s % 7) * 8, 96 + (s % 10) * 16);
        t += buf;
    }
    int sides = 0;
    auto side = [&](int sector)
    {
        snprintf(buf, sizeof(buf), "sidedef { sector = %d; texturemiddle = \"-\"; }\n", sector);
        t += buf;
        return sides++;
    };
    auto line = [&](int v1, int v2, int front, int back)
    {
        if (back >= 0)
            snprintf(buf, sizeof(buf),
                     "linedef { v1 = %d; v2 = %d; sidefront = %d; sideback = %d; twosided = true; }\n", v1,
                     v2, front, back);
        else
            snprintf(buf, sizeof(buf), "linedef { v1 = %d; v2 = %d; sidefront = %d; blocking = true; }\n", v1,
                     v2, front);
        t += buf;
    };
    // horizontal lines: the sector above on the right when running right to left
    for (int j = 0; j <= k; j++)
        for (int i = 0; i < k; i++)
        {
            int above = (j < k) ? j * k + i : -1, below = (j > 0) ? (j - 1) * k + i : -1;
            if (above >= 0)
            {
                int f = side(above), b = below >= 0 ? side(below) : -1;
                line(vid(i + 1, j), vid(i, j), f, b);
            }
            else
                line(vid(i, j), vid(i + 1, j), side(below), -1);
        }
    for (int i = 0; i <= k; i++)
        for (int j = 0; j < k; j++)
        {
            int right = (i < k) ? j * k + i : -1, left = (i > 0) ? j * k + i - 1 : -1;
            if (right >= 0)
            {
                int f = side(right), b = left >= 0 ? side(left) : -1;
                line(vid(i, j), vid(i, j + 1), f, b);
            }
            else
                line(vid(i, j + 1), vid(i, j), side(left), -1);
        }
    return t;
}

// The UDMF grid of k x k sectors as MAP01 of a temporary PWAD made from the template path (which
// takes the file's name), opened for reading; null when it cannot be written or read back.
Wad_file *OpenGridPwad(char *path, int k)
{
    int fd = mkstemp(path);
    if (fd < 0) return nullptr;
    close(fd);
    Wad_file *out = Wad_file::Open(path, 'w');
    if (!out) return nullptr;
    std::string text = GridMapText(k);
    out->BeginWrite();
    out->AddLump("MAP01")->Finish();
    Lump_c *lump = out->AddLump("TEXTMAP");
    lump->Write(text.data(), (int)text.size());
    lump->Finish();
    out->AddLump("ENDMAP")->Finish();
    out->EndWrite();
    delete out;
    opt_udmftest = true;
    Wad_file *gen = Wad_file::Open(path, 'r');
    if (gen && gen->LevelFind("MAP01") < 0)
    {
        delete gen;
        gen = nullptr;
    }
    return gen;
}

} // namespace

int main(int argc, char **argv)
{
    const char *in = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    const char *map = argc > 2 ? argv[2] : "MAP12";
    opt_quiet = true;
    App_RegisterLayers();
    View_SetServices(View_ProductServices());

    Wad_file *wad = Wad_file::Open(in, 'r');
    int16_t level = wad ? wad->LevelFind(map) : -1;
    if (level < 0)
    {
        fprintf(stderr, "cannot read %s of %s\n", map, in);
        return 1;
    }
    // the resources come from the IWAD, as in the editor: palette and flats
    MasterDir_Add(wad);
    PAL_ReadPlaypalLump();
    PAL_RebuildGammaTables();
    W_LoadFlats();

    Fl_Window *win = new Fl_Window(1200, 900, "canvas_frame");
    canvas = new UI_Canvas(0, 0, 1200, 900);
    win->end();
    win->show();
    for (int i = 0; i < 20; i++)
        Fl::wait(0.01);

    LoadLevel(wad, level);
    if (getenv("DUMP"))
    {
        // this map, MAP01 of the same file, and a generated grid of 40 x 40 sectors
        DumpFrames(getenv("DUMP"), map);
        int map01 = wad->LevelFind("MAP01");
        if (map01 >= 0)
        {
            LoadLevel(wad, map01);
            DumpFrames(getenv("DUMP"), "MAP01");
        }
        char tmpl[] = "/tmp/canvas_frame_XXXXXX";
        Wad_file *gen = OpenGridPwad(tmpl, 40);
        if (gen)
        {
            LoadLevel(gen, gen->LevelFind("MAP01"));
            DumpFrames(getenv("DUMP"), "GRID40");
        }
        delete gen;
        unlink(tmpl);
        return 0;
    }
    double line_ms, bare_ms, line_min, bare_min;
    Measure(map, &line_ms, &bare_ms, &line_min, &bare_min);

    if (!getenv("LINES_ONLY")) GridStyles(win);

    // the generated UDMF map goes through a PWAD and the map loader
    char tmpl[] = "/tmp/canvas_frame_XXXXXX";
    Wad_file *gen = getenv("LINES_ONLY") ? nullptr : OpenGridPwad(tmpl, 224);
    if (gen)
    {
        LoadLevel(gen, gen->LevelFind("MAP01"));
        double l2, b2, l2min, b2min;
        Measure("generated UDMF grid", &l2, &b2, &l2min, &b2min);
        printf("  generated map ratio (linedef frame / bare batch): %.2f (fastest runs %.2f)\n", l2 / b2,
               l2min / b2min);
    }
    delete gen;
    unlink(tmpl);

    printf("ratio (%s linedef frame / bare batch): %.2f (fastest runs %.2f)\n", map, line_ms / bare_ms,
           line_min / bare_min);
    return 0;
}
