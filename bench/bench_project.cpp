// Project files of large buildings: opening (decrypt, split, parse, check) and saving (JSON
// text, token) at 2,000 and 8,000 devices with 60 room pictures.
//
//   bench_project [--write-fixtures DIR] [benchmark flags]
// With --write-fixtures the key and the token of each size are written to DIR first
// (key-N, project-N.lumoknx), so that scripts/bench-project can time Python on the same bytes.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <openssl/rand.h>

#include "core/base/state.h"
#include "core/crypto/fernet.h"
#include "core/formats/json_text.h"
#include "core/formats/project_file.h"

namespace {

// With 25 rooms to a zone this makes 500 devices per zone: 2,000 devices fill 4 zones and 8,000
// fill 16.
constexpr int kDevicesPerRoom = 20;
constexpr int kRoomsPerZone = 25;
constexpr int kPictures = 60;
// Sixty of these add 1,474,560 bytes to each project whatever its device count.
constexpr int kPictureBytes = 24 * 1024;

// Tree picks from these with d % 8, so the count there must follow the length of this list.
const char* const kCodes[] = {"light", "dimlight", "curtain", "tms", "button", "+sonos", "cnd", "hum"};

// Device 40 with n = 1 gets SET "10/1/40" and STATE "10/5/40". Since n runs from 0 to 3, the
// middle parts of STATE (4 to 7) never meet those of SET. The quoted Cyrillic OPT makes the JSON
// code handle escapes and multibyte text.
Ordered Parameter(int device, int n, bool limits) {
  Ordered p = Ordered::object();
  p["TYPE"] = limits ? "5.001" : "1.001";
  p["SET"] = std::to_string(device % 31 + 1) + "/" + std::to_string(n) + "/" + std::to_string(device % 255);
  p["STATE"] = std::to_string(device % 31 + 1) + "/" + std::to_string(n + 4) + "/" + std::to_string(device % 255);
  p["MIN"] = limits ? "0" : "";
  p["MAX"] = limits ? "100" : "";
  p["STEP"] = limits ? "1" : "";
  p["OPT"] = n == 0 ? "" : "Яркость \"зал\"";
  return p;
}

// Zones of 25 rooms of 20 devices, each device with three or four parameters.
Ordered Tree(int devices) {
  // Each device number leads to its own path: 1234 is in room 61 overall, which is Zone3, room 12,
  // device 15.
  Ordered tree = Ordered::object();
  for (int d = 0; d < devices; ++d) {
    const int room = d / kDevicesPerRoom;
    const std::string zone = "Zone" + std::to_string(room / kRoomsPerZone + 1);
    const std::string roomName = "Комната " + std::to_string(room % kRoomsPerZone + 1);
    Ordered record = Ordered::object();
    record["CODE"] = kCodes[d % 8];
    Ordered inst = Ordered::object();
    inst["on"] = Parameter(d, 0, false);
    inst["level"] = Parameter(d, 1, true);
    inst["state"] = Parameter(d, 2, false);
    if (d % 2) inst["scene"] = Parameter(d, 3, true);
    record["INST"] = std::move(inst);
    // Zones and rooms are not made beforehand; indexing creates them when their first device
    // arrives.
    tree[zone][roomName]["Устройство " + std::to_string(d % kDevicesPerRoom + 1)] = std::move(record);
  }
  return tree;
}

// One page per room picture, each naming its picture and a few texts.
Ordered Pages() {
  Ordered ts = Ordered::object();
  for (int i = 0; i < kPictures; ++i) {
    Ordered page = Ordered::object();
    page["NAME"] = "Комната " + std::to_string(i % kRoomsPerZone + 1);
    page["PIC"] = "room" + std::to_string(i) + ".png";
    page["POS"] = Ordered::object();
    page["POS"]["X"] = std::to_string(i * 7);
    page["POS"]["Y"] = std::to_string(i * 3);
    ts["page" + std::to_string(i)] = std::move(page);
  }
  return ts;
}

// Builds name{FILE}bytes entries with {PIC} between them, none before the first or after the last.
// The names must match the PIC values written by Pages.
QByteArray Pictures() {
  QByteArray store;
  for (int i = 0; i < kPictures; ++i) {
    if (i) store += "{PIC}";
    QByteArray png(kPictureBytes, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(png.data()), png.size());
    store += "room" + QByteArray::number(i) + ".png{FILE}" + png;
  }
  return store;
}

// Random for each process, so a key file written by --write-fixtures opens only the tokens of that
// same run.
QString Key() {
  static const QString key = [] {
    QByteArray raw(32, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), raw.size());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding));
  }();
  return key;
}

