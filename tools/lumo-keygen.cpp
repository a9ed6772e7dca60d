// Writes the settings of a new installation ("LumoKNX.ini") with a freshly generated token key.
//
//   lumo-keygen --if-missing PATH
//
// An existing file is never touched: it carries the key that the installation's controllers
// and project files were made with. The file is created private (0600) before the key goes in.
// Nothing secret is printed.

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Every key character lies between "-" (45) and "z" (122); an offset in this range keeps each
// table entry at three digits (100 to 999).
constexpr int kLowestOffset = 100 - '-';
constexpr int kHighestOffset = 999 - 'z';

std::string UrlSafeBase64(const unsigned char* in, int n) {
  std::string out;
  for (int i = 0; i < n; i += 3) {
    const unsigned v =
        (unsigned(in[i]) << 16) | (i + 1 < n ? unsigned(in[i + 1]) << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return out;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: lumo-keygen --if-missing PATH\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--if-missing") != 0) return Usage();
  const char* path = argv[2];

  struct stat existing;
  if (::lstat(path, &existing) == 0) {
    std::printf("%s exists; left as it is\n", path);
    return 0;
  }

  unsigned char key[32];
  unsigned char pick[4];
  if (RAND_bytes(key, sizeof key) != 1 || RAND_bytes(pick, sizeof pick) != 1) {
    std::fprintf(stderr, "lumo-keygen: the secure random source failed\n");
    return 1;
  }
  const unsigned span = kHighestOffset - kLowestOffset + 1;
  const unsigned random = (unsigned(pick[0]) << 24) | (unsigned(pick[1]) << 16) | (unsigned(pick[2]) << 8) | pick[3];
  const int offset = kLowestOffset + static_cast<int>(random % span);  // the slight bias is of no concern here

  std::string encoded = UrlSafeBase64(key, sizeof key);
  OPENSSL_cleanse(key, sizeof key);
  std::string table;
  for (const char c : encoded) {
    table += std::to_string(static_cast<unsigned char>(c) + offset);
    table += ',';
  }
  OPENSSL_cleanse(&encoded[0], encoded.size());

  std::string text = "[General]\n";
  text += "TokenKeyTable=" + table + "\n";
  text += "TokenKeyOffset=" + std::to_string(offset) + "\n";
  text += "Password=Kiwo\n";
  text += "UpdateServer=\n";
  text += "Publisher=LumoKNX\n";
  text += "ControllerName=LumoController\n";
  text += "WebAddress=\n";
  OPENSSL_cleanse(&table[0], table.size());

  // O_EXCL: a file that appeared since the check above is still never overwritten.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      std::printf("%s exists; left as it is\n", path);
      OPENSSL_cleanse(&text[0], text.size());
      return 0;
    }
    std::fprintf(stderr, "lumo-keygen: cannot create %s: %s\n", path, std::strerror(errno));
    OPENSSL_cleanse(&text[0], text.size());
    return 1;
  }
  // The mode of a new file is narrowed by the umask only; make sure it is exactly 0600
  // before anything secret is written.
  const bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  OPENSSL_cleanse(&text[0], text.size());
  if (::close(fd) != 0 || !ok) {
    std::fprintf(stderr, "lumo-keygen: cannot write %s: %s\n", path, std::strerror(errno));
    ::unlink(path);
    return 1;
  }
  std::printf("%s written with a new random token key\n", path);
  return 0;
}
