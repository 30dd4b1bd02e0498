// A growable vector of bits: the storage of large selections, and a plain set of marks on its own.
#ifndef VARNEL_M_BITVEC_H
#define VARNEL_M_BITVEC_H

#include <cstdint>
#include <vector>

enum sel_op_e
{
    SOP_SET = 0,
    SOP_CLEAR = 1,
    SOP_TOGGLE = 2,
};

// Member n of a set with get, set and clear (a bit vector, a selection) flipped.
template <typename Set> void SelToggle(Set &set, int n)
{
    if (set.get(n))
        set.clear(n);
    else
        set.set(n);
}

// Member n set, cleared or flipped as op says.
template <typename Set> void SelApplyOp(Set &set, int n, sel_op_e op)
{
    switch (op)
    {
    case SOP_SET:
        set.set(n);
        break;
    case SOP_CLEAR:
        set.clear(n);
        break;
    default:
        SelToggle(set, n);
        break;
    }
}

class bitvec_c
{
  public:
    // n_elements bits, all clear; n_elements must be positive.
    explicit bitvec_c(int n_elements);

    int size() const { return num_elements; }

    // The bit; false past the size.
    bool get(int n) const;
    // Sets the bit, growing the vector when n is past the size.
    void set(int n);
    // Clears the bit; nothing past the size.
    void clear(int n);
    void toggle(int n);
    void apply_op(int n, sel_op_e op);

    void set_all();
    void clear_all();
    void invert();

    // Changes the number of bits; every bit that becomes visible by growing reads clear.
    void resize(int n_elements);

  private:
    int num_elements;
    std::vector<uint8_t> data; // bit n is bit (n & 7) of byte n >> 3
};

#endif
