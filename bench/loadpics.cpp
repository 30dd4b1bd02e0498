// loadpics IWAD [PWAD...]: opens the WADs as the editor does, loads the palette, every flat and every
// texture into the caches, decodes every lump of the sprite namespaces and fills the sprite cache for
// every thing type of the game named after the IWAD (when its definition file is found beside the
// program), then prints the counts, the time, the peak memory and the number of complaints logged.
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_loadpic.h"
#include "game/w_texture.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

static double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The folder above the one holding the program: the build folder, where the definitions are copied.
static std::string InstallDirOf(const char *argv0)
{
    std::string p = argv0;
    for (int up = 0; up < 2; up++)
    {
        size_t slash = p.find_last_of('/');
        p = (slash == std::string::npos) ? "." : p.substr(0, slash);
    }
    return p.empty() ? "." : p;
}

// The IWAD's file name without folder and extension, lower-cased.
static std::string GameOf(const char *path)
{
    std::string name = path;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    for (char &c : name)
        c = (char)tolower((unsigned char)c);
    return name;
}

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: loadpics IWAD [PWAD...]\n");
        return 1;
    }
    opt_quiet = true;
    install_dir = InstallDirOf(argv[0]);

    std::string game = GameOf(argv[1]);
    bool have_defs = M_DefFileExists("games", game.c_str());
    if (have_defs)
    {
        Level_format = MAPF_Doom;
        Game_name = game;
        Port_name = "vanilla";
        M_SetDefVariables();
        M_ReadDefinition("games", game.c_str());
    }

    int log_start = LogKeptCount();
    double start = NowMs();

    for (int i = 1; i < argc; i++)
    {
        Wad_file *w = Wad_file::Open(argv[i], 'r');
        if (!w)
        {
            fprintf(stderr, "loadpics: cannot open %s\n", argv[i]);
            return 1;
        }
        MasterDir_Add(w);
    }
    double opened = NowMs();

    PAL_ReadPlaypalLump();
    W_LoadFlats();
    double flats_done = NowMs();
    W_ReloadTextures();
    double textures_done = NowMs();

    // Every sprite lump, kept until the end so that the peak memory counts them.
    std::vector<Image16_c *> sprite_lumps;
    int sprite_failed = 0;
    for (Wad_file *w : master_dir)
        for (int16_t k : w->Sprites())
        {
            Lump_c *lump = w->GetLump(k);
            Image16_c *img = new Image16_c();
            if (W_DrawLumpPicture(*img, lump, lump->Name(), 0, 0, nullptr, nullptr))
                sprite_lumps.push_back(img);
            else
            {
                delete img;
                sprite_failed++;
            }
        }
    int thing_pictures = 0;
    for (const auto &t : thing_type_table)
        if (W_GetSprite(t.first)) thing_pictures++;
    double end = NowMs();

    int complaints = 0;
    for (int i = log_start; i < LogKeptCount(); i++)
        if (strncmp(LogKeptLine(i), "Loading ", 8) != 0 && strncmp(LogKeptLine(i), "Opening ", 8) != 0)
            complaints++;

    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);

    printf("textures        %zu (%zu multi-patch)\n", texture_cache.size(),
           (size_t)std::count_if(multipatch_cache.begin(), multipatch_cache.end(),
                                 [](const std::pair<const std::string, int> &m) { return m.second != 0; }));
    printf("flats           %zu\n", flat_cache.size());
    printf("sprite lumps    %zu decoded, %d failed\n", sprite_lumps.size(), sprite_failed);
    if (have_defs)
        printf("thing sprites   %d of %zu thing types of '%s'\n", thing_pictures, thing_type_table.size(),
               game.c_str());
    else
        printf("thing sprites   none: no definition file for '%s'\n", game.c_str());
    printf("complaints      %d log lines\n", complaints);
    printf("time            %.1f ms (open %.1f, palette and flats %.1f, textures %.1f, sprites %.1f)\n",
           end - start, opened - start, flats_done - opened, textures_done - flats_done, end - textures_done);
    printf("peak memory     %.1f MB\n", ru.ru_maxrss / 1024.0);

    for (Image16_c *img : sprite_lumps)
        delete img;
    MasterDir_CloseAll();
    return 0;
}
