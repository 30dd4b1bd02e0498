// Linedef operations. So far only the split-point query, which finds no split line until the
// split-line search is written.
#include "edit/e_linedef.h"

#include "edit/e_main.h"

void ComputeSplitPoint(obj_ref_c &line, double &split_x, double &split_y, double, double, int)
{
    line.clear();
    split_x = 0;
    split_y = 0;
}
