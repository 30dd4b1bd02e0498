// The definition directives and the type tables, lookups, category lists and reset they give.
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "support/def_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Reads text as a game file for a full load; returns the log lines it wrote.
static std::string Load(TempInstall &inst, const std::string &text)
{
    // The file is written anew as "t" at each call, but the tables are not reset: a second Load on
    // the same install adds to what the first one left.
    std::string path = inst.Def("games", "t", text);
    // Only lines logged from here on are returned, so messages of earlier tests cannot satisfy a
    // search.
    int before = LogKeptCount();
    // Quiet only while reading, then back to the caller's setting. The lines are kept in the log
    // all the same, which the tests that search the result depend on.
    bool quiet = opt_quiet;
    opt_quiet = true;
    M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", nullptr, 0);
    opt_quiet = quiet;
    std::string log;
    for (int i = before; i < LogKeptCount(); i++)
        log += LogKeptLine(i);
    return log;
}

TEST(DefThings, FieldsFlagsScaleAndArguments)
{
    TempInstall inst;
    Load(inst, "thinggroup m ff0000 Monsters\n"
               "thing 100 m n 20 TROO Imp\n"
               "thing 101 m ilcnvtx 30 SARG \"Demon thing\" 0.5\n"
               "thing 102 m ILCNVT 40 BOSS Boss\n"
               "thing 103 m - 70000 SPID Spider 1.0 \"First arg\" - -x fourth fifth sixth\n"
               "thing 104 m n 20 POSS Zombie 1.0 0.5\n"
               "thing 105 m n 20 POSS Big 2.25x\n"
               "thing 106 m n 20 POSS Odd nan\n");

    // Parameters come in the order number, group, flags, radius, sprite, description, then
    // optionally the scale and the argument names.
    const thing_type_c *t = M_ThingTypeInfo(100);
    EXPECT_EQ(t->group, 'm');
    EXPECT_EQ(t->radius, 20);
    EXPECT_EQ(t->flags, TF_NONBLOCKING);
    EXPECT_FLOAT_EQ(t->scale, 1.0f);
    // The colour is the group's, not the thing's: ff0000 moved up by 8 bits, with a zero byte at
    // the low end.
    EXPECT_EQ(t->color, 0xFF000000u);
    EXPECT_STREQ(t->sprite, "TROO");
    EXPECT_STREQ(t->desc, "Imp");

    // the scale is the seventh parameter
    t = M_ThingTypeInfo(101);
    EXPECT_EQ(t->flags, TF_INVISIBLE | TF_ON_CEILING | TF_FULLBRIGHT | TF_NONBLOCKING | TF_VOID_OK |
                            TF_PLAYER_OVERLAP_OK);
    EXPECT_FLOAT_EQ(t->scale, 0.5f);
    EXPECT_STREQ(t->desc, "Demon thing");

    EXPECT_EQ(M_ThingTypeInfo(102)->flags, 0); // flag letters are case-sensitive

    t = M_ThingTypeInfo(103);
    // 70000 is past the 16-bit range and wraps to 70000 - 65536 = 4464; the line is still
    // accepted.
    EXPECT_EQ(t->radius, (int16_t)70000); // kept in 16 bits
    EXPECT_STREQ(t->args[0], "First arg");
    // A name that is "-" or starts with it leaves its slot null but still uses it up, so "fourth"
    // lands at index 3 and does not move forward.
    EXPECT_EQ(t->args[1], nullptr);
    EXPECT_EQ(t->args[2], nullptr);
    EXPECT_STREQ(t->args[3], "fourth");
    EXPECT_STREQ(t->args[4], "fifth");

    // 0.5 as the eighth parameter is the first argument name, not the scale
    t = M_ThingTypeInfo(104);
    // To name arguments a line must therefore give a scale first, as thing 103 does with 1.0.
    EXPECT_FLOAT_EQ(t->scale, 1.0f);
    EXPECT_STREQ(t->args[0], "0.5");

    EXPECT_FLOAT_EQ(M_ThingTypeInfo(105)->scale, 2.25f); // read up to the first other character
    EXPECT_FLOAT_EQ(M_ThingTypeInfo(106)->scale, 0.0f);  // no number
}

