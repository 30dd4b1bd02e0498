// Selection sets in their three forms against a plain model, and their documented corner cases.
#include "document/m_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

// Walks the set with its own iterator and keeps the order it yields, so comparing the result
// checks order as well as content. That order is how these tests tell the forms apart: a short
// plain list gives insertion order, a bit vector ascending numbers.
static std::vector<int> Members(const sel_set_c &s)
{
    std::vector<int> out;
    for (sel_iter_c it(s); !it.done(); it.next())
        out.push_back(*it);
    return out;
}

TEST(Selection, ListFormUntilTwentyFiveMembers)
{
    sel_set_c s(OBJ_LINEDEFS);
    for (int i = 0; i < 24; i++)
        s.set(100 - i);
    EXPECT_EQ(Members(s).front(), 100); // still insertion order
    // The loop left 24 members, 100 down to 77. This one is the 25th, and adding it converts the
    // set.
    s.set(30000);
    std::vector<int> m = Members(s);
    EXPECT_TRUE(std::is_sorted(m.begin(), m.end())); // now a bit vector
    EXPECT_EQ(s.count(), 25);
    EXPECT_EQ(s.max_obj(), 30000);

    // Emptied one by one it stays a bit vector; clear_all makes it a list again.
    for (int n : m)
        s.clear(n);
    EXPECT_TRUE(s.empty());
    // 9 goes in before 3 so that the form shows in the result: a bit vector yields 3, 9 and a list
    // yields 9, 3.
    s.set(9);
    s.set(3);
    EXPECT_EQ(Members(s), (std::vector<int>{3, 9}));
    s.clear_all();
    s.set(9);
    s.set(3);
    EXPECT_EQ(Members(s), (std::vector<int>{9, 3}));
}

TEST(Selection, RemovalMovesTheLastListedMember)
{
    sel_set_c s(OBJ_THINGS);
    s.set(5);
    s.set(9);
    s.set(2);
    // The gap is filled with the last entry instead of shifting the rest, so 5, 9, 2 becomes 2, 9.
    s.clear(5);
    EXPECT_EQ(Members(s), (std::vector<int>{2, 9}));
    EXPECT_EQ(s.max_obj(), 9);
    // This removes the highest number, so the maximum has to drop to the highest one left, 2.
    s.clear(9);
    EXPECT_EQ(s.max_obj(), 2);
}

TEST(Selection, FirstAndSecond)
{
    sel_set_c s(OBJ_SECTORS);
    EXPECT_EQ(s.find_first(), -1);
    EXPECT_EQ(s.find_second(), -1);
    s.set(7);
    s.set(3);
    EXPECT_EQ(s.find_first(), 7);
    EXPECT_EQ(s.find_second(), 3);
    // Removing the remembered first member makes find_first fall back to the first one in
    // iteration order.
    s.clear(7);
    EXPECT_EQ(s.find_first(), 3);
    EXPECT_EQ(s.find_second(), -1);
    // The first member is not replaced: with 3 and then 1 added to it, order decides.
    s.set(1);
    EXPECT_EQ(s.find_first(), 3);
    EXPECT_EQ(s.find_second(), 1);

    // 31 members force the bit vector, whose iteration starts at 10, yet the member added first,
    // 40, is still reported as first.
    sel_set_c big(OBJ_SECTORS);
    for (int n = 40; n >= 10; n--)
        big.set(n);
    EXPECT_EQ(big.find_first(), 40);
    EXPECT_EQ(big.find_second(), 10); // first in ascending order that is not the first member
}