const Fernet& Cipher() {
  static const Fernet f(Key());
  return f;
}

// Keeps the parts beside their token: Save starts from the parts, Open and Phases from the token.
struct Project {
  Ordered devices, ts;
  QByteArray pics, token;
};

// Builds a project on the first request for its size and hands out the same one afterwards, so
// fixtures and benchmarks share their bytes. The references stay valid because a std::map does not
// move its elements when others are added.
const Project& Made(int devices) {
  static std::map<int, Project> made;
  auto it = made.find(devices);
  if (it == made.end()) {
    Project p{Tree(devices), Pages(), Pictures(), {}};
    p.token = Cipher().encrypt(project_file::Plaintext(p.devices, p.ts, p.pics));
    it = made.emplace(devices, std::move(p)).first;
  }
  return it->second;
}

// The content is destroyed at the end of each pass, so freeing the tree is part of this time;
// Phases shows it separately.
void Open(benchmark::State& state) {
  const Project& p = Made(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    project_file::Content content = project_file::Read(Cipher().decrypt(p.token));
    benchmark::DoNotOptimize(content.devices.size());
  }
  state.counters["token_bytes"] = p.token.size();
}

void Save(benchmark::State& state) {
  const Project& p = Made(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QByteArray token = Cipher().encrypt(project_file::Plaintext(p.devices, p.ts, p.pics));
    benchmark::DoNotOptimize(token.data());
  }
}

// The steps of opening one by one: decrypting, reading the plaintext, freeing what was read.
void Phases(benchmark::State& state) {
  const Project& p = Made(static_cast<int>(state.range(0)));
  double decrypt = 0, read = 0, free = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    QByteArray plain = Cipher().decrypt(p.token);
    auto t1 = std::chrono::steady_clock::now();
    // Held by pointer so that reset() below can time the destruction alone.
    auto content = std::make_unique<project_file::Content>(project_file::Read(std::move(plain)));
    auto t2 = std::chrono::steady_clock::now();
    content.reset();
    auto t3 = std::chrono::steady_clock::now();
    decrypt += std::chrono::duration<double>(t1 - t0).count();
    read += std::chrono::duration<double>(t2 - t1).count();
    free += std::chrono::duration<double>(t3 - t2).count();
  }
  // Iterations in thousands turn summed seconds into milliseconds per pass: 0.5 s over 10 passes
  // is 0.5 / 0.01 = 50 ms.
  const double n = static_cast<double>(state.iterations()) / 1e3;
  state.counters["decrypt_ms"] = decrypt / n;
  state.counters["read_ms"] = read / n;
  state.counters["free_ms"] = free / n;
}

BENCHMARK(Phases)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(Open)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A short write counts as failure too, not just a file that will not open.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  // The flag counts only when an argument follows it, which is taken as the folder.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--write-fixtures") != 0) continue;
    const QString dir = QString::fromLocal8Bit(argv[i + 1]);
    for (int n : {2000, 8000}) {
      if (!WriteFile(dir + QStringLiteral("/key-%1").arg(n), Key().toLatin1()) ||
          !WriteFile(dir + QStringLiteral("/project-%1.lumoknx").arg(n), Made(n).token)) {
        std::fprintf(stderr, "bench_project: cannot write into %s\n", argv[i + 1]);
        return 1;
      }
    }
    // Closes the gap left by the flag and its folder, so that the library sees only its own
    // arguments: with four arguments and i = 1, argv[3] moves to argv[1] and argc becomes 2.
    for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    break;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
