#pragma once

namespace fuzz {

// An object as `built` is, for one input. Rule sets are the case: building one clears every row
// of its grids, and a new copy asks the sanitizer's allocator for fresh (filled) pages, both far
// more work than a load. The object returned is assigned from `built` in place and so keeps the
// storage of the previous input. `Slot` tells apart objects of one type that an input needs at
// the same time.
template <int Slot, class T>
T& Fresh(const T& built) {
    static T work = built;
    work = built;
    return work;
}

}  // namespace fuzz
