// The build of one level: load the model, build the tree, choose the output formats by the options and
// the limits, write every node lump into edit_wad in one write batch, free the model, report the result.
#include "bsp/bsp_local.h"

#include "bsp/bsp_journal.h"

#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <cstdio>
#include <cstring>
#include <string>

Lump_c *LevelLumpByName(const char *name)
{
    int idx = edit_wad->LevelLookupLump(build_level, name);
    if (idx < 0) return nullptr;
    return edit_wad->GetLump((int16_t)idx);
}

// the format of the level being built (or replayed): the editor's loaded level need not be it
static map_format_e build_format = MAPF_Doom;

void BSP_SetBuildFormat(int map_format)
{
    build_format = (map_format_e)map_format;
}

Lump_c *PlaceLevelLump(const char *name, int reserve)
{
    if (Journal_Recording()) return Journal_PlaceLump(name, reserve);

    int idx = edit_wad->LevelLookupLump(build_level, name);
    if (idx >= 0)
    {
        Lump_c *lump = edit_wad->GetLump((int16_t)idx);
        edit_wad->RecreateLump(lump, reserve);
        return lump;
    }

    int last = edit_wad->LevelLastLump(build_level);
    if (build_format == MAPF_UDMF)
        edit_wad->InsertPoint((int16_t)last);
    else
        edit_wad->InsertPoint((int16_t)(last + 1));
    return edit_wad->AddLump(name, reserve);
}

void AddMissingLump(const char *name, const char *after)
{
    if (Journal_Recording())
    {
        std::string both = std::string(name) + '\0' + after;
        Journal_Put(JOP_MISSING, both.data(), both.size());
        return;
    }
    if (edit_wad->LevelLookupLump(build_level, name) >= 0) return;

    int exist = edit_wad->LevelLookupLump(build_level, after);
    if (exist < 0)
    {
        Nodes_Warning("Missing %s lump -- level structure is broken\n", after);
        exist = edit_wad->LevelLastLump(build_level);
    }
    edit_wad->InsertPoint((int16_t)(exist + 1));
    Lump_c *lump = edit_wad->AddLump(name, -1);
    lump->Finish();
}

void CheckFormatLimits(bool *version5, bool *extended)
{
    if (NumSectors > 65534)
    {
        Nodes_Failure("Map has too many sectors.\n");
        overflow_count++;
    }
    if (NumSideDefs > 65534)
    {
        Nodes_Failure("Map has too many sidedefs.\n");
        overflow_count++;
    }
    if (NumLineDefs > 65534)
    {
        Nodes_Failure("Map has too many linedefs.\n");
        overflow_count++;
    }

    int segs = (int)bsp_segs.size(); // minisegs included, as the GL lumps hold them
    int nodes = (int)bsp_nodes.size();

    if (build_opts->gl_nodes && !*version5)
    {
        if (num_level_verts > 32767 || num_split_verts > 32767 || segs > 65534 || nodes > 32767)
        {
            Nodes_Warning("Forcing V5 of GL-Nodes due to overflows.\n");
            *version5 = true;
        }
    }
    if (!*extended)
    {
        // the plain lumps hold no minisegs and none of the segs that round to a point
        int plain_segs = segs > 32767 ? CountPlainSegs() : segs;
        if (num_level_verts > 32767 || num_split_verts > 32767 || plain_segs > 32767 || nodes > 32767)
        {
            Nodes_Warning("Forcing XNOD format nodes due to overflows.\n");
            *extended = true;
        }
    }
}

bsp_result_e BSP_EndWriteAndResult(int overflows, bool no_lines)
{
    if (!edit_wad->EndWrite()) return BUILD_WriteFailed;
    overflow_count = overflows;
    no_usable_lines = no_lines;
    if (overflow_count == 0 && !no_usable_lines) return BUILD_OK;
    build_opts->total_failed_maps += 1;
    if (no_usable_lines) Nodes_Printf("FAILED: no usable linedefs\n");
    if (overflow_count > 0) Nodes_Printf("FAILED with %d overflowed lumps\n", overflow_count);
    return BUILD_LumpOverflow;
}

