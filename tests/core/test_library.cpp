// The library load: row kinds, the six tables, rings, replaced keys, missing columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>

#include "core/base/trace.h"
#include "core/model/library.h"
#include "library_rows.h"
#include "test_support.h"

namespace {

const std::vector<std::string> kColumns = {"NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "INST"};

std::vector<Ordered> Sheet(const std::vector<std::string>& columns,
                           std::initializer_list<std::vector<std::string>> rows) {
  return SheetRows(columns, rows);
}

std::vector<Ordered> Sheet(std::initializer_list<std::vector<std::string>> rows) { return Sheet(kColumns, rows); }

Ordered Parse(const char* json) { return Ordered::parse(json); }

std::string ErrorOf(const std::vector<Ordered>& rows) {
  try {
    FillLibrary(rows);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Library, EachRowKindFillsItsTable) {
  FillLibrary(Sheet({
      //   NAME       CODE          TYPE     SET    STATE  MIN     MAX      STEP    OPT   INST
      {"CODE", "light", "", "Управление", "Статус", "Мин.", "Макс.", "Шаг", "Опция", "Свет<>реле"},
      {"PARA", "on", "1", "x", "x", "", "", "", "", "ignored"},
      {"MIX", "macro,on", "1", "x", "", "", "", "", "macro", ""},
      {"OPT", "dir", "up", "ignored", "", "", "", "", "", "up,down"},
      {"Relay Реле", "light", "ignored", "", "", "", "", "", "", "on"},
  }));
  EXPECT_EQ(CODE, Parse(R"({"light": {"SET": "Управление", "STATE": "Статус", "MIN": "Мин.", "MAX": "Макс.",
                                      "STEP": "Шаг", "OPT": "Опция", "INST": "Свет<>реле"}})"));
  EXPECT_EQ(PARA, Parse(R"({"on": {"TYPE": "1", "SET": "x", "STATE": "x", "MIN": "", "MAX": "", "STEP": "",
                                   "OPT": ""}})"));
  EXPECT_EQ(MIX, Parse(R"({"macro,on": {"TYPE": "1", "SET": "x", "STATE": "", "MIN": "", "MAX": "",
                                        "STEP": "", "OPT": "macro"}})"));
  EXPECT_EQ(OPT_DEF, Parse(R"({"dir": "up"})"));
  EXPECT_EQ(OPT_SW, Parse(R"({"dir": {"down": "up", "up": "down"}})"));
  EXPECT_EQ(DEVICES, Parse(R"({"Relay Реле": {"CODE": "light", "INST": ["on"]}})"));
  // Key order of the entries is fixed, whatever the column order of the sheet.
  EXPECT_EQ(PARA["on"].begin().key(), "TYPE");
  EXPECT_EQ(DEVICES["Relay Реле"].begin().key(), "CODE");
}

TEST(Library, RowKindsMatchExactly) {
  FillLibrary(Sheet({
      {"para", "a", "", "", "", "", "", "", "", "x"},
      {"PARA ", "b", "", "", "", "", "", "", "", "y"},
      {" MIX", "c", "", "", "", "", "", "", "", "z"},
      {"", "d", "", "", "", "", "", "", "", "w"},
      {"Code", "e", "", "", "", "", "", "", "", "v"},
  }));
  EXPECT_TRUE(PARA.empty());
  EXPECT_TRUE(MIX.empty());
  EXPECT_TRUE(CODE.empty());
  EXPECT_EQ(DEVICES, Parse(R"({"para": {"CODE": "a", "INST": ["x"]}, "PARA ": {"CODE": "b", "INST": ["y"]},
                               " MIX": {"CODE": "c", "INST": ["z"]}, "": {"CODE": "d", "INST": ["w"]},
                               "Code": {"CODE": "e", "INST": ["v"]}})"));
}