TEST(DefThings, GroupMustComeFirstAndColourIsTakenThen)
{
    TempInstall inst;
    std::string log = Load(inst, "thing 1 p - 16 PLAY Player\n"
                                 "thinggroup p \"#0f0\" Players\n" // a bare # would start a comment
                                 "thing 2 p - 16 PLAY Player2\n"
                                 "thinggroup p 0000ff Players\n");
    // The group is defined one line later, but each line is judged when it is read, so the thing
    // is dropped with a log line instead of a fatal error.
    EXPECT_NE(log.find("t.ugh(1): unknown thing group 'p'\n"), std::string::npos);
    // The table is asked directly, because M_ThingTypeInfo would return a default record for the
    // missing number.
    EXPECT_EQ(thing_type_table.count(1), 0u);
    // The short form 0f0 widens to 00ff00. The thing copied that green when it was read, so
    // redefining the group as 0000ff afterwards does not reach it.
    EXPECT_EQ(M_ThingTypeInfo(2)->color, 0x00FF0000u);
}

// A lookup gives a usable record for any number tried here, so the fields can be read without a
// null check. Its group is 0, which is no group letter.
TEST(DefLookups, NumbersWithoutDefinitionGiveDefaultRecords)
{
    TempInstall inst;
    const thing_type_c *t = M_ThingTypeInfo(12345);
    EXPECT_EQ(t->group, 0);
    EXPECT_EQ(t->flags, 0);
    EXPECT_EQ(t->radius, 16);
    EXPECT_FLOAT_EQ(t->scale, 1.0f);
    EXPECT_STREQ(t->desc, "UNKNOWN TYPE");
    EXPECT_STREQ(t->sprite, "NULL");
    EXPECT_EQ(t->color, 0x00FFFF00u);
    for (const char *a : t->args)
        EXPECT_EQ(a, nullptr);

    // A negative number is looked up like any other and ends at the same default.
    const line_type_c *l = M_LineTypeInfo(-7);
    EXPECT_EQ(l->group, 0);
    EXPECT_STREQ(l->desc, "UNKNOWN TYPE");
    for (const char *a : l->args)
        EXPECT_EQ(a, nullptr);

    EXPECT_STREQ(M_SectorTypeInfo(999)->desc, "UNKNOWN TYPE");
}

TEST(DefLines, GroupsSectorsAndReplacement)
{
    TempInstall inst;
    std::string log = Load(inst, "line 1 d \"Early door\"\n"
                                 "linegroup d Doors\n"
                                 "spec_group s Specials\n"
                                 "line 1 d \"DR Door\"\n"
                                 "special 80 s ACS_Execute Script Map - -skip Arg4 Arg5 Arg6\n"
                                 "sector 9 Secret\n"
                                 "sector 9 \"Secret area\"\n"
                                 "sector 010 Octal?\n");
    EXPECT_NE(log.find("t.ugh(1): unknown line group 'd'\n"), std::string::npos);
    EXPECT_STREQ(M_LineTypeInfo(1)->desc, "DR Door");
    EXPECT_EQ(M_LineTypeInfo(1)->group, 'd');

    // Defined with "special" under a "spec_group" letter, yet found as a line type. A line has no
    // scale, so its argument names follow the description directly.
    const line_type_c *l = M_LineTypeInfo(80);
    EXPECT_STREQ(l->args[0], "Script");
    EXPECT_STREQ(l->args[1], "Map");
    // As with things, a leading dash empties the slot without moving the names behind it.
    EXPECT_EQ(l->args[2], nullptr);
    EXPECT_EQ(l->args[3], nullptr);
    EXPECT_STREQ(l->args[4], "Arg4");

    // The later definition replaces the earlier one with the same number.
    EXPECT_STREQ(M_SectorTypeInfo(9)->desc, "Secret area");
    EXPECT_STREQ(M_SectorTypeInfo(10)->desc, "Octal?"); // plain decimal: 010 is ten
}

