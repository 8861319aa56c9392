#include "merge_base_choice.h"

MergeBaseChoice ChooseMergeBase(const FileVersions& versions, const MergeSide& one,
                                const MergeSide& other) {
    static_cast<void>(versions);
    static_cast<void>(one);
    static_cast<void>(other);
    return {};
}