TEST(Selection, ExtendedParts)
{
    sel_set_c plain(OBJ_SIDEDEFS);
    plain.set(4);
    // A set without part bytes reports 255 for a member and 0 for a number it lacks.
    EXPECT_EQ(plain.get_ext(4), 255);
    EXPECT_EQ(plain.get_ext(5), 0);
    plain.set_ext(6, 3); // ignored outside extended sets
    EXPECT_FALSE(plain.get(6));

    sel_set_c ext(OBJ_SIDEDEFS, true);
    // Setting parts on an absent number adds it as a member.
    ext.set_ext(300, 2);
    EXPECT_EQ(ext.count(), 1);
    EXPECT_EQ(ext.max_obj(), 300);
    EXPECT_EQ(ext.get_ext(300), 2);
    EXPECT_EQ(ext.get_ext(100000), 0);
    // The part byte is overwritten, not combined: 2 becomes 1, where a combination would give 3.
    ext.set(300); // plain set gives part byte 1
    EXPECT_EQ(ext.get_ext(300), 1);
    // Parts of 0 amount to removal, so the set ends up empty and its maximum returns to -1.
    ext.set_ext(300, 0);
    EXPECT_TRUE(ext.empty());
    EXPECT_EQ(ext.max_obj(), -1);

    sel_set_c a(OBJ_SECTORS, true), b(OBJ_SECTORS, true);
    a.set_ext(4, 2);
    b.set_ext(4, 1);
    b.set_ext(9, 4);
    // Where both sets hold a member, the parts are combined, 2 and 1 giving 3. Member 9 is new to
    // the target and brings its 4 along.
    a.merge(b);
    EXPECT_EQ(a.get_ext(4), 3);
    EXPECT_EQ(a.get_ext(9), 4);
    EXPECT_EQ(a.count(), 2);

    // Members new to an extended set get parts 1; members it had keep theirs.
    sel_set_c list(OBJ_SECTORS);
    list.set(4);
    list.set(12);
    a.merge(list);
    EXPECT_EQ(a.get_ext(4), 3);
    EXPECT_EQ(a.get_ext(12), 1);
}

TEST(Selection, MergeUnmergeAndEquality)
{
    sel_set_c a(OBJ_VERTICES), b(OBJ_VERTICES), big(OBJ_VERTICES, true);
    for (int n : {1, 5, 8})
        a.set(n);
    // The same members go in reversed, so the equality below holds only if list order is ignored.
    for (int n : {8, 5, 1})
        b.set(n);
    EXPECT_TRUE(a.test_equal(b));
    for (int n : {1, 5, 8})
        big.set(n);
    EXPECT_TRUE(a.test_equal(big)); // forms may differ
    b.set(2);
    EXPECT_FALSE(a.test_equal(b));
    a.merge(b);
    EXPECT_TRUE(a.test_equal(b));
    // After the merge the set holds 1, 2, 5 and 8; taking out 1, 5 and 8 leaves 2.
    a.unmerge(big);
    EXPECT_EQ(Members(a), (std::vector<int>{2}));

    sel_set_c other_kind(OBJ_THINGS);
    // Both sets hold just 2 here, so only the object type can make them unequal.
    other_kind.set(2);
    EXPECT_FALSE(a.test_equal(other_kind));
    a.change_type(OBJ_THINGS);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.what_type(), OBJ_THINGS);

    // Ranges include both ends. Setting 3 to 6 gives 3, 4, 5, 6; toggling 5 to 8 drops 5 and 6 and
    // adds 7 and 8; clearing 3 leaves 4, 7, 8.
    a.apply_op_range(3, 6, SOP_SET);
    a.apply_op_range(5, 8, SOP_TOGGLE);
    a.apply_op(3, SOP_CLEAR);
    std::vector<int> m = Members(a);
    std::sort(m.begin(), m.end());
    EXPECT_EQ(m, (std::vector<int>{4, 7, 8}));
}

// A default-constructed iterator has no set, and each use of it must end the process with code 2.
// EXPECT_EXIT runs the statement in a child process, so the test itself carries on.
TEST(SelectionDeath, IteratorWithoutASet)
{
    sel_iter_c it;
    EXPECT_EXIT(it.done(), testing::ExitedWithCode(2), "\\(sel\\) failed");
    EXPECT_EXIT(*it, testing::ExitedWithCode(2), "\\(sel\\) failed");
    EXPECT_EXIT(it.next(), testing::ExitedWithCode(2), "\\(sel\\) failed");
}

// The model: members with their parts, insertion order while the set is a short list, and the first member.
struct SelModel
{
    bool extended = false;
    std::map<int, int> parts;
    std::vector<int> order;
    // Turns false with the 25th member and true again only in clear_all, however many members are
    // removed in between.
    bool listed = true;
    int first = -1;

