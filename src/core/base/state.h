#pragma once
// Program-wide state shared by the windows and worker threads.
// Names follow the system's own (upper case for program-level values).

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstddef>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <tsl/ordered_map.h>

// Ordered records: insertion order is display order (project tree, pages, library tables).
// Members sit in one vector in insertion order beside a hash index, so lookup and insert take
// constant time; a key met again keeps its first position and takes the new value. Lookups by
// a literal or a view need no temporary string.
namespace ordered_detail {
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
};
struct KeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
// The object type of the ordered records: tsl's ordered map (hash index over a vector of
// pairs, so members are moved, never copied, when the vector grows), seen through iterators
// that hand out the pair itself, as nlohmann's records expect of their object type. The pairs
// are never const objects, so dropping the const of tsl's view of them is sound; keys are not
// written through them.
template <class Key, class Value, class /*Compare*/, class /*Allocator*/>
class Map
    : public tsl::ordered_map<Key, Value, KeyHash, KeyEqual, std::allocator<std::pair<Key, Value>>,
                              std::vector<std::pair<Key, Value>>> {
  using Base = tsl::ordered_map<Key, Value, KeyHash, KeyEqual, std::allocator<std::pair<Key, Value>>,
                                std::vector<std::pair<Key, Value>>>;

 public:
  using key_compare = std::less<>;  // asked for by nlohmann's traits, never used to compare
  using value_type = std::pair<Key, Value>;
  using const_iterator = typename Base::const_iterator;

  class iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::pair<Key, Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = value_type*;
    using reference = value_type&;

    iterator() = default;
    explicit iterator(typename Base::iterator it) : it_(it) {}
    reference operator*() const { return const_cast<reference>(*it_); }
    pointer operator->() const { return &**this; }
    iterator& operator++() { ++it_; return *this; }
    iterator operator++(int) { iterator old = *this; ++it_; return old; }
    iterator& operator--() { --it_; return *this; }
    iterator operator--(int) { iterator old = *this; --it_; return old; }
    bool operator==(const iterator& other) const { return it_ == other.it_; }
    bool operator!=(const iterator& other) const { return it_ != other.it_; }
    operator const_iterator() const { return const_iterator(it_); }
    typename Base::iterator base() const { return it_; }

   private:
    typename Base::iterator it_{};
  };

  using Base::Base;

  iterator begin() { return iterator(Base::begin()); }
  iterator end() { return iterator(Base::end()); }
  const_iterator begin() const { return Base::begin(); }
  const_iterator end() const { return Base::end(); }

  template <class K>
  iterator find(const K& key) { return iterator(Base::find(key)); }
  template <class K>
  const_iterator find(const K& key) const { return Base::find(key); }

  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    auto done = Base::emplace(std::forward<Args>(args)...);
    return {iterator(done.first), done.second};
  }
  std::pair<iterator, bool> insert(const value_type& value) {
    auto done = Base::insert(value);
    return {iterator(done.first), done.second};
  }
  template <class InputIt>
  void insert(InputIt first, InputIt last) { Base::insert(first, last); }

  iterator erase(iterator pos) { return iterator(Base::erase(pos.base())); }
  iterator erase(iterator first, iterator last) { return iterator(Base::erase(first.base(), last.base())); }
  template <class K>
  size_t erase(const K& key) { return Base::erase(key); }
};
}  // namespace ordered_detail
using Ordered = nlohmann::basic_json<ordered_detail::Map>;

extern QString APP_PATH;  // program folder followed by "/"
extern QString VER;       // "2.33"

// Device library tables, filled once by the library load and only read afterwards.
extern Ordered DEVICES;
extern Ordered PARA;
extern Ordered CODE;
extern Ordered MIX;
extern Ordered OPT_DEF;
extern Ordered OPT_SW;

extern QString OPTIONS;                 // controller options text; GUI thread only
extern QStringList ESF;                 // ETS address entries

// Texts that several threads add to and read; every access takes the list's own lock.
class SharedTexts {
 public:
  void Append(const QString& text);
  void Clear();
  // A copy, in the order of appending.
  QStringList Texts() const;

 private:
  mutable std::mutex lock_;
  QStringList texts_;
};

// A copy with a list storage of its own, for a list that another thread goes on growing under
// its lock: the copy shares no storage whose reference count that thread would read unlocked.
QStringList UnsharedCopy(const QStringList& list);

extern SharedTexts LUMO_IP;             // controllers found by the current scan
extern std::atomic<int> SCAN;           // scan probes still running
extern std::optional<QString> SEL_FIRST;  // "cn" or "dl"; none until the first Connect or Dl

extern const QString PASS_NUM;
extern const QString PASS_L;
extern const QString PASS_l;

// The initial values of the shared state.
void InitSharedState(const QString& appPath);

// UTF-8 conversions between the ordered records and Qt texts.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
