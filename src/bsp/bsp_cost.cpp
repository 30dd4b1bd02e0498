// The cost of one partition candidate as plainly stated (a walk of the quad tree), the fast mode's two
// candidates, and the plain full search the optimised one is checked against.
#include "bsp/bsp_local.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "document/e_basis.h"

// Prices one seg as a partition and picks partitions by that price. PlainSearch passes each real
// seg to PartitionCost, which starts a zeroed tally, has this recursive worker fill it from the
// whole tree, then adds penalties for imbalance and slant. The worker returns true once the
// running cost has passed best_cost, and PartitionCost turns that into -1, the same answer as for
// a seg that cannot divide the level. FindFastCandidates prices nothing and goes by distance to a
// given point.
static bool PartitionCostWorker(bsp_quad_c *node, bsp_seg_c *part, int64_t best_cost, bsp_cost_c *info)
{
    int s = node->SideOfPartition(part);
    // A node wholly on one side is settled by its stored counts, without visiting its segs or
    // children; only a node the partition may cross is examined seg by seg.
    if (s < 0)
    {
        info->left_real += node->real_count;
        info->left_mini += node->mini_count;
        return false;
    }
    if (s > 0)
    {
        info->right_real += node->real_count;
        info->right_mini += node->mini_count;
        return false;
    }

    const double f = build_opts->factor;

    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        // The terms added below are never negative, so a cost past the best can't recover. The
        // test runs before each seg, so the last seg's cost may still slip past it; callers must
        // compare the result themselves.
        if (info->cost > best_cost) return true;

        double a, b;
        // Segs of the partition's own line count as exactly on it, so rounding in PerpDist can't
        // turn them into splits or near misses.
        if (seg->origin_line == part->origin_line)
            a = b = 0;
        else
        {
            a = part->PerpDist(seg->StartX(), seg->StartY());
            b = part->PerpDist(seg->EndX(), seg->EndY());
        }

        double fa = fabs(a), fb = fabs(b);
        bool real = seg->linedef >= 0;

        if (fa <= BSP_EPSILON && fb <= BSP_EPSILON)
        {
            // A seg along the partition goes right if it points the same way and left if opposite,
            // so the partition seg itself counts on the right.
            if (seg->DeltaX() * part->DeltaX() + seg->DeltaY() * part->DeltaY() >= 0)
            {
                if (real)
                    info->right_real += 1;
                else
                    info->right_mini += 1;
            }
            else
            {
                if (real)
                    info->left_real += 1;
                else
                    info->left_mini += 1;
            }
            continue;
        }

        bool is_protected = real && (LineDefs[(size_t)seg->linedef]->flags & BSP_LF_PROTECT);

        if ((fa <= BSP_EPSILON || fb <= BSP_EPSILON) && is_protected) AddCost(info, 4000.0 * f);

        if (a > -BSP_EPSILON && b > -BSP_EPSILON)
        {
            if (real)
                info->right_real += 1;
            else
                info->right_mini += 1;

            // Ends that are on the line or at least BSP_NEAR_MISS away cost nothing extra.
            if ((a >= BSP_NEAR_MISS && b >= BSP_NEAR_MISS) || (a <= BSP_EPSILON && b >= BSP_NEAR_MISS) ||
                (b <= BSP_EPSILON && a >= BSP_NEAR_MISS))
                continue;

            info->near_misses += 1;
            double q;
            // An end on the line is left out of the divisor, which keeps q finite and above 1.
            // With factor 11 and the nearer end at half of BSP_NEAR_MISS, q is 2 and the charge
            // 100 * 11 * 3 = 3300.
            if (a <= BSP_EPSILON || b <= BSP_EPSILON)
                q = BSP_NEAR_MISS / std::max(a, b);
            else
                q = BSP_NEAR_MISS / std::min(a, b);
            AddCost(info, 100.0 * f * (q * q - 1));
            continue;
        }

        if (a < BSP_EPSILON && b < BSP_EPSILON)
        {
            if (real)
                info->left_real += 1;
            else
                info->left_mini += 1;

            if ((a <= -BSP_NEAR_MISS && b <= -BSP_NEAR_MISS) || (a >= -BSP_EPSILON && b <= -BSP_NEAR_MISS) ||
                (b >= -BSP_EPSILON && a <= -BSP_NEAR_MISS))
                continue;

            info->near_misses += 1;
            double q;
            if (a >= -BSP_EPSILON || b >= -BSP_EPSILON)
                q = -BSP_NEAR_MISS / std::min(a, b);
            else
                q = -BSP_NEAR_MISS / std::max(a, b);
            AddCost(info, 70.0 * f * (q * q - 1));
            continue;
        }

        // the partition splits this seg
        info->splits += 1;
        AddCost(info, is_protected ? 10000.0 * f : 100.0 * f);

        if (fa < BSP_NEAR_MISS || fb < BSP_NEAR_MISS)
        {
            info->end_splits += 1;
            // Both ends are at least BSP_EPSILON off the line here, on opposite sides, so the
            // division is sound.
            double q = BSP_NEAR_MISS / std::min(fa, fb);
            AddCost(info, 140.0 * f * (q * q - 1));
        }
    }

    for (int c = 0; c < 2; c++)
    {
        bsp_quad_c *child = node->children[c];
        if (child && !child->Empty())
            if (PartitionCostWorker(child, part, best_cost, info)) return true;
    }
    return false;
}

