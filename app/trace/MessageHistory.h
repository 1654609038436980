#pragma once

#include <vector>

namespace kivplus {

// The message history window's list: 17 rows of the members (log indexes in
// the order given), newest first, scrolled by a position.
inline constexpr int kHistoryRows = 17;

inline int historyScrollMaximum(int members) { return members > kHistoryRows ? members - kHistoryRows : 0; }
inline bool historyScrollBarShown(int members) { return members > kHistoryRows; }
// Index into the members of list row `row` at the scroll position; -1 when
// the row shows nothing.
int historyMemberOfRow(int members, int position, int row);
// The member indexes the list shows, top row first.
std::vector<int> historyRows(int members, int position);

} // namespace kivplus