void (*bsp_phase_test_hook)(const char *phase) = nullptr;

static void Phase(const char *phase)
{
    if (bsp_phase_test_hook) bsp_phase_test_hook(phase);
}

// ---- the steps that change edit_wad: done on it, or recorded in a worker's journal ----

static void BeginWriteStep()
{
    if (Journal_Recording())
        Journal_Put(JOP_BEGIN);
    else
        edit_wad->BeginWrite();
}

static void RemoveOldNodesStep(bool gl)
{
    if (Journal_Recording())
        Journal_Put(gl ? JOP_REMOVE_GL : JOP_REMOVE_Z);
    else if (gl)
        edit_wad->RemoveGLNodes(build_level);
    else
        edit_wad->RemoveZNodes(build_level);
}

// Returns the marker (null in a worker, whose marker is the replay's).
static Lump_c *AddGLMarkerStep()
{
    if (!Journal_Recording()) return AddGLMarker();
    Journal_Put(JOP_MARKER_ADD);
    return nullptr;
}

static void FillGLMarkerStep(Lump_c *marker)
{
    if (Journal_Recording())
        Journal_Put(JOP_MARKER_FILL);
    else
        FillGLMarker(marker);
}

static bsp_result_e EndWriteStep()
{
    if (!Journal_Recording()) return BSP_EndWriteAndResult(overflow_count, no_usable_lines);
    int32_t counts[2] = {overflow_count, no_usable_lines ? 1 : 0};
    Journal_Put(JOP_END, counts, sizeof(counts));
    return overflow_count > 0 || no_usable_lines ? BUILD_LumpOverflow : BUILD_OK;
}

static bsp_result_e BSP_SaveLevel(bsp_node_c *root, bool have_tree)
{
    BeginWriteStep();
    RemoveOldNodesStep(true);

    AddMissingLump("SEGS", "VERTEXES");
    AddMissingLump("SSECTORS", "SEGS");
    AddMissingLump("NODES", "SSECTORS");
    AddMissingLump("REJECT", "SECTORS");
    AddMissingLump("BLOCKMAP", "REJECT");

    bool version5 = build_opts->force_v5;
    bool extended = build_opts->force_xnod;
    CheckFormatLimits(&version5, &extended);

    Lump_c *marker = nullptr;
    bool have_marker = false;
    if (build_opts->gl_nodes && have_tree)
    {
        OrderSegsByIndex();
        marker = AddGLMarkerStep();
        have_marker = true;
        PutGLVertices(version5);
        if (version5)
            PutGLSegsV5();
        else
            PutGLSegs();
        if (version5)
            PutGLSubsectorsV5();
        else
            PutSubsectors("GL_SSECT", true);
        PutNodes("GL_NODES", version5, root);
        Lump_c *pvs = PlaceLevelLump("GL_PVS", 0);
        pvs->Finish();
    }

    if (extended && have_tree)
    {
        DropAllMinisegs();
        OrderSegsByIndex();
        SaveExtendedNodes(root);
    }
    else
    {
        DropMinisegsAndRoundOff();
        OrderSegsByIndex();
        PutVertices("VERTEXES");
        PutSegs();
        PutSubsectors("SSECTORS", false);
        PutNodes("NODES", false, root);
    }

    WriteBlockmap();
    Phase("blockmap");
    WriteReject();

    if (have_marker) FillGLMarkerStep(marker);

    return EndWriteStep();
}

static bsp_result_e BSP_SaveUDMF(bsp_node_c *root)
{
    BeginWriteStep();
    RemoveOldNodesStep(false);
    OrderSegsByIndex();
    SaveXGL3Nodes(root);
    return EndWriteStep();
}

static void ClearBuilderMarks()
{
    for (LineDef *L : LineDefs)
        L->flags &= ~(BSP_LF_OVERLAP | BSP_LF_PROTECT);
}

