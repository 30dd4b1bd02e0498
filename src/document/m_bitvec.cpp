// The growable bit vector.
#include "document/m_bitvec.h"

#include "document/m_log.h"

#include <algorithm>

bitvec_c::bitvec_c(int n_elements) : num_elements(n_elements)
{
    SYS_ASSERT(n_elements > 0);
    data.assign((size_t)n_elements / 8 + 1, 0);
}

bool bitvec_c::get(int n) const
{
    SYS_ASSERT(n >= 0);
    if (n >= num_elements) return false;
    return (data[n >> 3] & (1 << (n & 7))) != 0;
}

void bitvec_c::set(int n)
{
    SYS_ASSERT(n >= 0);
    while (n >= num_elements)
        resize(num_elements * 3 / 2 + 16);
    data[n >> 3] |= (uint8_t)(1 << (n & 7));
}

void bitvec_c::clear(int n)
{
    SYS_ASSERT(n >= 0);
    if (n >= num_elements) return;
    data[n >> 3] &= (uint8_t) ~(1 << (n & 7));
}

void bitvec_c::toggle(int n)
{
    SelToggle(*this, n);
}

void bitvec_c::apply_op(int n, sel_op_e op)
{
    SelApplyOp(*this, n, op);
}

void bitvec_c::set_all()
{
    std::fill(data.begin(), data.end(), (uint8_t)0xFF);
}

void bitvec_c::clear_all()
{
    std::fill(data.begin(), data.end(), (uint8_t)0);
}

void bitvec_c::invert()
{
    for (uint8_t &b : data)
        b = (uint8_t)~b;
}

void bitvec_c::resize(int n_elements)
{
    SYS_ASSERT(n_elements > 0);

    int old_elements = num_elements;
    if (n_elements < old_elements && n_elements > old_elements / 2)
    {
        num_elements = n_elements;
        return;
    }

    std::vector<uint8_t> fresh((size_t)n_elements / 8 + 1, 0);
    std::copy(data.begin(), data.begin() + std::min(data.size(), fresh.size()), fresh.begin());
    data.swap(fresh);
    num_elements = n_elements;

    // Bits past the old size may hold anything (an earlier shrink kept them, set_all and invert touch
    // whole bytes), so every bit that growing makes visible is cleared, not only the last partial byte.
    for (int n = old_elements; n < n_elements && (n & 7) != 0; n++)
        data[n >> 3] &= (uint8_t) ~(1 << (n & 7));
    int first_whole = (old_elements + 7) >> 3;
    if (first_whole < (int)data.size() && n_elements > old_elements)
        std::fill(data.begin() + first_whole, data.end(), (uint8_t)0);
}
