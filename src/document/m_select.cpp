// Selection sets and their iterator.
#include "document/m_select.h"

#include "document/m_log.h"

#include <algorithm>
#include <cstring>

// Keeps a set of object numbers in one of three stores: a short array, a bit vector once that
// array is full, or, for sets made extended, one byte per object holding its parts. Changes keep
// num as the member count and maxobj as the highest member, -1 when empty; the iterator relies on
// both to know where to stop. first_obj remembers the member that went into the empty set.
#define INITIAL_EXT_SIZE 256

sel_set_c::sel_set_c(obj_kind_e kind, bool want_extended) : type(kind)
{
    if (want_extended)
    {
        ext_size = INITIAL_EXT_SIZE;
        extended = new uint8_t[ext_size];
        memset(extended, 0, ext_size);
    }
}

sel_set_c::~sel_set_c()
{
    delete bv;
    delete[] extended;
}

bool sel_set_c::get(int n) const
{
    if (n < 0) return false;
    if (extended) return n < ext_size && extended[n] != 0;
    if (bv) return bv->get(n);
    for (int i = 0; i < num; i++)
        if (objs[i] == n) return true;
    return false;
}

int sel_set_c::get_ext(int n) const
{
    if (extended) return (n >= 0 && n < ext_size) ? extended[n] : 0;
    return get(n) ? 255 : 0;
}

void sel_set_c::set(int n)
{
    SYS_ASSERT(n >= 0);
    if (extended)
    {
        set_ext(n, 1);
        return;
    }
    if (get(n)) return;

    if (n > maxobj) maxobj = n;
    if (num == 0 && first_obj < 0) first_obj = n;

    if (!bv)
    {
        if (num < MAX_STORE_SEL)
        {
            objs[num++] = n;
            return;
        }
        ConvertToBitvec();
    }
    bv->set(n);
    num++;
}

void sel_set_c::set_ext(int n, int parts)
{
    if (!extended) return;
    if (parts == 0)
    {
        clear(n);
        return;
    }
    SYS_ASSERT(n >= 0);

    if (n > maxobj) maxobj = n;
    if (num == 0 && first_obj < 0) first_obj = n;

    int new_size = ext_size;
    // With 256 bytes, n = 700 goes through 512 to 1024.
    while (n >= new_size)
        new_size *= 2;
    if (new_size != ext_size) ResizeExtended(new_size);

    if (extended[n] == 0) num++;
    extended[n] = (uint8_t)parts;
}

void sel_set_c::clear(int n)
{
    if (n < 0) return;
    if (extended)
    {
        if (n >= ext_size || extended[n] == 0) return;
        extended[n] = 0;
        num--;
    }
    else if (bv)
    {
        // A set stays a bit vector however few members remain; clear_all brings the array back.
        if (!bv->get(n)) return;
        bv->clear(n);
        num--;
    }
    else
    {
        int i = 0;
        while (i < num && objs[i] != n)
            i++;
        if (i >= num) return;
        // The last member takes the freed slot, which changes the order of the rest.
        num--;
        objs[i] = objs[num];
    }

    // The member must already be gone from the store, or the scan would find n again.
    if (n == maxobj) RecalcMaxObj();
    // No successor is chosen: find_first then goes by iteration order, and first_obj is taken anew
    // only once the set is empty.
    if (n == first_obj) first_obj = -1;
}

void sel_set_c::toggle(int n)
{
    SelToggle(*this, n);
}

void sel_set_c::apply_op(int n, sel_op_e op)
{
    SelApplyOp(*this, n, op);
}

void sel_set_c::apply_op_range(int lo, int hi, sel_op_e op)
{
    for (int n = lo; n <= hi; n++)
        apply_op(n, op);
}

void sel_set_c::clear_all()
{
    num = 0;
    maxobj = -1;
    first_obj = -1;
    // An extended set stays extended at its grown size, while a plain set loses its bit vector and
    // starts again as an array.
    if (extended) memset(extended, 0, ext_size);
    delete bv;
    bv = nullptr;
}

