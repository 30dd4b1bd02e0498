// Selection sets: a set of object numbers of one kind. Small sets are a list in insertion order, large
// ones a bit vector; an extended set keeps one byte of part flags per object instead.
#ifndef VARNEL_M_SELECT_H
#define VARNEL_M_SELECT_H

#include "document/m_bitvec.h"
#include "document/m_types.h"

#include <cstdint>

#define MAX_STORE_SEL 24

class sel_set_c
{
    friend class sel_iter_c;

  public:
    explicit sel_set_c(obj_kind_e kind, bool extended = false);
    ~sel_set_c();
    sel_set_c(const sel_set_c &) = delete;
    sel_set_c &operator=(const sel_set_c &) = delete;

    bool empty() const { return num == 0; }
    bool notempty() const { return num > 0; }
    int count() const { return num; }
    obj_kind_e what_type() const { return type; }
    bool is_extended() const { return extended != nullptr; }

    // Membership.
    bool get(int n) const;
    // Part flags of n in an extended set; 255 for a member of another set, 0 for a non-member.
    int get_ext(int n) const;

    void set(int n);
    // Extended sets only: parts 0 removes n, otherwise n becomes a member with exactly these parts.
    void set_ext(int n, int parts);
    void clear(int n);
    void toggle(int n);
    void apply_op(int n, sel_op_e op);
    // The operation on every number from lo to hi inclusive.
    void apply_op_range(int lo, int hi, sel_op_e op);

    void clear_all();
    void change_type(obj_kind_e kind);

    // Adds every member of other (part bytes are OR-ed when both sets are extended).
    void merge(const sel_set_c &other);
    // Removes every member of other.
    void unmerge(const sel_set_c &other);
    // Same kind and members (the forms may differ).
    bool test_equal(const sel_set_c &other) const;

    // The member added first when it is still there, else the first in iteration order; -1 when empty.
    int find_first() const;
    // The member after find_first's, in iteration order; -1 when none.
    int find_second() const;

    // The highest member, -1 when none.
    int max_obj() const { return maxobj; }

  private:
    obj_kind_e type;
    int num = 0;
    int objs[MAX_STORE_SEL];
    bitvec_c *bv = nullptr;
    uint8_t *extended = nullptr;
    int ext_size = 0;
    int maxobj = -1;
    int first_obj = -1;

    void ConvertToBitvec();
    void ResizeExtended(int new_size);
    void RecalcMaxObj();
};

// Walks a set: list form in insertion order, the other forms by ascending number.
class sel_iter_c
{
  public:
    sel_iter_c() = default;
    explicit sel_iter_c(const sel_set_c *set);
    explicit sel_iter_c(const sel_set_c &set) : sel_iter_c(&set) {}

    bool done() const;
    int operator*() const;
    void next();

  private:
    const sel_set_c *sel = nullptr;
    int pos = 0; // index into the list, or an object number

    void skip_to_member();
};

#endif
