// Builds small levels directly in the object arrays, as the map loader does (no undo records, no notices).
#ifndef VARNEL_TEST_LEVEL_BUILDER_H
#define VARNEL_TEST_LEVEL_BUILDER_H

#include "document/e_basis.h"

#include <vector>

// Empties the level and both histories and clears the modified flag.
void TestLevel_Clear();

// Each returns the new object's number. Coordinates are in whole map units.
int TestLevel_AddVertex(int x, int y);
int TestLevel_AddSector(int floor_h = 0, int ceil_h = 128, int light = 160);
int TestLevel_AddSideDef(int sector);
int TestLevel_AddLineDef(int start, int end, int right, int left = -1);
int TestLevel_AddThing(int x, int y, int type);
// A rectangular room of sector from (x1, y1) to (x2, y2): four one-sided linedefs facing in, running
// along the x1 side, the y2 side, the x2 side and the y1 side in that order; returns the first.
int TestLevel_AddRoom(int x1, int y1, int x2, int y2, int sector);

// Every field of every object, kind by kind (index = obj_kind_e), for exact comparisons.
typedef std::vector<std::vector<std::vector<int>>> level_snapshot_t;
level_snapshot_t TestLevel_Snapshot();

// Clears the level when a test ends.
class TestLevelGuard
{
  public:
    TestLevelGuard() { TestLevel_Clear(); }
    ~TestLevelGuard() { TestLevel_Clear(); }
};

#endif
