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

#include "core/base/ordered_map.h"

// Ordered records: insertion order is display order (project tree, pages, library tables).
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

extern QString OPTIONS;  // controller options text; GUI thread only
extern QStringList ESF;  // ETS address entries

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

extern SharedTexts LUMO_IP;               // controllers found by the current scan
extern std::atomic<int> SCAN;             // scan probes still running
extern std::optional<QString> SEL_FIRST;  // "cn" or "dl"; none until the first Connect or Dl

extern const QString PASS_NUM;
extern const QString PASS_L;
extern const QString PASS_l;

// The initial values of the shared state.
void InitSharedState(const QString& appPath);

// UTF-8 conversions between the ordered records and Qt texts.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
