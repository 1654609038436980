/*
 * Maps the rows of the 17-row history list to member indexes, with the highest index on the top
 * row.
 */
#include "trace/MessageHistory.h"

#include <algorithm>

namespace kivplus {

int historyMemberOfRow(int members, int position, int row)
{
    if (row < 0 || row >= kHistoryRows)
        return -1;
    // The scroll position is clamped first. With 20 members at position 2, row 0 shows 17 and row
    // 16 shows 1.
    const int member = members - 1 - std::clamp(position, 0, historyScrollMaximum(members)) - row;
    return member >= 0 && member < members ? member : -1;
}

std::vector<int> historyRows(int members, int position)
{
    std::vector<int> rows;
    for (int row = 0; row < kHistoryRows; ++row) {
        const int member = historyMemberOfRow(members, position, row);
        if (member < 0)
            break;
        rows.push_back(member);
    }
    return rows;
}

} // namespace kivplus