TEST(DefTextures, GroupLettersAndTheirCase)
{
    TempInstall inst;
    std::string log = Load(inst, "texturegroup x Tech\n"
                                 "texturegroup n Nature\n"
                                 "texture X COMPTALL\n"
                                 "texture q NOGROUP\n"
                                 "flat n GRASS1\n"
                                 "texturegroup - Dash\n"
                                 "texture - DASHED\n");
    // The line with the unknown letter is dropped, so NOGROUP below falls back to '-', as a
    // texture that was never listed does.
    EXPECT_NE(log.find("t.ugh(4): unknown texture group 'q'\n"), std::string::npos);
    // The letter matches group x without regard to case, but it is stored as the line wrote it.
    EXPECT_EQ(M_TextureGroupOf("COMPTALL"), 'X');
    EXPECT_EQ(M_TextureGroupOf("comptall"), '-'); // exact names
    EXPECT_EQ(M_TextureGroupOf("NOGROUP"), '-');
    EXPECT_EQ(M_FlatGroupOf("GRASS1"), 'n');

    // X does not make group x appear; the '-' group never shows
    char letters[DEF_CHOICE_LETTERS];
    EXPECT_STREQ(M_TexGroupChoices(letters, false), "ALL|RECENT|Other");
    // The letters run parallel to the labels: '*' for ALL, '^' for RECENT, then the group letters,
    // and '-' for Other. An index into the menu is thus an index into this string.
    EXPECT_STREQ(letters, "*^-");
    // Textures and flats are counted apart. Group n has only a flat, so Nature appears in this
    // list and not in the one above.
    EXPECT_STREQ(M_TexGroupChoices(letters, true), "ALL|RECENT|Nature|Other");
    EXPECT_STREQ(letters, "*^n-");
}

TEST(DefChoices, OnlyGroupsWithMembersInLetterOrder)
{
    TempInstall inst;
    Load(inst, "linegroup w Walls\nlinegroup d Doors\nlinegroup e Empty\n"
               "line 1 w W1\nline 2 d D1\n"
               "thinggroup p 00ff00 Players\nthinggroup m ff0000 Monsters\nthinggroup z 0000ff Unused\n"
               "thing 1 p - 16 PLAY P1\nthing 3001 m - 20 TROO Imp\n");
    char letters[DEF_CHOICE_LETTERS];
    // Doors comes before Walls although it was defined later, and Empty is left out because no
    // line uses it. Lines have no RECENT entry, unlike things and textures.
    EXPECT_STREQ(M_LineGroupChoices(letters), "ALL|Doors|Walls|Other");
    EXPECT_STREQ(letters, "*dw-");
    // Unused has no thing and is left out; m sorts before p whatever the order in the file.
    EXPECT_STREQ(M_ThingGroupChoices(letters), "ALL|RECENT|Monsters|Players|Other");
    EXPECT_STREQ(letters, "*^mp-");
}