int64_t PartitionCost(bsp_quad_c *tree, bsp_seg_c *part, int64_t best_cost)
{
    bsp_cost_c info = {};
    if (PartitionCostWorker(tree, part, best_cost, &info)) return -1;
    // Minisegs don't count here: each side needs a real seg.
    if (info.left_real == 0 || info.right_real == 0) return -1;

    int64_t cost = info.cost;
    // 30 real segs against 10 add 2000; minisegs weigh half as much.
    cost += 100 * (int64_t)std::abs(info.left_real - info.right_real);
    cost += 50 * (int64_t)std::abs(info.left_mini - info.right_mini);
    if (part->DeltaX() != 0 && part->DeltaY() != 0) cost += 25;
    return cost;
}

// ---- partition choice ----

void FindFastCandidates(bsp_quad_c *node, int mx, int my, bsp_seg_c **horiz, int64_t *h_dist,
                        bsp_seg_c **vert, int64_t *v_dist)
{
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        if (seg->linedef < 0) continue;
        if (seg->DeltaY() == 0)
        {
            int64_t d = std::llabs(BspTrunc64(seg->StartY()) - my);
            // The distance is read only once a candidate is set, so callers must pass null
            // pointers at first; ties keep the earlier seg.
            if (!*horiz || d < *h_dist)
            {
                *horiz = seg;
                *h_dist = d;
            }
        }
        if (seg->DeltaX() == 0)
        {
            int64_t d = std::llabs(BspTrunc64(seg->StartX()) - mx);
            if (!*vert || d < *v_dist)
            {
                *vert = seg;
                *v_dist = d;
            }
        }
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            FindFastCandidates(node->children[c], mx, my, horiz, h_dist, vert, v_dist);
}

// The search as plainly stated: every real seg in traversal order, each costed with PartitionCost
// against the best so far; the first of the lowest cost wins.
void PlainSearch(bsp_quad_c *tree, bsp_quad_c *node, bsp_seg_c **best, int64_t *best_cost)
{
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        if (seg->linedef < 0) continue;
        // Costs cover the whole tree, while node is just the part whose segs are being tried.
        int64_t c = PartitionCost(tree, seg, *best_cost);
        if (c >= 0 && c < *best_cost)
        {
            *best = seg;
            *best_cost = c;
        }
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            PlainSearch(tree, node->children[c], best, best_cost);
}
