#include "graphics/device/pass_difference.h"

#include <algorithm>

namespace rv::graphics {

namespace {

// Above this many pairs of unmatched commands, the middle of the two lists is
// taken as changed whole rather than matched.
constexpr std::size_t kMostPairs = 1u << 16;

}  // namespace

bool PassDifference::Find(const Pass& before, const Pass& now, const IntRect& target, DirtyRegion* region) {
    region->Clear();
    if (target.x != 0 || target.y != 0 || !now.CoversFirst(target.w, target.h)) return false;
    const std::vector<PassCommand>& commands = now.Commands();
    const std::size_t n = before.Commands().size(), m = commands.size();
    std::size_t first = 0, last = 0;
    IntRect changed;
    while (first < n && first < m && Match(before, first, now, first, &changed)) {
        region->Add(changed);
        ++first;
    }
    while (last < n - first && last < m - first && Match(before, n - 1 - last, now, m - 1 - last, &changed)) {
        region->Add(changed);
        ++last;
    }
    MatchMiddle(before, first, n - last, now, first, m - last, region);
    return true;
}

// A command of a texture that changed since only in part matches, with that
// part (on the target) in *changed.
bool PassDifference::Match(const Pass& before, std::size_t i, const Pass& now, std::size_t j, IntRect* changed) {
    *changed = {0, 0, 0, 0};
    if (now.SameCommand(j, before, i)) return true;
    if (!now.SameButContent(j, before, i)) return false;
    // The textures of `now` are all there: one changed or gone while the pass
    // read it ends the pass at once, so that it is never drawn in part.
    IntRect texels;
    const PassCommand& command = now.Commands()[j];
    return command.texture && command.texture->ChangedSince(before.Commands()[i].content, &texels) &&
           now.ScreenAreaOf(j, texels, changed);
}

// The longest common run of equal commands in order (dynamic programming over
// the middle); what is left out on either side is changed.
void PassDifference::MatchMiddle(const Pass& before, std::size_t beforeFirst, std::size_t beforeEnd,
                                 const Pass& now, std::size_t nowFirst, std::size_t nowEnd, DirtyRegion* region) {
    const std::size_t rows = beforeEnd - beforeFirst, columns = nowEnd - nowFirst;
    const std::vector<PassCommand>& old = before.Commands();
    const std::vector<PassCommand>& fresh = now.Commands();
    if (rows == 0 || columns == 0 || rows * columns > kMostPairs) {
        for (std::size_t i = beforeFirst; i < beforeEnd; ++i) region->Add(old[i].bounds);
        for (std::size_t j = nowFirst; j < nowEnd; ++j) region->Add(fresh[j].bounds);
        return;
    }
    // lengths_[i * (columns + 1) + j]: the longest match of old[i..] and fresh[j..].
    const std::size_t stride = columns + 1;
    lengths_.assign((rows + 1) * stride, 0);
    IntRect changed;
    auto same = [&](std::size_t i, std::size_t j) { return Match(before, beforeFirst + i, now, nowFirst + j, &changed); };
    for (std::size_t i = rows; i-- > 0;)
        for (std::size_t j = columns; j-- > 0;)
            lengths_[i * stride + j] = same(i, j) ? uint16_t(lengths_[(i + 1) * stride + j + 1] + 1)
                                                  : std::max(lengths_[(i + 1) * stride + j], lengths_[i * stride + j + 1]);
    std::size_t i = 0, j = 0;
    while (i < rows && j < columns) {
        if (same(i, j)) {
            region->Add(changed);
            ++i, ++j;
        } else if (lengths_[(i + 1) * stride + j] >= lengths_[i * stride + j + 1]) {
            region->Add(old[beforeFirst + i++].bounds);
        } else {
            region->Add(fresh[nowFirst + j++].bounds);
        }
    }
    for (; i < rows; ++i) region->Add(old[beforeFirst + i].bounds);
    for (; j < columns; ++j) region->Add(fresh[nowFirst + j].bounds);
}

}  // namespace rv::graphics