TEST(Library, OnlyTemplatesAreCutAtTheFirstDot) {
  FillLibrary(Sheet({
      {"PARA", "p.1", "1.0", "0.5", "a.b.c", ".x", "15", "", "kind.1", ""},
      {"MIX", "tms_.x", "9.0", "", "", "5.0", "50.0", "", "", "", ""},
      {"CODE", "c.1", "", "1.0", "2.5", "", "", "", "", "i.n.f.o"},
      {"OPT", "o.1", "1.0", "", "", "", "", "", "", "1.0,2.0"},
      {"T.1", "light.1", "", "", "", "", "", "", "", "a.b,c"},
  }));
  // The keys stay whole; only the template fields lose what follows the first ".".
  EXPECT_EQ(PARA, Parse(R"({"p.1": {"TYPE": "1", "SET": "0", "STATE": "a", "MIN": "", "MAX": "15", "STEP": "",
                                    "OPT": "kind"}})"));
  EXPECT_EQ(MIX, Parse(R"({"tms_.x": {"TYPE": "9", "SET": "", "STATE": "", "MIN": "5", "MAX": "50", "STEP": "",
                                      "OPT": ""}})"));
  EXPECT_EQ(CODE["c.1"]["SET"], "1.0");
  EXPECT_EQ(CODE["c.1"]["STATE"], "2.5");
  EXPECT_EQ(CODE["c.1"]["INST"], "i.n.f.o");
  EXPECT_EQ(OPT_DEF, Parse(R"({"o.1": "1.0"})"));
  EXPECT_EQ(OPT_SW, Parse(R"({"o.1": {"2.0": "1.0", "1.0": "2.0"}})"));
  EXPECT_EQ(DEVICES, Parse(R"({"T.1": {"CODE": "light.1", "INST": ["a.b", "c"]}})"));
}

TEST(Library, OptionRings) {
  struct Case {
    std::string values;
    const char* ring;
  };
  const std::vector<Case> cases = {
      {"a,b,c", R"({"c": "a", "a": "b", "b": "c"})"},
      {"a", R"({"a": "a"})"},
      {"", R"({"": ""})"},
      {"a,b", R"({"b": "a", "a": "b"})"},
      // Repeated values: first position, last successor stored under it.
      {"a,b,a", R"({"a": "b", "b": "a"})"},
      {"a,b,a,c", R"({"c": "a", "a": "c", "b": "a"})"},
      {"x,x", R"({"x": "x"})"},
      // Blanks and empty pieces are values of their own.
      {"a, b,,a", R"({"a": " b", " b": "", "": "a"})"},
  };
  for (const Case& c : cases) {
    FillLibrary(Sheet({{"OPT", "r", "def", "", "", "", "", "", "", c.values}}));
    EXPECT_EQ(OPT_SW["r"], Parse(c.ring)) << "values \"" << c.values << "\"";
    // The order of the keys is part of the printed text, so compare it as well.
    EXPECT_EQ(OPT_SW["r"].dump(), Parse(c.ring).dump()) << "values \"" << c.values << "\"";
  }
}

TEST(Library, DeviceParameterListsSplitAtEveryComma) {
  FillLibrary(Sheet({
      {"A", "light", "", "", "", "", "", "", "", "on, brightness,,rgb,"},
      {"B", "light", "", "", "", "", "", "", "", ""},
  }));
  EXPECT_EQ(DEVICES["A"]["INST"], Parse(R"(["on", " brightness", "", "rgb", ""])"));
  EXPECT_EQ(DEVICES["B"]["INST"], Parse(R"([""])"));
}

TEST(Library, RepeatedKeysKeepFirstPositionAndTakeLastContent) {
  FillLibrary(Sheet({
      {"Relay", "light", "", "", "", "", "", "", "", "on"},
      {"Dimmer", "dimlight", "", "", "", "", "", "", "", "on,brightness"},
      {"PARA", "on", "1", "x", "x", "", "", "", "", ""},
      {"PARA", "brightness", "5", "x", "x", "0", "100", "", "", ""},
      {"OPT", "dir", "up", "", "", "", "", "", "", "up,down,stop"},
      {"Relay", "_relay", "", "", "", "", "", "", "", "on,x"},
      {"PARA", "on", "1", "", "", "", "", "", "ip", ""},
      {"OPT", "dir", "down", "", "", "", "", "", "", "down"},
  }));
  EXPECT_EQ(DEVICES.dump(), Parse(R"({"Relay": {"CODE": "_relay", "INST": ["on", "x"]},
                                      "Dimmer": {"CODE": "dimlight", "INST": ["on", "brightness"]}})")
                                .dump());
  EXPECT_EQ(PARA.dump(), Parse(R"({"on": {"TYPE": "1", "SET": "", "STATE": "", "MIN": "", "MAX": "", "STEP": "",
                                          "OPT": "ip"},
                                   "brightness": {"TYPE": "5", "SET": "x", "STATE": "x", "MIN": "0", "MAX": "100",
                                                  "STEP": "", "OPT": ""}})")
                             .dump());
  // The ring is made anew, never merged with the earlier one.
  EXPECT_EQ(OPT_SW.dump(), Parse(R"({"dir": {"down": "down"}})").dump());
  EXPECT_EQ(OPT_DEF.dump(), Parse(R"({"dir": "down"})").dump());
}

