/*
 * Holds the program-wide values and gives them their starting contents in one call. The plain
 * globals have no lock, so InitSharedState must run before other threads use them. SCAN is atomic
 * and SharedTexts takes its own lock, so those two can be used across threads.
 */
#include "core/base/state.h"

QString APP_PATH;
QString VER;
Ordered DEVICES = Ordered::object();
Ordered PARA = Ordered::object();
Ordered CODE = Ordered::object();
Ordered MIX = Ordered::object();
Ordered OPT_DEF = Ordered::object();
Ordered OPT_SW = Ordered::object();
QString OPTIONS;
QStringList ESF;
SharedTexts LUMO_IP;
std::atomic<int> SCAN{0};
std::optional<QString> SEL_FIRST;

const QString PASS_NUM = QStringLiteral("0123456789");
const QString PASS_L = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM");
const QString PASS_l = QStringLiteral("qwertyuiopasdfghjklzxcvbnm");

void InitSharedState(const QString& appPath) {
  APP_PATH = appPath;
  VER = QStringLiteral("2.33");
  DEVICES = Ordered::object();
  PARA = Ordered::object();
  CODE = Ordered::object();
  MIX = Ordered::object();
  OPTIONS.clear();
  ESF.clear();
  LUMO_IP.Clear();
  SCAN = 0;
  OPT_DEF = Ordered::object();
  OPT_SW = Ordered::object();
  SEL_FIRST.reset();
}

void SharedTexts::Append(const QString& text) {
  std::lock_guard<std::mutex> guard(lock_);
  texts_.append(text);
}

void SharedTexts::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  texts_.clear();
}

QStringList SharedTexts::Texts() const {
  std::lock_guard<std::mutex> guard(lock_);
  // The copy is made while the guard is still held, so no Append can change the list halfway. The
  // strings in it stay implicitly shared.
  return UnsharedCopy(texts_);
}

QStringList UnsharedCopy(const QStringList& list) {
  QStringList copy;
  copy.reserve(list.size());
  for (const QString& text : list) copy.append(text);
  return copy;
}