    void add(int n, int p)
    {
        // Recorded only when a member enters an empty set. If the first member is removed while
        // others remain, no later addition takes its place until the set has been emptied.
        if (parts.empty() && first < 0) first = n;
        if (!parts.count(n))
        {
            // The size is tested before the push, so 24 members still fit the list and the 25th
            // ends it. Setting a number already present never converts.
            if (listed && !extended && order.size() == 24) listed = false;
            order.push_back(n);
        }
        parts[n] = p;
    }
    void remove(int n)
    {
        if (!parts.count(n)) return;
        parts.erase(n);
        // The search always succeeds, because order and parts hold the same numbers in every form.
        auto it = std::find(order.begin(), order.end(), n);
        *it = order.back();
        order.pop_back();
        if (n == first) first = -1;
    }
    void clear_all()
    {
        parts.clear();
        order.clear();
        listed = true;
        first = -1;
    }
    std::vector<int> iteration() const
    {
        if (listed && !extended) return order;
        std::vector<int> v;
        for (auto &kv : parts)
            v.push_back(kv.first);
        return v;
    }
};

// Applies the same random operations to a real set and to the model and compares everything
// observable after each step. The fixed seed makes a failing step repeatable; universe limits the
// numbers to 0 up to universe - 1.
static void RunSelectionModel(bool extended, int universe, unsigned seed)
{
    std::mt19937 rng(seed);
    sel_set_c s(OBJ_LINEDEFS, extended);
    SelModel m;
    m.extended = extended;
    for (int step = 0; step < 20000; step++)
    {
        int n = (int)(rng() % (unsigned)universe);
        int r = (int)(rng() % 100);
        if (r < 40)
        {
            s.set(n);
            m.add(n, 1);
        }
        else if (r < 65)
        {
            s.clear(n);
            m.remove(n);
        }
        else if (r < 85)
        {
            bool had = m.parts.count(n) > 0;
            s.toggle(n);
            if (had)
                m.remove(n);
            else
                m.add(n, 1);
        }
        else if (r < 97 && extended)
        {
            // One draw in four is 0, which must act as a removal.
            int p = (int)(rng() % 4);
            s.set_ext(n, p);
            if (p)
                m.add(n, p);
            else
                m.remove(n);
        }
        else if (r == 99 && (rng() % 8) == 0)
        {
            // Reached about once in 800 steps, which leaves the set time to grow large between
            // resets.
            s.clear_all();
            m.clear_all();
        }

        ASSERT_EQ(s.count(), (int)m.parts.size()) << "step " << step;
        ASSERT_EQ(s.max_obj(), m.parts.empty() ? -1 : m.parts.rbegin()->first);
        std::vector<int> want = m.iteration();
        ASSERT_EQ(Members(s), want) << "step " << step;
        int first = m.first >= 0 ? m.first : (want.empty() ? -1 : want[0]);
        ASSERT_EQ(s.find_first(), first);
        int second = -1;
        if (!want.empty())
        {
            // The second member is the first in iteration order that is not the remembered one.
            // With 10 to 40 present and 40 remembered, that is 10; with nothing remembered,
            // want[0] already counts as first, so want[1] follows.
            if (m.first >= 0 && want[0] != m.first)
                second = want[0];
            else if (want.size() > 1)
                second = want[1];
        }
        ASSERT_EQ(s.find_second(), second);
        // Checks the number just touched and another derived from it, so a stray change elsewhere
        // can show up too.
        for (int probe : {n, (n * 7 + 3) % universe})
        {
            ASSERT_EQ(s.get(probe), m.parts.count(probe) > 0);
            int ext = m.parts.count(probe) ? (extended ? m.parts[probe] : 255) : 0;
            ASSERT_EQ(s.get_ext(probe), ext);
        }
    }
}

TEST(SelectionModel, ListFormAroundTheConversion)
{
    // With only 40 possible numbers, additions and removals often hit the same ones, which keeps
    // the count near the 24-member limit.
    RunSelectionModel(false, 40, 1);
}
TEST(SelectionModel, BitVectorForm)
{
    RunSelectionModel(false, 3000, 2);
}
TEST(SelectionModel, ExtendedForm)
{
    RunSelectionModel(true, 700, 3);
}
