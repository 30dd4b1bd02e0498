// Deleting objects with everything they leave without purpose (vertices, sidedefs, lines, unclosed
// sectors and the things in them), and inserting things, sectors, vertices and drawn linedefs (which cut
// the lines they cross and give the areas they close a sector).
#ifndef VARNEL_E_OBJECTS_H
#define VARNEL_E_OBJECTS_H

class sel_set_c;

// ---- deleting (needs an open group unless a command) ---------------------------------------------

// BA_Delete every member, highest number first.
void Objs_DeleteSelection(const sel_set_c &list);
// Adds the vertices used only by linedefs of lines.
void UnusedVertices(const sel_set_c &lines, sel_set_c &verts);
// Adds the sidedefs only linedefs of lines use, and every sidedef facing a sector of sectors (may be null).
void UnusedSideDefs(const sel_set_c &lines, const sel_set_c *sectors, sel_set_c &sides);
// Adds every linedef all of whose existing sides face a sector of sectors.
void UnusedLineDefs(const sel_set_c &sectors, sel_set_c &lines);
// Adds the sectors that lose their closure when these vertices and lines go.
void DuddedSectors(const sel_set_c &verts, const sel_set_c &lines, sel_set_c &sectors);
// Deletes the listed objects and what they leave without purpose.
void DeleteObjects_AndUnused(const sel_set_c &list, bool keep_things, bool keep_verts, bool keep_lines);
// The command "Delete" (flag "/keep").
void CMD_Delete();

// ---- inserting -------------------------------------------------------------------------------------

// Linedefs from start to end through every point where the segment meets the map (open group).
void Insert_LineDef_autosplit(int start, int end, bool no_fill);
// One linedef from start to end, giving the areas it closes sectors (open group).
void Insert_LineDef(int start, int end, bool no_fill);
// A new sector copying the first of the three numbers that is >= 0, else the defaults.
int NewSectorFrom(int first, int second, int third);
// The command "Insert" (flags "/continue", "/nofill").
void CMD_Insert();

#endif