TEST(DefChoices, OverlongListsAreCutNotOverflowed)
{
    TempInstall inst;
    std::string text;
    // 90 groups with 40-character names: more than both the text and the letters can hold
    for (int i = 0; i < 90; i++)
    {
        // Runs from '!' to 'z'. Of these 90 characters three are skipped: '#' would start a
        // comment, '"' would open a quote, and '-' stands for Other.
        char letter = (char)('!' + i);
        if (letter == '#' || letter == '"' || letter == '-') continue;
        // With 87 groups left, the names alone come to 3480 characters before any separator.
        std::string desc(40, (char)('A' + i % 26));
        text += std::string("linegroup ") + letter + " " + desc + "\n";
        // Each group gets one line type, since a group without members would not be listed and the
        // list would stay short.
        text += "line " + std::to_string(i + 1) + " " + letter + " x\n";
    }
    Load(inst, text);

    // The 8 extra bytes are a guard zone: they are filled with a known letter and must still hold
    // it after the call, which is told nothing of them.
    char letters[DEF_CHOICE_LETTERS + 8];
    memset(letters, 'Z', sizeof(letters));
    const char *choices = M_LineGroupChoices(letters);
    EXPECT_LT(strlen(choices), (size_t)DEF_CHOICE_TEXT_SIZE);
    EXPECT_EQ(letters[DEF_CHOICE_LETTERS], 'Z'); // nothing written past the buffer
    size_t n = strlen(letters);
    // Stops the test here on failure, since n is used as an index just below.
    ASSERT_LT(n, (size_t)DEF_CHOICE_LETTERS);
    EXPECT_EQ(letters[n - 1], '-');
    // one letter per label
    size_t labels = 1;
    // Labels are split by '|', so there is one more of them than there are separators. A cut that
    // dropped a label but kept its letter would shift every choice after it.
    for (const char *p = choices; *p; p++)
        labels += (*p == '|');
    EXPECT_EQ(labels, n);
    // Groups are what gets cut; the closing Other stays, and its '-' was checked above.
    EXPECT_EQ(std::string(choices).substr(strlen(choices) - 6), "|Other");

    // a small caller buffer is respected too
    char small[4];
    // Four bytes hold three letters and the zero byte. The size has to be passed, as the default
    // assumes DEF_CHOICE_LETTERS.
    M_LineGroupChoices(small, (int)sizeof(small));
    EXPECT_EQ(strlen(small), 3u);
}

TEST(DefGenLines, FieldsMasksAndKeywords)
{
    TempInstall inst;
    // gen_line gives key, base, length and name. Each gen_field after it gives width in bits,
    // shift, default and name, then its keywords, and belongs to the latest gen_line.
    Load(inst, "gen_line f 0x6000 0x2000 Floor\n"
               "gen_field 3 0 0 Trigger W1 WR S1 SR G1 GR D1 DR\n"
               "gen_field 3 7 2 Speed Slow Normal Fast Turbo\n"
               "gen_line c 024000 010 Ceiling\n"
               "gen_field 40 0 0 Wide k\n"
               "gen_field -1 99 0 Bad k\n");
    // Must stop on failure, because the entries are read by index from here on.
    ASSERT_EQ(gen_line_count, 2);
    const gen_line_c &f = gen_line_table[0];
    EXPECT_EQ(f.key, 'f');
    EXPECT_EQ(f.base, 0x6000);
    EXPECT_EQ(f.length, 0x2000);
    EXPECT_EQ(f.name, "Floor");
    ASSERT_EQ(f.num_fields, 2);
    EXPECT_EQ(f.fields[0].num_keywords, 8);
    EXPECT_EQ(f.fields[0].keywords[7], "DR");
    // Three bits give 7, and 7 shifted up by 7 is 0x380. The first field, with the same width and
    // shift 0, would give a mask of 7.
    EXPECT_EQ(f.fields[1].mask, 0x380);
    EXPECT_EQ(f.fields[1].shift, 7);
    // An index into the keywords: 2 selects Fast, as Slow is 0.
    EXPECT_EQ(f.fields[1].default_val, 2);
    EXPECT_EQ(f.fields[1].keywords[0], "Slow");
    EXPECT_EQ(f.fields[1].keywords[3], "Turbo");

    const gen_line_c &c = gen_line_table[1];
    // Numbers here follow the C prefixes: 024000 is 10240 and 010 is 8, whereas the sector number
    // 010 above is read as ten.
    EXPECT_EQ(c.base, 024000); // octal
    EXPECT_EQ(c.length, 8);
    EXPECT_EQ(c.fields[0].mask, (int)0xFFFFFFFF); // widths past 32 bits stay defined
    // A negative width gives an empty mask, and the shift of 99 with it does no harm to the
    // result.
    EXPECT_EQ(c.fields[1].mask, 0);
}

