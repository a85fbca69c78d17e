/*
 * Keeps a ring of the last eight content changes, so that a reader holding an old content number
 * can learn which texels changed since, by walking back from the newest.
 */
#include "graphics/device/texture.h"

namespace rv::graphics {

void Texture::Change(uint64_t next, const IntRect& area) {
    if (area.Empty()) {
        // An unknown area makes the older steps useless, so the history restarts empty.
        count_ = 0;
    } else {
        changes_[next_] = {content, area};
        next_ = (next_ + 1) % kKept;
        if (count_ < kKept) ++count_;
    }
    content = next;
}

bool Texture::ChangedSince(uint64_t since, IntRect* area) const {
    if (since == content) {
        *area = {0, 0, 0, 0};
        return true;
    }
    IntRect changed{0, 0, 0, 0};
    for (int k = 1; k <= count_; ++k) {
        const Changed& change = changes_[(next_ + kKept - k) % kKept];
        changed = Union(changed, change.area);
        if (change.from == since) {
            *area = changed;
            return true;
        }
    }
    return false;
}

}  // namespace rv::graphics
