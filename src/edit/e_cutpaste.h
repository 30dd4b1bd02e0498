// The object clipboard and the copy board. So far only its change listener, which keeps the sector
// numbers held by copied sidedefs right while the level changes.
#ifndef VARNEL_E_CUTPASTE_H
#define VARNEL_E_CUTPASTE_H

#include "document/m_types.h"

// The clipboard's change listener.
void Clipboard_NotifyBegin();
void Clipboard_NotifyInsert(obj_kind_e kind, int objnum);
void Clipboard_NotifyDelete(obj_kind_e kind, int objnum);
void Clipboard_NotifyChange(obj_kind_e kind, int objnum, int field);
void Clipboard_NotifyEnd();

// The level was cleared without notices: every real sector reference of the copied sidedefs is dropped.
void Clipboard_DropSectorRefs();

#endif
