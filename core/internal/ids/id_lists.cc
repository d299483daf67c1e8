/*
 * Inverts lists through group_by_key: with three ids, lists {2, 0} and {2} become {0}, {} and {0,
 * 1}.
 */
#include "core/internal/ids/id_lists.h"

namespace pc::internal {

id_lists invert(const id_lists& lists, std::size_t id_count) {
  return group_by_key(id_count, [&](auto emit) {
    for (std::size_t list = 0; list < lists.size(); ++list)
      for (std::uint32_t id : lists[list])
        emit(id, static_cast<std::uint32_t>(list));
  });
}

}  // namespace pc::internal
