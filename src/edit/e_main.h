// The edit state and its listeners: the selection keeper, the map-bounds keeper and the object-panel
// hooks, which follow every change of the level, and the request to repaint the map.
#ifndef VARNEL_E_MAIN_H
#define VARNEL_E_MAIN_H

#include "document/m_types.h"

// The selection keeper: empties selections whose numbers may have moved.
void EditSel_NotifyBegin();
void EditSel_NotifyInsert(obj_kind_e kind, int objnum);
void EditSel_NotifyDelete(obj_kind_e kind, int objnum);
void EditSel_NotifyChange(obj_kind_e kind, int objnum, int field);
void EditSel_NotifyEnd();

// The map-bounds keeper: keeps the bounding box of the vertices and the sector render cache current.
void MapBounds_NotifyBegin();
void MapBounds_NotifyInsert(obj_kind_e kind, int objnum);
void MapBounds_NotifyDelete(obj_kind_e kind, int objnum);
void MapBounds_NotifyChange(obj_kind_e kind, int objnum, int field);
void MapBounds_NotifyEnd();

// The object-panel hooks: refresh totals, the shown object and the recent lists once per change.
void ObjPanel_NotifyBegin();
void ObjPanel_NotifyInsert(obj_kind_e kind, int objnum);
void ObjPanel_NotifyDelete(obj_kind_e kind, int objnum);
void ObjPanel_NotifyChange(obj_kind_e kind, int objnum, int field);
void ObjPanel_NotifyEnd();

// Asks for a repaint of the map.
void Edit_Redraw();

#endif