TEST(Library, EveryLoadStartsFromEmptyTables) {
  FillLibrary(Sheet({{"A", "light", "", "", "", "", "", "", "", "on"},
                     {"PARA", "on", "1", "", "", "", "", "", "", ""},
                     {"OPT", "dir", "up", "", "", "", "", "", "", "up"}}));
  FillLibrary({});
  for (const Ordered* table : {&DEVICES, &PARA, &MIX, &CODE, &OPT_DEF, &OPT_SW}) {
    EXPECT_TRUE(table->is_object());
    EXPECT_TRUE(table->empty());
  }
}

TEST(Library, FurtherColumnsTakeNoPart) {
  const std::vector<std::string> columns = {"NOTE",  "INST", "OPT",  "STEP", "MAX",  "MIN",
                                            "STATE", "SET",  "TYPE", "CODE", "NAME", "EXTRA"};
  FillLibrary(Sheet(columns, {{"n", "", "o", "s", "9", "1", "st", "se", "t", "p", "PARA", "e"},
                              {"n", "on", "", "", "", "", "", "", "", "light", "Relay", "e"}}));
  EXPECT_EQ(PARA.dump(), Parse(R"({"p": {"TYPE": "t", "SET": "se", "STATE": "st", "MIN": "1", "MAX": "9",
                                         "STEP": "s", "OPT": "o"}})")
                             .dump());
  EXPECT_EQ(DEVICES.dump(), Parse(R"({"Relay": {"CODE": "light", "INST": ["on"]}})").dump());
}

