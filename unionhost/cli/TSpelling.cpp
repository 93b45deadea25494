/*
 * Finds the candidate a mistyped word most likely meant: Nearest takes a candidate the word
 * begins, or else the one with the smallest Distance within a limit.
 */
#include "unionhost/cli/TSpelling.h"

#include <algorithm>

namespace NQOVKSV20 {

std::size_t TSpelling::Distance(const std::string& from, const std::string& to)
{
    // Optimal string alignment: three rows of the edit table.
    std::vector<std::size_t> before(to.size() + 1), previous(to.size() + 1), current(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t cost = from[i - 1] == to[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two swapped neighbours cost one edit, not two: "dirft" is at distance 1 from
            // "drift".
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        // Rotates the rows, so the finished row ends in previous, where the return reads it.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[to.size()];
}

std::string TSpelling::Nearest(const std::string& word, const std::vector<std::string>& candidates)
{
    if (word.empty()) {
        return std::string();
    }
    std::string nearest;
    // The comparison below is strict, so five letters allow one edit and six allow two.
    std::size_t best = std::max<std::size_t>(1, word.size() / 3) + 1;
    for (const std::string& candidate : candidates) {
        if (candidate.compare(0, word.size(), word) == 0) {
            return candidate;
        }
        const std::size_t distance = Distance(word, candidate);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

} // namespace NQOVKSV20
