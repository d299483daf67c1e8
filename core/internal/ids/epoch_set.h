// A set of dense ids that is emptied in constant time. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_EPOCH_SET_H_
#define PRESERVATION_CORE_INTERNAL_IDS_EPOCH_SET_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::internal {

// Ids below a fixed capacity; an id is a member when its stamp equals the
// current epoch, so clear() costs nothing but a counter. Also counts the
// members not yet marked reached, so that a computation that looks for all
// of them can stop as soon as it has found them.
class epoch_set {
 public:
  explicit epoch_set(std::size_t capacity = 0) : stamp_(capacity, 0) {}

  std::size_t capacity() const { return stamp_.size(); }
  // Empties the set.
  void clear();
  // REQUIRES: id < capacity().
  bool contains(std::uint32_t id) const {
    assert(id < stamp_.size());
    return stamp_[id] == epoch_;
  }
  // Inserts id; returns false when it was already a member.
  // REQUIRES: id < capacity().
  bool insert(std::uint32_t id) {
    if (contains(id)) return false;
    stamp_[id] = epoch_;
    ++remaining_;
    return true;
  }
  // Marks id reached when it is a member.
  // REQUIRES: id < capacity(), and id was not marked reached since it was
  // inserted.
  void reached(std::uint32_t id) {
    if (contains(id)) {
      assert(remaining_ > 0);
      --remaining_;
    }
  }
  // Removes a member not yet reached, so that reaching it later counts for
  // nothing.
  // REQUIRES: id < capacity(), and id is not a member marked reached.
  void erase(std::uint32_t id) {
    if (contains(id)) {
      assert(remaining_ > 0);
      stamp_[id] = 0;
      --remaining_;
    }
  }
  // The number of members inserted and not yet reached nor erased.
  std::size_t remaining() const { return remaining_; }

 private:
  std::vector<std::uint32_t> stamp_;
  std::uint32_t epoch_ = 1;
  std::size_t remaining_ = 0;
};

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_EPOCH_SET_H_
