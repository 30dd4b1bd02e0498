// The object clipboard (copies of things, vertices, linedefs or sectors with everything they need, held
// in memory), its commands, the listener that keeps its sector references right while the level
// changes, and the copy board of one wall texture, one flat and one thing type.
#ifndef VARNEL_E_CUTPASTE_H
#define VARNEL_E_CUTPASTE_H

#include "document/m_types.h"

#include <vector>

class sel_set_c;
struct Thing;
struct Vertex;
struct Sector;
struct SideDef;
struct LineDef;

// A sidedef copy's sector that was deleted since the copy.
const int CLIP_SECTOR_GONE = -999999;

struct clipboard_c
{
    int mode = OBJ_THINGS;
    bool uses_real_sectors = false; // sidedef copies may refer to real sectors
    std::vector<Thing *> things;
    std::vector<Vertex *> verts;
    std::vector<Sector *> sectors;
    // a sector >= 0 is real, ~i is copy i of sectors, CLIP_SECTOR_GONE a deleted one
    std::vector<SideDef *> sides;
    // start and end index verts, right and left index sides (or -1)
    std::vector<LineDef *> lines;
    // the sidedef copies whose sector was real when copied: the only ones the listener must visit
    std::vector<SideDef *> real_sides;

    ~clipboard_c();
};

// The clipboard, null until the first copy.
extern clipboard_c *clip_board;
// True while a paste creates objects.
extern bool clip_doing_paste;

// Copies the selection (or the highlight) into a new clipboard; false when there is nothing.
bool Clipboard_CopyObjects();
// Fills the clipboard from linedefs or sectors with their vertices, sidedefs (and sectors and things).
void CopyGroupOfObjects(const sel_set_c &list);
// New objects from the clipboard around the pointer, then selected; false without a clipboard (a paste
// that would put positions off the map beeps, pastes nothing and counts as done).
bool PasteGroupOfObjects();
// Forgets the clipboard and the copy board.
void Clipboard_Reset();

void CMD_Clipboard_Copy();
void CMD_Clipboard_Cut();
void CMD_Clipboard_Paste();
void CMD_CopyAndPaste();

// The clipboard's change listener.
void Clipboard_NotifyBegin();
void Clipboard_NotifyInsert(obj_kind_e kind, int objnum);
void Clipboard_NotifyDelete(obj_kind_e kind, int objnum);
void Clipboard_NotifyChange(obj_kind_e kind, int objnum, int field);
void Clipboard_NotifyEnd();

// The level was cleared without notices: every real sector reference of the copied sidedefs is dropped.
void Clipboard_DropSectorRefs();

// The copy board: pool offsets of its texture and flat (the defaults when empty) and its thing type.
int CopyBoard_GetTex();
int CopyBoard_GetFlat();
int CopyBoard_GetThing();
void CopyBoard_SetTex(const char *name);
void CopyBoard_SetFlat(const char *name);
void CopyBoard_SetThing(int type);

#endif
