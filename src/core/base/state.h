#pragma once
// Program-wide state shared by the windows and worker threads.
// Names follow the system's own (upper case for program-level values).

#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

#include <nlohmann/json.hpp>

// Ordered records: insertion order is display order (project tree, pages, library tables).
using Ordered = nlohmann::ordered_json;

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
extern QStringList LUMO_IP;             // controllers found by the current scan
extern QMutex LUMO_IP_LOCK;
extern std::atomic<int> SCAN;           // scan probes still running
extern QStringList KNX_BUFF;            // KNX monitor lines waiting to be drawn
extern QMutex KNX_BUFF_LOCK;
extern QStringList LUMO_BUFF;           // controller-event lines waiting to be drawn
extern QMutex LUMO_BUFF_LOCK;
extern std::optional<QString> SEL_FIRST;  // "cn" or "dl"; none until the first Connect or Dl

extern const QString PASS_NUM;
extern const QString PASS_L;
extern const QString PASS_l;

// The initial values of the shared state.
void InitSharedState(const QString& appPath);

// UTF-8 conversions between the ordered records and Qt texts.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
