// Shared by the geometry tests: their fixture, small rooms built straight into the level, the level's
// consistency problems as text, and a count of zero-length linedefs.
#ifndef VARNEL_TEST_GEOMETRY_UTIL_H
#define VARNEL_TEST_GEOMETRY_UTIL_H

#include "document/m_types.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A square room of a new sector, walls clockwise (right sides inside); vertices shared with any existing
// vertex at the same place, and a wall that already exists the other way round gets a left side instead.
// Returns the sector.
int Geo_AddRoom(int x0, int y0, int size);
// Every broken reference, a linedef with a left but no right side, an unused sidedef; empty when sound.
std::vector<std::string> Geo_Problems();
// Linedefs whose two ends lie at the same stored place (or are the same vertex).
int Geo_ZeroLengthLines();
// Puts the edit state into a mode with an empty selection and no action.
void Geo_SetMode(obj_kind_e mode);
// Runs a command by name with the pointer at (x, y) in map units, refreshing the highlight first.
void Geo_RunAt(const char *command, double x, double y, const char *param = "");

// A geometry test: scripted input, saved options and a level of its own, the grid reset and the Doom
// format before each test; things mode with nothing selected after it.
class GeometryTest : public testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
};

#endif
