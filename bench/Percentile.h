// The value at fraction p (0..1) of a bench's samples, nearest rank; 0 for none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchsupport {

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

} // namespace benchsupport
