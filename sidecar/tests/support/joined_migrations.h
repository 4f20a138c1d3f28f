#pragma once
// The migrations a test's store needs, from the lists of the parts it exercises, in order.

#include "store/migrations.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace quillarby::sidecar::testing {

inline std::vector<Migration>
joined_migrations(std::initializer_list<std::span<const Migration>> lists) {
    std::vector<Migration> all;
    for (const auto& list : lists) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

} // namespace quillarby::sidecar::testing
