// The object clipboard. Nothing can be copied yet, so its listener has no references to keep.
#include "edit/e_cutpaste.h"

void Clipboard_NotifyBegin() {}
void Clipboard_NotifyInsert(obj_kind_e, int) {}
void Clipboard_NotifyDelete(obj_kind_e, int) {}
void Clipboard_NotifyChange(obj_kind_e, int, int) {}
void Clipboard_NotifyEnd() {}

void Clipboard_DropSectorRefs() {}