TEST(DefGenLines, SixteenOfEachAreAcceptedAndKeywordsCut)
{
    TempInstall inst;
    std::string text;
    // Fills the table exactly; the death test at the end of this file shows that one more is
    // fatal.
    for (int i = 0; i < GEN_MAX_LINES; i++)
        text += "gen_line k " + std::to_string(i * 100) + " 100 Kind" + std::to_string(i) + "\n";
    // All of these fields go to the last gen_line, since it is the latest when they are read. Each
    // has 18 keywords, a to r, two more than are kept.
    for (int i = 0; i < GEN_MAX_FIELDS; i++)
        text += "gen_field 1 " + std::to_string(i) + " 0 F" + std::to_string(i) +
                " a b c d e f g h i j k l m n o p q r\n";
    Load(inst, text);
    // The plain 16 is deliberate in effect: if the constants changed, the loops above would follow
    // them but these checks would not.
    EXPECT_EQ(gen_line_count, 16);
    EXPECT_EQ(gen_line_table[15].num_fields, 16);
    EXPECT_EQ(gen_line_table[15].fields[15].num_keywords, 16);
    // The sixteenth letter; q and r are dropped without an error, unlike surplus lines or fields.
    EXPECT_EQ(gen_line_table[15].fields[15].keywords[15], "p");
}

TEST(DefMisc, ColoursSizesFeaturesAndDefaults)
{
    TempInstall inst;
    // These four are not touched by M_ResetDefinitions, as checked near the end, so the test has
    // to put them back itself. It uses only EXPECT, so the last lines are reached even after a
    // failure.
    std::string saved_mid = default_mid_tex, saved_floor = default_floor_tex, saved_ceil = default_ceil_tex;
    int saved_thing = default_thing;

    std::string log = Load(inst, "player_size 16 64 48\n"
                                 "sky_color 97\n"
                                 "sky_flat F_SKY1\n"
                                 "color WALL 80 95\n"
                                 "color floor 96 111\n"
                                 "color invis 192 207\n"
                                 "color missing 176\n"
                                 "color unknown_tex 177\n"
                                 "color unknown_flat 178\n"
                                 "color unknown_thing 179\n"
                                 "color sky 98\n"
                                 "color glow 1\n"
                                 "feature GEN_TYPES 1\n"
                                 "feature 3d_midtex 2\n"
                                 "feature slopes 31 extra\n"
                                 "feature warp_speed 9\n"
                                 "default_textures STARTAN3 FLOOR4_8 CEIL3_5\n"
                                 "default_thing 3004\n");
    EXPECT_EQ(game_misc.player_height, 64);
    EXPECT_EQ(game_misc.view_height, 48);
    // "sky_color 97" and "color sky 98" write the same field, and the later line wins.
    EXPECT_EQ(game_misc.sky_color, 98);
    EXPECT_STREQ(game_misc.sky_flat, "F_SKY1");
    // Compared without regard to case, unlike the texture names in M_TextureGroupOf.
    EXPECT_TRUE(M_IsSkyFlat("f_sky1"));
    EXPECT_FALSE(M_IsSkyFlat("F_SKY2"));
    EXPECT_EQ(game_misc.wall_colors[0], 80);
    EXPECT_EQ(game_misc.wall_colors[1], 95);
    EXPECT_EQ(game_misc.floor_colors[1], 111);
    EXPECT_EQ(game_misc.invis_colors[0], 192);
    EXPECT_EQ(game_misc.invis_colors[1], 207);
    EXPECT_EQ(game_misc.missing_color, 176);
    EXPECT_EQ(game_misc.unknown_tex_color, 177);
    EXPECT_EQ(game_misc.unknown_flat_color, 178);
    EXPECT_EQ(game_misc.unknown_thing_color, 179);
    // An unknown colour keyword is only logged, and the lines after it are still read, as the
    // features below show.
    EXPECT_NE(log.find("unknown color keyword: 'glow'\n"), std::string::npos);
    EXPECT_EQ(feature_set.gen_types, 1);
    EXPECT_EQ(feature_set.midtex_3d, 2);
    // Two parameters are the least a feature needs; the extra word after 31 is ignored.
    EXPECT_EQ(feature_set.slopes, 31);
    EXPECT_NE(log.find("unknown feature keyword: 'warp_speed'\n"), std::string::npos);
    EXPECT_EQ(default_mid_tex, "STARTAN3");
    EXPECT_EQ(default_floor_tex, "FLOOR4_8");
    EXPECT_EQ(default_ceil_tex, "CEIL3_5");
    EXPECT_EQ(default_thing, 3004);

    // a range given one value is a range of that colour
    Load(inst, "color wall 4\n");
    // Both ends are written, so the old upper end of 95 does not survive beside the new lower one.
    EXPECT_EQ(game_misc.wall_colors[0], 4);
    EXPECT_EQ(game_misc.wall_colors[1], 4);

    // the reset leaves the level defaults alone and restores the rest
    M_ResetDefinitions();
    // The text above set 64 and 48, so 56 and 41 can only come from the reset.
    EXPECT_EQ(game_misc.player_height, 56);
    EXPECT_EQ(game_misc.view_height, 41);
    // Nothing in the text sets these two; the checks pin their built-in values.
    EXPECT_EQ(game_misc.min_dm_starts, 4);
    EXPECT_EQ(game_misc.max_dm_starts, 10);
    EXPECT_EQ(game_misc.sky_color, 0);
    EXPECT_STREQ(game_misc.sky_flat, "");
    EXPECT_EQ(game_misc.invis_colors[1], 0);
    EXPECT_EQ(feature_set.gen_types, 0);
    EXPECT_EQ(feature_set.slopes, 0);
    EXPECT_EQ(default_mid_tex, "STARTAN3");
    EXPECT_EQ(default_thing, 3004);

    default_mid_tex = saved_mid;
    default_floor_tex = saved_floor;
    default_ceil_tex = saved_ceil;
    default_thing = saved_thing;
}

