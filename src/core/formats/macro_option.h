#pragma once
// The macro payload ("macro|SET:VAL:OPT,..."): reading it into step rows, checking the rows
// and writing the payload back. Widget-free: the macro editor draws and reads its table only.

#include <QString>
#include <QVector>

#include "core/base/state.h"

namespace macro_option {

// Rows 1 to 50 of the step table.
constexpr int kSteps = 50;

// The text a refused field is replaced by; it never passes a check.
extern const QString kErrorMark;

// One step: group address, value and value kind, as the table shows them.
struct Step {
  QString set;
  QString val;
  QString opt;
  bool operator==(const Step& o) const { return set == o.set && val == o.val && opt == o.opt; }
};

// The step a row shows when the payload gives it none: no address, "0", "bit".
Step EmptyStep();

// Exactly kSteps rows: entry n (from 0) fills row n + 1; a missing entry, or one that is not
// exactly three ":"-separated fields, gives the empty step. Entries after the 50th are dropped.
QVector<Step> ReadSteps(const QString& payload);

// The checked form of one row: the address or the error mark, the value as typed, "0" or the
// error mark, and one of the four kinds. `error` tells whether an error mark was put in.
struct Checked {
  Step step;
  bool error = false;
};
Checked CheckStep(const Step& row);

// The payload of a table: the checked steps of the rows whose address is not empty, in order,
// joined by ","; `error` when any of them holds an error mark.
struct Built {
  QString payload;
  bool error = false;
};
Built BuildPayload(const QVector<Step>& rows);

// The name column for an address: "SET " or "STATE " and zone.room.device.parameter of the
// first parameter of the project tree that uses it (its SET before its STATE); empty when none
// does or the address is empty. Throws Error for a device record without INST.
QString StepName(const Ordered& devices, const QString& address);

}  // namespace macro_option