void sel_set_c::change_type(obj_kind_e kind)
{
    type = kind;
    clear_all();
}

void sel_set_c::merge(const sel_set_c &other)
{
    if (extended && other.extended)
    {
        // Parts are joined bit by bit, so 1 and 4 give 5. A number in neither set gives 0, which
        // set_ext turns into a clear without effect.
        for (int n = 0; n <= other.maxobj; n++)
            set_ext(n, other.get_ext(n) | get_ext(n));
        return;
    }
    // The test matters when this set is extended: set() would replace the parts of an existing
    // member by 1.
    for (sel_iter_c it(other); !it.done(); it.next())
        if (!get(*it)) set(*it);
}

void sel_set_c::unmerge(const sel_set_c &other)
{
    for (sel_iter_c it(other); !it.done(); it.next())
        clear(*it);
}

bool sel_set_c::test_equal(const sel_set_c &other) const
{
    if (type != other.type || maxobj != other.maxobj || num != other.num) return false;
    // As the counts are equal, checking one direction is enough. Parts and first_obj are not
    // compared.
    for (sel_iter_c it(this); !it.done(); it.next())
        if (!other.get(*it)) return false;
    return true;
}

int sel_set_c::find_first() const
{
    if (first_obj >= 0)
    {
        SYS_ASSERT(get(first_obj));
        return first_obj;
    }
    sel_iter_c it(this);
    return it.done() ? -1 : *it;
}

int sel_set_c::find_second() const
{
    sel_iter_c it(this);
    if (it.done()) return -1;
    // After adding 9 and then 4 to an extended set, first_obj is 9 but iteration starts at 4, so 4
    // is the second.
    if (first_obj >= 0 && *it != first_obj) return *it;
    it.next();
    return it.done() ? -1 : *it;
}

void sel_set_c::ConvertToBitvec()
{
    SYS_ASSERT(!bv);
    // set() has already raised maxobj to the number being added, so there is room for it too:
    // adding 5000 gives a size of 5001.
    bv = new bitvec_c(std::max(maxobj + 1, 1024));
    for (int i = 0; i < num; i++)
        bv->set(objs[i]);
}

void sel_set_c::ResizeExtended(int new_size)
{
    SYS_ASSERT(new_size > 0);
    uint8_t *fresh = new uint8_t[new_size];
    memset(fresh, 0, new_size);
    if (extended) memcpy(fresh, extended, std::min(ext_size, new_size));
    delete[] extended;
    extended = fresh;
    ext_size = new_size;
}

void sel_set_c::RecalcMaxObj()
{
    maxobj = -1;
    if (extended)
    {
        for (int n = ext_size - 1; n >= 0; n--)
            if (extended[n])
            {
                maxobj = n;
                return;
            }
    }
    else if (bv)
    {
        for (int n = bv->size() - 1; n >= 0; n--)
            if (bv->get(n))
            {
                maxobj = n;
                return;
            }
    }
    else
    {
        for (int i = 0; i < num; i++)
            maxobj = std::max(maxobj, objs[i]);
    }
}

// ---- iteration ----

sel_iter_c::sel_iter_c(const sel_set_c *set) : sel(set), pos(0)
{
    // For the array pos is an index into objs, otherwise it is an object number, so the set must
    // not change its store during an iteration.
    if (sel && (sel->bv || sel->extended)) skip_to_member();
}

void sel_iter_c::skip_to_member()
{
    while (pos <= sel->maxobj && !sel->get(pos))
        pos++;
}

bool sel_iter_c::done() const
{
    SYS_ASSERT(sel);
    if (sel->bv || sel->extended) return pos > sel->maxobj;
    return pos >= sel->num;
}

int sel_iter_c::operator*() const
{
    SYS_ASSERT(sel);
    if (sel->bv || sel->extended) return pos;
    return sel->objs[pos];
}

void sel_iter_c::next()
{
    SYS_ASSERT(sel);
    pos++;
    if (sel->bv || sel->extended) skip_to_member();
}
