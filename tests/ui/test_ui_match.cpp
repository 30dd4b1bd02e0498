// Name patterns: file-name matching with its sets, alternatives and quoting, the browser's search rule
// around it, find and replace's texture lists, and patterns too long or too hard to read past or hang.
#include "ui/ui_match.h"

#include <gtest/gtest.h>

#include <string>

TEST(PatternMatch, FileNameSyntax)
{
    struct
    {
        const char *name, *pattern;
        bool hit;
    } cases[] = {
        {"STARTAN3", "startan?", true},
        {"STARTAN", "startan?", false},
        {"STARTAN3", "*an*", true},
        {"DOOR1", "[A-D]*", true},
        {"door1", "[A-D]*", false}, // sets compare exactly
        {"DOOR1", "[^A-C]*", true},
        {"DOOR1", "[!D]*", false},
        {"]X", "[]]X", true},
        {"-X", "[a-]X", true},
        {"SW1BRN1", "{sw1,sw2}*", true},
        {"SW2BRN1", "{sw1|sw2}*", true},
        {"SW3BRN1", "{sw1,sw2}*", false},
        {"AB", "a{,x}b", true},
        {"A*B", "a\\*b", true},
        {"AXB", "a\\*b", false},
        {"A\\", "a\\", true},       // a quote at the end is itself
        {"DOOR", "door,xyz", true}, // a ',' outside braces ends the pattern
        {"DOORX", "door|x", false},
        {"DOOR", "[ab", false}, // an open set stops at the end
        {"", "*", true},
        {"", "", true},
        {"A", "", false},
    };
    for (auto &c : cases)
        EXPECT_EQ(UI_PatternMatch(c.name, c.pattern), c.hit) << c.name << " ~ " << c.pattern;
}

TEST(PatternMatch, BrowserSearchRule)
{
    struct
    {
        const char *name, *search;
        bool hit;
    } cases[] = {
        {"BIGDOOR1", "door", true}, {"DOORSTOP", "DoOr", true}, {"SW1BRN1", "^sw", true},
        {"ASW1", "^sw", false},     {"SW1BRN1", "1$", true},    {"SW1BRN2", "1$", false},
        {"SKY1", "!^sky", false},   {"ASKY", "!^sky", true},    {"SKY1", "^", false},
        {"SKY1", "!^", false},      {"SKY1", "!", false},       {"SKY1", "$", true},
        {"SKY1", "^sky1$", true},   {"SKY12", "^sky1$", false},
    };
    for (auto &c : cases)
        EXPECT_EQ(Browser_SearchMatch(c.name, c.search), c.hit) << c.name << " ~ " << c.search;
}

TEST(PatternMatch, TextureListsMatchWholeNames)
{
    EXPECT_TRUE(MatchTexPatterns("STARTAN", "STARTAN", false));
    EXPECT_FALSE(MatchTexPatterns("STARTAN3", "STARTAN", false)); // no '*' added
    EXPECT_TRUE(MatchTexPatterns("STARTAN3", "start*", false));
    EXPECT_TRUE(MatchTexPatterns("SW1BRN1", "STARTAN,SW1*", false));
    EXPECT_TRUE(MatchTexPatterns("SW1BRN1", "STARTAN/SW1*", false));
    EXPECT_TRUE(MatchTexPatterns("SW1BRN1", "STARTAN|SW1*", false));
    EXPECT_FALSE(MatchTexPatterns("SW2BRN1", "STARTAN,SW1*", false));
    // a bare '*' finds real middle textures but not the empty one, in middle slots only
    EXPECT_FALSE(MatchTexPatterns("-", "*", true));
    EXPECT_TRUE(MatchTexPatterns("-", "*", false));
    EXPECT_TRUE(MatchTexPatterns("-", "-", true));
    EXPECT_TRUE(MatchTexPatterns("MIDGRATE", "*", true));
    EXPECT_TRUE(MatchTexPatterns("", "A,", false)); // an empty piece matches only the empty name
    EXPECT_FALSE(MatchTexPatterns("A", "B,", false));
}

TEST(PatternMatch, LongAndHardPatternsStayInBoundsAndEnd)
{
    // longer than any working buffer: matched whole, never cut or overrun
    std::string name(300, 'A');
    std::string search = std::string(290, 'a') + "$";
    EXPECT_TRUE(Browser_SearchMatch(name.c_str(), search.c_str()));
    EXPECT_FALSE(Browser_SearchMatch(name.c_str(), (search + "b").c_str()));

    // a piece over 253 characters ends the list's test without a match
    std::string piece(254, '*');
    EXPECT_FALSE(MatchTexPatterns("X", (piece + ",X").c_str(), false));
    EXPECT_TRUE(MatchTexPatterns("X", (std::string(253, '*') + ",Y").c_str(), false));

    // many stars against a near miss: the failing tail tells the earlier stars to stop
    std::string stars;
    for (int i = 0; i < 60; i++)
        stars += "*a";
    stars += "b";
    EXPECT_FALSE(UI_PatternMatch(std::string(120, 'A').c_str(), stars.c_str()));
    // many braces: the step budget ends the search without a match
    std::string braces;
    for (int i = 0; i < 60; i++)
        braces += "{a,a}";
    braces += "b";
    EXPECT_FALSE(UI_PatternMatch(std::string(60, 'A').c_str(), braces.c_str()));
}

TEST(PatternMatch, AmpersandsAreDoubled)
{
    EXPECT_EQ(UI_DoubleAmpersands("Floors & ceilings"), "Floors && ceilings");
    EXPECT_EQ(UI_DoubleAmpersands(std::string(3000, '&').c_str()).size(), 6000u);
    EXPECT_EQ(UI_DoubleAmpersands(nullptr), "");
}
