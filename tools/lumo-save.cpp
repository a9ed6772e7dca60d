// Writes a large generated project file through the program's own save step; the test of a
// save killed midway drives it.
// Usage: lumo-save KEY PATH MARK ZONES
// The project holds ZONES zones of ten rooms of ten devices each, every name carrying MARK, so
// that a reader can tell which save a file came from.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/base/state.h"
#include "core/crypto/fernet.h"
#include "core/formats/project_file.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: lumo-save KEY PATH MARK ZONES\n");
    return 2;
  }
  try {
    const Fernet cipher(QString::fromLatin1(argv[1]));
    const std::string mark = argv[3];
    const int zones = std::atoi(argv[4]);
    Ordered devices = Ordered::object();
    for (int z = 0; z < zones; ++z) {
      Ordered& zone = devices["Zone " + std::to_string(z) + " " + mark];
      for (int r = 0; r < 10; ++r) {
        Ordered& room = zone["Room " + std::to_string(r)];
        for (int d = 0; d < 10; ++d) {
          Ordered& device = room["Lamp " + std::to_string(d)];
          device["CODE"] = "L";
          device["INST"]["on"] = {{"SET", "1/1/" + std::to_string(d)}, {"STATE", mark}, {"OPT", ""}};
        }
      }
    }
    std::printf("saving\n");
    std::fflush(stdout);
    project_file::Save(QString::fromLocal8Bit(argv[2]), cipher, devices, Ordered::object(), QByteArray());
    std::printf("saved\n");
    std::fflush(stdout);
    // At once: the end of the process is the end of the save, so that a kill timed against the
    // save's length lands inside it.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