TEST(DefClear, EmptiesOnlyTheNamedTables)
{
    TempInstall inst;
    // The clear line acts at its place in the file: things defined before it are gone, those after
    // it stay.
    Load(inst, "linegroup d Doors\nline 1 d Door\nsector 9 Secret\n"
               "thinggroup p 00ff00 Players\nthing 1 p - 16 PLAY P1\n"
               "texturegroup t Tech\ntexture t COMP\nflat t FLAT1\n"
               "gen_line f 0x6000 0x2000 Floor\nfeature gen_types 1\nsky_flat F_SKY1\n"
               "clear things TEXTURES\n"
               "thinggroup m ff0000 Monsters\nthing 3001 m - 20 TROO Imp\n");
    EXPECT_EQ(thing_type_table.size(), 1u);
    EXPECT_EQ(thing_type_table.count(3001), 1u);
    // The groups go with the types. Group p is cleared and only m, defined afterwards, is left.
    EXPECT_EQ(thing_group_table.size(), 1u);
    EXPECT_TRUE(texture_group_table.empty());
    EXPECT_TRUE(texture_group_of.empty());
    // "textures" clears the flats as well, and the keyword is taken in any case.
    EXPECT_TRUE(flat_group_of.empty());
    EXPECT_EQ(line_type_table.size(), 1u);
    EXPECT_EQ(sector_type_table.size(), 1u);
    EXPECT_EQ(gen_line_count, 1);
    EXPECT_EQ(feature_set.gen_types, 1);
    // Clearing named tables leaves generalised types, features and the sky alone; only the full
    // reset below covers them.
    EXPECT_STREQ(game_misc.sky_flat, "F_SKY1");

    // One clear line may name several tables, and the linegroup goes along with the lines.
    Load(inst, "clear lines sectors\n");
    EXPECT_TRUE(line_type_table.empty());
    EXPECT_TRUE(line_group_table.empty());
    EXPECT_TRUE(sector_type_table.empty());

    // the reset empties everything, generalised types too
    M_ResetDefinitions();
    EXPECT_TRUE(thing_type_table.empty());
    EXPECT_EQ(gen_line_count, 0);
    EXPECT_EQ(gen_line_table[0].num_fields, 0);
}