TEST(Library, MissingColumnsFailAtTheFirstRowThatNeedsThem) {
  const std::vector<std::string> noInst = {"NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "OPT"};
  // Templates do without INST, so such a sheet loads.
  FillLibrary(Sheet(noInst, {{"PARA", "on", "1", "x", "x"}, {"MIX", "macro,on", "1", "x"}}));
  EXPECT_EQ(PARA.size(), 1u);
  EXPECT_EQ(MIX.size(), 1u);

  struct Case {
    std::vector<std::string> columns;
    std::string first;             // NAME of a first row that loads with these columns
    std::vector<std::string> row;  // the second row, which needs the missing column
    std::string column;
  };
  const std::vector<std::string> noStep = {"NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "OPT", "INST"};
  const std::vector<std::string> noOpt = {"NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "INST"};
  const std::vector<Case> cases = {
      {noInst, "PARA", {"Relay", "light"}, "INST"},   {noInst, "MIX", {"CODE", "light"}, "INST"},
      {noInst, "PARA", {"OPT", "dir", "up"}, "INST"}, {noStep, "Relay", {"MIX", "x,on"}, "STEP"},
      {noOpt, "Relay", {"CODE", "light"}, "OPT"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(Sheet(c.columns, {{c.first}, c.row}));
    EXPECT_NE(error.find(c.column), std::string::npos) << error;
    EXPECT_NE(error.find("row 2"), std::string::npos) << error;
  }
  // Without NAME the very first row fails.
  const std::string error = ErrorOf(Sheet({"CODE", "INST"}, {{"light", "on"}}));
  EXPECT_NE(error.find("NAME"), std::string::npos) << error;
  EXPECT_NE(error.find("row 1"), std::string::npos) << error;
}

namespace {

// The base code under which the port table finds captions and type names.
std::string BaseCode(const std::string& code) {
  const size_t bar = code.find('_');
  if (bar != std::string::npos && code[0] != '_' && code[0] != '+') return code.substr(0, bar + 1);
  return code;
}

bool HasKey(const Ordered& table, const std::string& key) { return table.find(key) != table.end(); }

}  // namespace

// The shipped sample library: every type can be added and drawn, every option kind
// and ring that the port table and the dialogs know can be tried.
TEST(Library, SampleLibraryServesEveryFamilyAndOption) {
  InitSharedState(testing_support::ProgramFolder());
  LoadLibrary();
  ASSERT_FALSE(DEVICES.empty());
  const std::vector<std::string> dialogKinds = {"mode", "speed",  "macro", "rgb", "son",
                                                "som",  "kelvin", "ip",    "ipm", "tts"};
  std::set<std::string> kindsUsed, stepRings;
  for (auto type = DEVICES.begin(); type != DEVICES.end(); ++type) {
    const std::string code = type.value()["CODE"];
    EXPECT_TRUE(HasKey(CODE, BaseCode(code))) << type.key();
    std::vector<std::string> params = type.value()["INST"];
    if (code == "tms_" || code == "cnd_")  // what the make-up dialog appends
      params.insert(params.end(), {"thermostat", "fan_speed", "_temperature"});
    for (const std::string& p : params) {
      ASSERT_FALSE(p.empty()) << type.key();
      const bool mixed = HasKey(MIX, code + "," + p);
      ASSERT_TRUE(mixed || HasKey(PARA, p)) << type.key() << " / " << p;
      const Ordered& tpl = mixed ? MIX[code + "," + p] : PARA[p];
      // A step ring, where the template key names one, holds the template's default step.
      const std::string key = mixed ? code + "," + p : p;
      const std::string step = tpl["STEP"];
      if (HasKey(OPT_SW, key) && !step.empty()) {
        stepRings.insert(key);
        EXPECT_TRUE(HasKey(OPT_SW[key], step)) << key;
      }
      const std::string opt = tpl["OPT"];
      if (opt.empty()) continue;
      kindsUsed.insert(opt);
      ASSERT_TRUE(HasKey(OPT_DEF, opt)) << p << " names option kind " << opt;
      const std::string def = OPT_DEF[opt];
      if (std::find(dialogKinds.begin(), dialogKinds.end(), opt) != dialogKinds.end()) {
        EXPECT_EQ(def.substr(0, def.find('|')), opt) << "the default of a dialog kind shows the kind";
      } else {
        ASSERT_TRUE(HasKey(OPT_SW, opt)) << opt;
        EXPECT_TRUE(HasKey(OPT_SW[opt], def)) << "the default of " << opt << " lies on its ring";
      }
    }
  }
  for (const std::string& kind : dialogKinds) EXPECT_TRUE(kindsUsed.count(kind)) << kind;
  EXPECT_TRUE(kindsUsed.count("btn") && kindsUsed.count("dir"));
  EXPECT_EQ(stepRings, (std::set<std::string>{"position", "volume"}));

  // Every family of the type colour rule, and one that matches none of it.
  const std::vector<std::string> marks = {"+", "_", "cnd", "tms", "hum", "curt", "light", "button", "macro", "scen"};
  for (const std::string& mark : marks) {
    bool found = false;
    for (const auto& type : DEVICES) found = found || std::string(type["CODE"]).find(mark) != std::string::npos;
    EXPECT_TRUE(found) << mark;
  }
  EXPECT_TRUE(HasKey(DEVICES, "Sensor Датчик"));
  // The exact "button" family, the thermostat families with and without make-up.
  for (const char* code : {"button", "tms_", "tms", "cnd_", "cnd", "+samsung_tv"})
    EXPECT_TRUE(HasKey(CODE, code)) << code;
  EXPECT_EQ(CODE["button"]["MIN"], "Нажатие");
  EXPECT_EQ(CODE["button"]["MAX"], "Отпускание");

  // The macro editor's value kinds, and the step rings of volume and position.
  EXPECT_EQ(OPT_SW["bBT2"].dump(), R"({"T":"bit","bit":"byte","byte":"2bytes","2bytes":"T"})");
  EXPECT_EQ(OPT_SW["volume"].dump(), R"({"10":"1","1":"5","5":"10"})");
  EXPECT_EQ(OPT_SW["position"].dump(), R"({"25":"1","1":"10","10":"25"})");
  // A step ring's name is never a template's option: it would make the option a kind.
  for (const Ordered* table : {&PARA, &MIX})
    for (auto tpl = table->begin(); tpl != table->end(); ++tpl)
      for (const char* ring : {"volume", "position"}) EXPECT_NE(tpl.value()["OPT"], ring) << tpl.key();
  // Numbers are stored as text: no "15.0" reaches the tables whole.
  EXPECT_EQ(CODE.dump().find(".0\""), std::string::npos);
  EXPECT_EQ(OPT_DEF.dump().find(".0\""), std::string::npos);
}
