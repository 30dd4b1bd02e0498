// The edit state and its listeners. No edit state or window exists yet, so the listeners keep nothing.
#include "edit/e_main.h"

void EditSel_NotifyBegin() {}
void EditSel_NotifyInsert(obj_kind_e, int) {}
void EditSel_NotifyDelete(obj_kind_e, int) {}
void EditSel_NotifyChange(obj_kind_e, int, int) {}
void EditSel_NotifyEnd() {}

void MapBounds_NotifyBegin() {}
void MapBounds_NotifyInsert(obj_kind_e, int) {}
void MapBounds_NotifyDelete(obj_kind_e, int) {}
void MapBounds_NotifyChange(obj_kind_e, int, int) {}
void MapBounds_NotifyEnd() {}

void ObjPanel_NotifyBegin() {}
void ObjPanel_NotifyInsert(obj_kind_e, int) {}
void ObjPanel_NotifyDelete(obj_kind_e, int) {}
void ObjPanel_NotifyChange(obj_kind_e, int, int) {}
void ObjPanel_NotifyEnd() {}

void Edit_Redraw() {}
