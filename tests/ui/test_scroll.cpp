// The scrolled group: step codes, clamping to the content, jumping to a child, and its children
// counted past the scroll bar.
#include "ui/ui_scroll.h"

#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

namespace
{
// A 400-pixel-high list of n rows of 98 pixels, laid out from its top edge.
UI_Scroll *MakeList(int n)
{
    Fl_Group::current(nullptr);
    UI_Scroll *S = new UI_Scroll(0, 0, 200, 400, 1);
    for (int i = 0; i < n; i++)
        S->Add(new Fl_Box(0, i * 98, 184, 98));
    S->Init();
    S->LineSize(98);
    return S;
}
int Pos(UI_Scroll *S)
{
    return S->y() - S->Child(0)->y();
}
} // namespace

TEST(UIScroll, StepCodesAndClamping)
{
    UI_Scroll *S = MakeList(10); // 980 pixels of content
    EXPECT_EQ(S->Children(), 10);
    EXPECT_EQ(S->scrollbar->x(), 200 - 16);
    S->Scroll(3);
    EXPECT_EQ(Pos(S), 351); // the larger of 400 - 49 and 266
    S->Scroll(1);
    EXPECT_EQ(Pos(S), 351 + 24);
    S->Scroll(-2);
    EXPECT_EQ(Pos(S), 351 + 24 - 98);
    S->Scroll(5);
    EXPECT_EQ(Pos(S), 980 - 400); // to the end and no further
    S->Scroll(-5);
    EXPECT_EQ(Pos(S), 0);
    S->JumpToChild(4);
    EXPECT_EQ(S->Child(4)->y(), S->y());
    S->JumpToChild(9); // as far as the clamping allows
    EXPECT_EQ(Pos(S), 980 - 400);

    Fl_Widget *first = S->Child(0);
    S->RemoveFirst();
    EXPECT_EQ(S->Children(), 9);
    EXPECT_EQ(first->parent(), nullptr);
    delete first;
    S->RemoveAll();
    EXPECT_EQ(S->Children(), 0);
    EXPECT_EQ(S->child(0), S->scrollbar);
    delete S;
}

TEST(UIScroll, ShortContentNeverMoves)
{
    UI_Scroll *S = MakeList(2);
    S->ScrollByDelta(50);
    EXPECT_EQ(Pos(S), 0);
    S->Scroll(5);
    EXPECT_EQ(Pos(S), 0);
    delete S;
}