// References the loader mended in the level now built, which came from the file for this build: the
// nodes fit the mended level while the file keeps its broken lumps, as only node lumps are written.
static int mended_refs = 0;

static bsp_result_e BuildAndWrite(int mended)
{
    BSP_LoadLevel();
    if (mended > 0)
    {
        // the reason is always shown: these nodes do not match the file until the map is saved
        char text[256];
        snprintf(text, sizeof(text),
                 "%s was mended when loaded (%d bad references); the file keeps its broken lumps, so open "
                 "the map and save it\n",
                 build_name, mended);
        Nodes_Warning("%s", text);
        if (!build_opts->warnings) Nodes_Printf("Warning: %s", text);
    }
    ComputeBlockmapBounds();
    Phase("loaded");

    bsp_node_c *root = nullptr;
    bsp_subsec_c *root_sub = nullptr;
    bsp_bbox_c root_box;
    int r = 0;
    bool have_tree = false;

    if (num_sided_lines > 0)
    {
        bsp_seg_c *list = CreateSegs();
        if (list)
        {
            r = BuildNodes(list, &root_box, &root, &root_sub);
            FreeSearchScratch(); // the writing passes are the high mark of a big level's memory
            FreeLineEnds();
            have_tree = true;
        }
        else
        {
            // every sided linedef has zero length or duplicates another: there is nothing to build
            // a tree from, so the level gets empty node lumps and counts as failed
            Nodes_Failure("Map has no usable linedefs (all are zero length or overlap others).\n");
            no_usable_lines = true;
        }
    }
    Phase("built");

    ListTreeRecords();

    if (r != 0) return BUILD_Cancelled;

    // only the GL lumps (and the UDMF ones, which are of their kind) hold minisegs
    OrderAllSubsecs(Level_format != MAPF_UDMF && !(build_opts->gl_nodes && have_tree));
    if (Level_format == MAPF_UDMF) return BSP_SaveUDMF(root);
    return BSP_SaveLevel(root, have_tree);
}

static bsp_result_e BuildLevel(bsp_options_c *info, int16_t level)
{
    int mended = mended_refs;
    mended_refs = 0;
    build_opts = info;
    if (info->cancelled) return BUILD_Cancelled;

    build_level = level;
    build_header = edit_wad->LevelHeader(level);
    build_format = Level_format;

    // A broken internal state of the builder, a failed read or no memory left is this level's failed
    // build: nothing of it is written, and the program goes on.
    bsp_result_e result;
    try
    {
        Fatal_Recover_c recover;
        result = BuildAndWrite(mended);
    }
    catch (const fatal_failure_t &failure)
    {
        if (Journal_Recording())
            Journal_Put(JOP_ABANDON, failure.message, strlen(failure.message));
        else
            edit_wad->AbandonWrite(failure.message);
        Nodes_Printf("FAILED: %s", failure.message);
        info->total_failed_maps += 1;
        result = BUILD_Error;
    }

    FreeLevel();
    FreeCutCache();
    FreeQuadCache();
    ClearBuilderMarks();
    return result;
}

bsp_result_e BSP_BuildLevel(bsp_options_c *info, int16_t level)
{
    return BuildLevel(info, level);
}

bsp_result_e BSP_LoadAndBuildMap(bsp_options_c *info, const char *map_name)
{
    if (info->cancelled) return BUILD_Cancelled;

    int16_t level = edit_wad->LevelFind(map_name);
    if (level < 0)
    {
        Nodes_Printf("No map called %s in the PWAD\n", map_name);
        info->total_failed_maps += 1;
        return BUILD_LumpOverflow;
    }
    return BSP_LoadAndBuildLevel(info, level);
}

bsp_result_e BSP_LoadAndBuildLevel(bsp_options_c *info, int16_t level)
{
    LoadLevel(edit_wad, level);
    mended_refs = bad_vertex_refs + bad_sidedef_refs + bad_sector_refs;
    return BuildLevel(info, level);
}
