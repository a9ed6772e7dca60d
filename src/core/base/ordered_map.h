#pragma once
// The object type of the ordered records: members in one vector in insertion order; maps of
// more than a few members also keep a hash index over it, so lookup and insert take constant
// time at any size. Most maps of a project (the parameters of a device, a page's fields) have
// a handful of members: they are searched along the vector, without an index to build, hash
// and free. Members are moved, never copied, when the vector grows. A key met again keeps its
// first position. Comparisons follow the member order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ordered_detail {

template <class Key, class Value, class /*Compare*/, class /*Allocator*/>
class Map {
  // Keys are looked for as views: a literal or a view needs no string made first.
  template <class K>
  using Viewable = std::enable_if_t<std::is_convertible_v<const K&, std::string_view>>;

 public:
  using key_type = Key;
  using mapped_type = Value;
  // Not a pair with a const key, so that members can be moved when the vector grows; keys
  // are never written through an iterator.
  using value_type = std::pair<Key, Value>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using pointer = value_type*;
  using const_pointer = const value_type*;
  using allocator_type = std::allocator<value_type>;
  using key_compare = std::less<>;  // asked for by the records' traits, never used to compare
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  // Up to this many members a map is searched along its vector.
  static constexpr size_type kLinear = 8;

  Map() = default;
  template <class InputIt>
  Map(InputIt first, InputIt last) {
    insert(first, last);
  }

  iterator begin() noexcept { return members_.begin(); }
  iterator end() noexcept { return members_.end(); }
  const_iterator begin() const noexcept { return members_.begin(); }
  const_iterator end() const noexcept { return members_.end(); }
  const_iterator cbegin() const noexcept { return members_.cbegin(); }
  const_iterator cend() const noexcept { return members_.cend(); }

  bool empty() const noexcept { return members_.empty(); }
  size_type size() const noexcept { return members_.size(); }
  size_type max_size() const noexcept { return std::min<size_type>(members_.max_size(), kNone - 1); }

  void reserve(size_type count) {
    members_.reserve(count);
    count = std::max(count, size());
    if (count > kLinear && 2 * count > index_.size()) Reindex(count);
  }

  void clear() noexcept {
    members_.clear();
    index_.clear();
  }

  template <class K, class = Viewable<K>>
  iterator find(const K& key) {
    return begin() + static_cast<difference_type>(Position(key));
  }
  template <class K, class = Viewable<K>>
  const_iterator find(const K& key) const {
    return begin() + static_cast<difference_type>(Position(key));
  }
  template <class K, class = Viewable<K>>
  size_type count(const K& key) const {
    return Position(key) != size() ? 1 : 0;
  }

  template <class K, class = Viewable<K>>
  Value& at(const K& key) {
    const size_type at = Position(key);
    if (at == size()) throw std::out_of_range("key not found");
    return members_[at].second;
  }
  template <class K, class = Viewable<K>>
  const Value& at(const K& key) const {
    const size_type at = Position(key);
    if (at == size()) throw std::out_of_range("key not found");
    return members_[at].second;
  }

  template <class K, class = Viewable<K>>
  Value& operator[](K&& key) {
    return try_emplace(std::forward<K>(key)).first->second;
  }