TEST(DefDirectivesDeath, ErrorsOfTheDirectives)
{
    std::string seventeen, many_fields;
    for (int i = 0; i < 17; i++)
        seventeen += "gen_line k 0 1 K\n";
    many_fields = "gen_line k 0 1 K\n";
    for (int i = 0; i < 17; i++)
        many_fields += "gen_field 1 0 0 F k\n";

    // The text is a std::string here, so the built texts are copied into their rows. The count in
    // a message is the least for some directives: "thing" asks for 6 yet takes a scale and names
    // after them, while "sector" refuses a third.
    struct Case
    {
        std::string text;
        const char *regex;
    } cases[] = {
        {"thinggroup m ff0000 M\nthing 1 m - 16 PLAY\n",
         "t\\.ugh\\(2\\): directive \"thing\" takes 6 parameters\n"},
        {"LINE 1 d\n", "t\\.ugh\\(1\\): directive \"LINE\" takes 3 parameters\n"},
        {"player_size 16 56\n", "directive \"player_size\" takes 3 parameters\n"},
        {"sector 1 a b\n", "directive \"sector\" takes 2 parameters\n"},
        {"color sky\n", "directive \"color\" takes 2 parameters\n"},
        {"feature gen_types\n", "directive \"feature\" takes 2 parameters\n"},
        {"default_textures A B\n", "directive \"default_textures\" takes 3 parameters\n"},
        {"default_thing\n", "directive \"default_thing\" takes 1 parameters\n"},
        {"linegroup d\n", "directive \"linegroup\" takes 2 parameters\n"},
        {"thinggroup m ff0000\n", "directive \"thinggroup\" takes 3 parameters\n"},
        {"texture t\n", "directive \"texture\" takes 2 parameters\n"},
        {"gen_line k 0 1\n", "directive \"gen_line\" takes 4 parameters\n"},
        {"gen_line k 0 1 K\ngen_field 1 0 0 F\n", "directive \"gen_field\" takes 5 parameters\n"},
        {"clear\n", "directive \"clear\" takes 1 parameters\n"},
        {"sky_color 1 2\n", "directive \"sky_color\" takes 1 parameters\n"},
        {"sky_flat ABCDEFGHIJKLMNOP\n", "t\\.ugh\\(1\\): sky_flat name is too long\n"},
        {seventeen, "t\\.ugh\\(17\\): too many gen_line definitions\n"},
        {"\ngen_field 1 0 0 F k\n", "t\\.ugh\\(2\\): gen_field used outside of a gen_line definition\n"},
        {many_fields, "t\\.ugh\\(18\\): too many fields in gen_line definition\n"},
        {"clear things Monsters\n", "Unknown clear keyword 'Monsters' in definition file\\.\n"},
    };
    for (const Case &c : cases)
    {
        // The fatal read runs in a child process, so none of its half-read definitions reach the
        // next row.
        TempInstall inst;
        std::string path = inst.Def("games", "t", c.text);
        EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", nullptr, 0),
                    testing::ExitedWithCode(2), c.regex)
            << c.text;
    }

    // fifteen characters are still a sky flat
    TempInstall inst;
    // One letter less than the refused row above, which puts the limit between 15 and 16.
    Load(inst, "sky_flat ABCDEFGHIJKLMNO\n");
    EXPECT_STREQ(game_misc.sky_flat, "ABCDEFGHIJKLMNO");
}

// Only the first character decides: "-ANY" counts as a dash and "A-" does not. An empty name is no
// dash, so a caller that means "no texture" must test for it separately.
TEST(DefTexNames, DashAndHash)
{
    EXPECT_TRUE(M_TexIsDash("-"));
    EXPECT_TRUE(M_TexIsDash("-ANY"));
    EXPECT_FALSE(M_TexIsDash("A-"));
    EXPECT_FALSE(M_TexIsDash(""));
    EXPECT_TRUE(M_TexIsHash("#0000"));
    EXPECT_FALSE(M_TexIsHash("-"));
}
