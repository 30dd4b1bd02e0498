// The tag group of the map checks (special lines missing a tag, tags without a partner, the special
// tags 666 and 667 on the wrong map), the range of tags in use, giving the selection one tag, and the
// command ApplyTag.
#ifndef VARNEL_E_CHECKS_TAGS_H
#define VARNEL_E_CHECKS_TAGS_H

class sel_set_c;

// The lowest and highest tag above 0 over linedefs and sectors; both 0 when none is used.
void Tags_UsedRange(int *lowest, int *highest);
// One undo group giving every selected linedef (linedef mode) or sector (sector mode) the tag.
void Tags_ApplyToSelection(int tag);

void Tags_FindMissingTag(sel_set_c &lines);
void Tags_FindUnmatchedLines(sel_set_c &lines);
void Tags_FindUnmatchedSectors(sel_set_c &sectors);
void Tags_FindBadSpecialTags(sel_set_c &sectors);

// The command ApplyTag: keywords "fresh" (the default) and "last".
void CMD_ApplyTag();

#endif