  // The value is made only when the key is new.
  template <class K, class... Args, class = Viewable<K>>
  std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
    const std::string_view view(key);
    const bool indexed = !index_.empty();
    const std::size_t hash = indexed ? Hash(view) : 0;
    const size_type at = Position(view, hash);
    if (at != size()) return {begin() + static_cast<difference_type>(at), false};
    Append(indexed, hash, std::forward<K>(key), std::forward<Args>(args)...);
    return {end() - 1, true};
  }
  template <class K, class... Args, class = Viewable<K>>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    return try_emplace(std::forward<K>(key), std::forward<Args>(args)...);
  }
  std::pair<iterator, bool> insert(const value_type& member) { return try_emplace(member.first, member.second); }
  template <class InputIt>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) try_emplace(first->first, first->second);
  }

  // A key met again keeps its place and takes the new value.
  template <class K, class M, class = Viewable<K>>
  std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
    auto done = try_emplace(std::forward<K>(key), std::forward<M>(value));
    if (!done.second) done.first->second = std::forward<M>(value);
    return done;
  }

  // Erasing keeps the order of the members after it, as the vector shifts them.
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(iterator pos) { return erase(const_iterator(pos)); }
  iterator erase(const_iterator first, const_iterator last) {
    const difference_type at = first - cbegin();
    members_.erase(first, last);
    if (!index_.empty()) Reindex(size());
    return begin() + at;
  }
  template <class K, class = Viewable<K>>
  size_type erase(const K& key) {
    const size_type at = Position(key);
    if (at == size()) return 0;
    erase(cbegin() + static_cast<difference_type>(at));
    return 1;
  }

  friend bool operator==(const Map& a, const Map& b) { return a.members_ == b.members_; }
  friend bool operator!=(const Map& a, const Map& b) { return a.members_ != b.members_; }
  friend bool operator<(const Map& a, const Map& b) { return a.members_ < b.members_; }
  friend bool operator<=(const Map& a, const Map& b) { return a.members_ <= b.members_; }
  friend bool operator>(const Map& a, const Map& b) { return a.members_ > b.members_; }
  friend bool operator>=(const Map& a, const Map& b) { return a.members_ >= b.members_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // A place of the index: the member's position and the low half of its key's hash, which
  // spares comparing keys that only share a place.
  struct Slot {
    std::uint32_t at = kNone;
    std::uint32_t hash = 0;
  };

  static std::size_t Hash(std::string_view key) noexcept { return std::hash<std::string_view>()(key); }

  size_type Position(std::string_view key) const { return Position(key, index_.empty() ? 0 : Hash(key)); }
  // The member's position, or size() when the key is not there; `hash` is the key's when the
  // map has an index.
  size_type Position(std::string_view key, std::size_t hash) const {
    if (index_.empty()) {
      for (size_type i = 0; i < members_.size(); ++i)
        if (std::string_view(members_[i].first) == key) return i;
      return size();
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t place = hash & mask;; place = (place + 1) & mask) {
      const Slot& slot = index_[place];
      if (slot.at == kNone) return size();
      if (slot.hash == static_cast<std::uint32_t>(hash) && std::string_view(members_[slot.at].first) == key)
        return slot.at;
    }
  }

  // `hash` is the key's when `hashed`. The index grows before the member goes in, so that a
  // failure leaves the map as it was.
  template <class K, class... Args>
  void Append(bool hashed, std::size_t hash, K&& key, Args&&... args) {
    const size_type n = size() + 1;
    if (n > kLinear && 2 * n > index_.size()) {
      Reindex(n);
      hashed = false;
    }
    members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    if (!index_.empty()) Place(static_cast<std::uint32_t>(n - 1), hashed ? hash : Hash(members_.back().first));
  }

  void Place(std::uint32_t at, std::size_t hash) noexcept {
    const std::size_t mask = index_.size() - 1;
    std::size_t place = hash & mask;
    while (index_[place].at != kNone) place = (place + 1) & mask;
    index_[place] = {at, static_cast<std::uint32_t>(hash)};
  }

  // An index for `count` members (no fewer than there are), at most half full, holding the
  // members there are.
  void Reindex(size_type count) {
    if (count <= kLinear) {
      index_.clear();
      index_.shrink_to_fit();
      return;
    }
    std::size_t places = 16;
    while (places < 2 * count) places *= 2;
    if (places == index_.size()) {
      // After an erase: the same places, emptied.
      std::fill(index_.begin(), index_.end(), Slot());
    } else {
      std::vector<Slot> fresh(places);
      index_.swap(fresh);
    }
    for (size_type i = 0; i < members_.size(); ++i) Place(static_cast<std::uint32_t>(i), Hash(members_[i].first));
  }

  std::vector<value_type> members_;
  std::vector<Slot> index_;  // empty while the map is searched along its vector
};

}  // namespace ordered_detail
