/*
 * Converts the macro payload to a fixed table of steps and back, and finds the project parameter
 * behind an address. ReadSteps takes fields as they stand; the rules apply on the way out, where
 * BuildPayload runs CheckStep on each row that has an address. A refused field does not stop the
 * build: its error mark goes into the payload and the error flag is set, so the caller has to look
 * at the flag before using the text.
 */
#include "core/formats/macro_option.h"

#include <QStringList>
#include <optional>

#include "core/base/trace.h"
#include "core/formats/port_rules.h"

namespace macro_option {

const QString kErrorMark = QStringLiteral("ошибка");

namespace {

const QString kBit = QStringLiteral("bit");
const QString kByte = QStringLiteral("byte");
const QString kTwoBytes = QStringLiteral("2bytes");
const QString kT = QStringLiteral("T");

bool AllDigits(const QString& text) {
  // Empty counts as no digits, which makes "5." no decimal number.
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A decimal number compared with 0 and 50 without rounding: whole part through the whole-number
// rule, an optional "." and digits after it. Below 0: -1, within: 0, above 50: 1; none when the
// text is no decimal number.
std::optional<int> CompareTemperature(const QString& text) {
  const QString t = text.trimmed();
  const int dot = t.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? t : t.left(dot);
  bool fraction = false;
  if (dot >= 0) {
    const QString digits = t.mid(dot + 1);
    // WholeNumber would trim a blank before the dot, so "5 .5" has to be refused here.
    if (!AllDigits(digits) || whole.trimmed() != whole) return std::nullopt;
    // Only a digit other than 0 makes a fraction: "50.0" is still within the range, "50.01" is
    // above it.
    for (const QChar c : digits) fraction = fraction || c != QLatin1Char('0');
  }
  const std::optional<qint64> n = WholeNumber(whole);
  if (!n) return std::nullopt;
  // The sign is read from the text because "-0" parses to 0. This way "-0.5" is below the range,
  // while "-0.0" is within it.
  const bool negative = whole.startsWith(QLatin1Char('-'));
  if (*n > 50 || (*n == 50 && fraction)) return 1;
  if (*n < 0 || (negative && fraction)) return -1;
  return 0;
}

// A whole-number value of the kinds "byte" and "2bytes": kept, "0" outside 0..top, or none
// when the text is no whole number.
std::optional<QString> WholeValue(const QString& text, qint64 top) {
  const std::optional<qint64> n = WholeNumber(text);
  if (!n) return std::nullopt;
  // Out of range is corrected, not refused: for a top of 255, "300" gives "0" without an error,
  // while "abc" gives none. A value in range keeps its typed form, such as "+5".
  if (*n > top || *n < 0) return QStringLiteral("0");
  return text;
}

}  // namespace

Step EmptyStep() { return Step{QString(), QStringLiteral("0"), kBit}; }

QVector<Step> ReadSteps(const QString& payload) {
  QVector<Step> rows(kSteps, EmptyStep());
  const QStringList entries = payload.split(QLatin1Char(','));
  for (int i = 0; i < kSteps && i < entries.size(); ++i) {
    const QStringList fields = entries[i].split(QLatin1Char(':'));
    // An empty payload splits into one entry with one field, so it leaves all rows at the empty
    // step.
    if (fields.size() == 3) rows[i] = Step{fields[0], fields[1], fields[2]};
  }
  return rows;
}

Checked CheckStep(const Step& row) {
  Checked out;
  out.step.set = row.set;
  // A text that passes holds only digits, signs, blanks and its two slashes, so it cannot bring a
  // "," or ":" into the payload.
  if (!IsGroupAddress(row.set)) {
    out.step.set = kErrorMark;
    out.error = true;
  }

  // The value is judged by the kind the row shows, before the kind itself is corrected.
  const QString& kind = row.opt;
  std::optional<QString> val;
  if (kind == kBit) {
    val = row.val == QLatin1String("0") || row.val == QLatin1String("1") ? row.val : QStringLiteral("0");
  } else if (kind == kByte) {
    val = WholeValue(row.val, 255);
  } else if (kind == kTwoBytes) {
    val = WholeValue(row.val, 65535);
  } else if (kind == kT) {
    if (const std::optional<int> c = CompareTemperature(row.val)) val = *c == 0 ? row.val : QStringLiteral("0");
  } else {
    // No number rule: taken as typed, unless it would split the payload at the next load.
    const bool breaks =
        row.val.contains(QLatin1Char(',')) || row.val.contains(QLatin1Char(':')) || row.val.contains(QLatin1Char('|'));
    if (!breaks) val = row.val;
  }
  if (val) {
    out.step.val = *val;
  } else {
    out.step.val = kErrorMark;
    out.error = true;
  }

  // An unknown kind becomes "bit" without setting the error flag, and the value accepted above is
  // kept: kind "x" with value "7" gives "7" and "bit".
  out.step.opt = kind == kBit || kind == kByte || kind == kTwoBytes || kind == kT ? kind : kBit;
  return out;
}

Built BuildPayload(const QVector<Step>& rows) {
  Built out;
  QStringList steps;
  for (const Step& row : rows) {
    // Skipped rows leave no gap in the payload. Since ReadSteps fills by position, steps in rows 1
    // and 3 come back in rows 1 and 2.
    if (row.set.isEmpty()) continue;
    const Checked c = CheckStep(row);
    out.error = out.error || c.error;
    steps << c.step.set + QLatin1Char(':') + c.step.val + QLatin1Char(':') + c.step.opt;
  }
  out.payload = steps.join(QLatin1Char(','));
  return out;
}

QString StepName(const Ordered& devices, const QString& address) {
  if (address.isEmpty()) return QString();
  const std::string wanted = S(address);
  // A missing key or a value that is not a text is simply no match.
  auto uses = [&wanted](const Ordered& param, const char* key) {
    auto it = param.find(key);
    return it != param.end() && it->is_string() && it->get_ref<const std::string&>() == wanted;
  };
  for (auto zone = devices.begin(); zone != devices.end(); ++zone) {
    for (auto room = zone->begin(); room != zone->end(); ++room) {
      for (auto device = room->begin(); device != room->end(); ++device) {
        auto inst = device->find("INST");
        // The search stops at the first match, so only device records reached before it can throw.
        if (inst == device->end() || !inst->is_object()) throw Error(QStringLiteral("a device record without INST"));
        for (auto param = inst->begin(); param != inst->end(); ++param) {
          if (!param->is_object()) continue;
          const QString path = Q(zone.key()) + '.' + Q(room.key()) + '.' + Q(device.key()) + '.' + Q(param.key());
          if (uses(*param, "SET")) return QStringLiteral("SET ") + path;
          if (uses(*param, "STATE")) return QStringLiteral("STATE ") + path;
        }
      }
    }
  }
  return QString();
}

}  // namespace macro_option
