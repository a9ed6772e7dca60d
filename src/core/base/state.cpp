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
QStringList LUMO_IP;
QMutex LUMO_IP_LOCK;
std::atomic<int> SCAN{0};
QStringList KNX_BUFF;
QMutex KNX_BUFF_LOCK;
QStringList LUMO_BUFF;
QMutex LUMO_BUFF_LOCK;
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
  LUMO_IP.clear();
  SCAN = 0;
  KNX_BUFF.clear();
  LUMO_BUFF.clear();
  OPT_DEF = Ordered::object();
  OPT_SW = Ordered::object();
  SEL_FIRST.reset();
}

