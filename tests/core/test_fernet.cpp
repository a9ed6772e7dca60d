// The token cipher against Debian's python3-cryptography Fernet, and hand-sealed tokens
// (OpenSSL directly) for every way a token can be malformed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <thread>
#include <vector>

#include "core/base/trace.h"
#include "core/crypto/fernet.h"
#include "test_support.h"

namespace {

using testing_support::Python;

// Drawn from the global generator without a recorded seed, so each run tests other bytes.
QByteArray RandomBytes(int n) {
  QByteArray bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// 32 bytes are ten groups of three and two bytes over, so the key text has 44 characters and ends
// in one "=".
QByteArray RandomKey() { return RandomBytes(32).toBase64(QByteArray::Base64UrlEncoding); }

QString Peer() { return testing_support::SourcePath(QStringLiteral("tests/peers/fernet_peer.py")); }

// With a time given, the peer stamps the token with it; otherwise the argument is left out.
QByteArray PeerEncrypt(const QByteArray& key, const QByteArray& plain, const QString& time = QString()) {
  QStringList args{QStringLiteral("encrypt"), QString::fromLatin1(key)};
  if (!time.isEmpty()) args << time;
  const auto r = Python(Peer(), args, plain);
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  return r.out;
}

// The peer's plaintext, or "<invalid>" when it refuses the token.
QByteArray PeerDecrypt(const QByteArray& key, const QByteArray& token) {
  const auto r = Python(Peer(), {QStringLiteral("decrypt"), QString::fromLatin1(key)}, token);
  // Exit code 3 is the peer's refusal of a token. Any other failure, such as a broken script,
  // fails the test and is not mistaken for a refusal.
  if (r.exitCode == 3) return "<invalid>";
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  return r.out;
}

// Only InvalidToken counts as a refusal. Another exception, such as Error from a failing library
// call, leaves this function and fails the test.
bool Rejected(const Fernet& f, const QByteArray& token) {
  try {
    f.decrypt(token);
  } catch (const InvalidToken&) {
    return true;
  }
  return false;
}

// A token sealed by hand: any version byte, time stamp and ciphertext (padded or not), with a
// correct HMAC, so that only the field under test is wrong.
struct Seal {
  QByteArray key;  // raw 32 bytes
  unsigned char version = 0x80;
  uint64_t time = 1700000000;
  // A fixed IV makes the sealing repeatable: the same fields always give the same token.
  QByteArray iv = QByteArray(16, '\x11');

  // With pad set to false the plaintext has to be whole blocks that already carry their padding,
  // which lets a case choose the padding bytes itself. The room of 32 extra bytes covers the one
  // block that padding can add.
  QByteArray Encrypt(const QByteArray& plain, bool pad = true) const {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(plain.size() + 32, '\0');
    int n = 0, last = 0;
    // The second half of the key encrypts; Token signs with the first half.
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()) + 16,
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), plain.size());
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + last);
    return out;
  }

  // The HMAC is computed over whatever version, time and ciphertext it is given. A bad field
  // therefore passes the HMAC check and has to be caught by the check meant for it.
  QByteArray Token(const QByteArray& ciphertext) const {
    QByteArray raw;
    raw.append(static_cast<char>(version));
    // The time goes in big-endian, highest byte first, as in a real token.
    for (int i = 0; i < 8; ++i) raw.append(static_cast<char>(time >> (56 - 8 * i)));
    raw += iv + ciphertext;
    unsigned char mac[32];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.constData(), 16, reinterpret_cast<const unsigned char*>(raw.constData()),
         static_cast<size_t>(raw.size()), mac, &len);
    raw.append(reinterpret_cast<const char*>(mac), 32);
    return raw.toBase64(QByteArray::Base64UrlEncoding);
  }
};

class FernetTest : public ::testing::Test {
 protected:
  // A table of damaged tokens of whole + 9 bytes (whole: a multiple of 16).
  void DamagedTokensAreRejectedAsPythonRejectsThem(int whole);

  // Must be declared before far_, whose initialiser reads it, because members are initialised in
  // order of declaration. GoogleTest builds a new fixture for each test, so each test has its own
  // key.
  QByteArray key_ = RandomKey();
  Fernet far_{QString::fromLatin1(key_)};
};

TEST_F(FernetTest, OurTokensOpenInPythonAndTheirsInOurs) {
  // Sizes 15, 16 and 17 lie around the AES block, where the padding goes from one byte to a whole
  // block and back to 15. The zero byte and the non-ASCII text show that the content is treated as
  // plain bytes.
  const QByteArray plains[] = {
      QByteArray(),        QByteArray("x"),
      QByteArray(15, 'a'), QByteArray(16, 'b'),
      QByteArray(17, 'c'), QByteArray(1, '\0'),
      RandomBytes(256),    QString::fromUtf8("Скачано с устройства{SPLIT}ID").toUtf8(),
      RandomBytes(100000),
  };
  for (const QByteArray& plain : plains) {
    SCOPED_TRACE(plain.size());
    const QByteArray ours = far_.encrypt(plain);
    EXPECT_EQ(PeerDecrypt(key_, ours), plain);
    const QByteArray theirs = PeerEncrypt(key_, plain);
    // Stops here if the peer gave nothing, so that its failure is not reported as one of decrypt.
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(far_.decrypt(theirs), plain);
  }
}

TEST_F(FernetTest, TimeStampIsNowForPython) {
  const QByteArray token = far_.encrypt("now");
  const auto r = Python(Peer(), {QStringLiteral("timestamp"), QString::fromLatin1(key_)}, token);
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  const qint64 stamp = r.out.toLongLong();
  // Five seconds leave time for the Python process to start; a stamp in the wrong byte order or
  // unit would be off by far more.
  EXPECT_LE(qAbs(stamp - static_cast<qint64>(std::time(nullptr))), 5);
}

TEST_F(FernetTest, TokenLengthAndAlphabet) {
  EXPECT_EQ(far_.encrypt(QByteArray()).size(), 100);
  for (int n = 0; n <= 100; ++n) {
    const QByteArray token = far_.encrypt(RandomBytes(n));
    // 57 is the 25-byte header plus the 32-byte HMAC. For n = 16 the ciphertext has 32 bytes, so
    // 89 raw bytes give 4 * 30 = 120 characters.
    const qint64 expected = 4 * ((57 + 16 * (n / 16 + 1) + 2) / 3);
    EXPECT_EQ(token.size(), expected) << n;
    EXPECT_EQ(Fernet::TokenLength(n), expected);
    for (char c : token) {
      // "+" and "/" are left out on purpose: writing uses the URL-safe alphabet, although reading
      // takes both.
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '=';
      ASSERT_TRUE(ok) << "character " << int(c) << " in a token of " << n << " bytes";
    }
  }
}

TEST_F(FernetTest, SameBytesTwiceGiveTwoTokens) {
  // The random IV makes the two differ even when both are sealed within the same second.
  const QByteArray a = far_.encrypt("same"), b = far_.encrypt("same");
  EXPECT_NE(a, b);
  EXPECT_EQ(far_.decrypt(a), "same");
  EXPECT_EQ(far_.decrypt(b), "same");
}

TEST_F(FernetTest, AnyAgeOfTokenIsAccepted) {
  // Runs from zero to the largest 64-bit value, so past, future and absurd stamps all have to
  // open.
  for (const char* time : {"0", "1", "946684800", "4102444800", "18446744073709551615"}) {
    SCOPED_TRACE(time);
    EXPECT_EQ(far_.decrypt(PeerEncrypt(key_, "aged", QString::fromLatin1(time))), "aged");
  }
  Seal seal{QByteArray::fromBase64(key_, QByteArray::Base64UrlEncoding)};
  // The middle value has only the top bit set, which would be negative if the stamp were read as a
  // signed number.
  for (uint64_t t : {uint64_t(0), uint64_t(1) << 63, ~uint64_t(0)}) {
    seal.time = t;
    EXPECT_EQ(far_.decrypt(seal.Token(seal.Encrypt("by hand"))), "by hand") << t;
  }
}

TEST_F(FernetTest, EveryAlteredCharacterIsRejected) {
  // Tokens ending in "==", "=" and no pad (0, 16 and 32 plaintext bytes).
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // Different endings matter because the last character before a pad carries bits that belong to
  // no byte. A lenient reader would ignore a change there and open the altered token.
  for (int n : {0, 16, 32}) {
    const QByteArray token = far_.encrypt(QByteArray(n, 'p'));
    for (int i = 0; i < token.size(); ++i) {
      if (token[i] == '=') continue;
      for (int v = 0; v < 64; ++v) {
        // Putting the same character back would leave the token intact, and it would rightly open.
        if (kAlphabet[v] == token[i]) continue;
        QByteArray altered = token;
        altered[i] = kAlphabet[v];
        ASSERT_TRUE(Rejected(far_, altered)) << "position " << i << " of " << token.constData();
      }
    }
  }
}

TEST_F(FernetTest, CutShortTokensAreRejected) {
  const QByteArray token = far_.encrypt("cut me short");
  // Covers cuts at group boundaries as well, where the Base64 is still well formed. The
  // 100-character token cut to 96 decodes to 72 bytes, one fewer than the shortest token has.
  for (int n = 0; n < token.size(); ++n) EXPECT_TRUE(Rejected(far_, token.left(n))) << n;
  // Without its first character, every later group is read from shifted bits.
  EXPECT_TRUE(Rejected(far_, token.mid(1)));
}

TEST_F(FernetTest, OtherKeyIsRejected) {
  // A second random key; the refusal is checked in both directions, ours by another cipher object
  // and Python's by another key.
  const Fernet other(QString::fromLatin1(RandomKey()));
  EXPECT_TRUE(Rejected(other, far_.encrypt("secret")));
  EXPECT_EQ(PeerDecrypt(RandomKey(), far_.encrypt("secret")), "<invalid>");
}

TEST_F(FernetTest, MalformedFieldsUnderAValidHmacAreRejected) {
  Seal seal{QByteArray::fromBase64(key_, QByteArray::Base64UrlEncoding)};
  ASSERT_EQ(far_.decrypt(seal.Token(seal.Encrypt("sealed"))), "sealed");  // the sealer itself is right

  struct Case {
    const char* name;
    unsigned char version;
    QByteArray ciphertext;
  };
  // Ciphertext of 15 bytes falls short of one block, and 17 bytes is no whole number of blocks.
  // Padding bytes 0 and 17 lie just outside the allowed 1 to 16, and the pair 2, 3, 3 claims three
  // equal bytes that are not equal.
  const Case cases[] = {
      {"version 0x81", 0x81, seal.Encrypt("x")},
      {"version 0x00", 0x00, seal.Encrypt("x")},
      {"no ciphertext", 0x80, QByteArray()},
      {"ciphertext of 15 bytes", 0x80, seal.Encrypt("x").left(15)},
      {"ciphertext of 17 bytes", 0x80, seal.Encrypt(QByteArray(16, 'y')).left(17)},
      {"padding byte 0", 0x80, seal.Encrypt(QByteArray(15, 'z') + '\0', false)},
      {"padding byte 17", 0x80, seal.Encrypt(QByteArray(15, 'z') + '\x11', false)},
      {"padding bytes disagree", 0x80, seal.Encrypt(QByteArray(13, 'z') + "\x02\x03\x03", false)},
      {"full block of padding disagrees", 0x80,
       seal.Encrypt(QByteArray(15, '\x10') + '\x10', false).left(16) +
           seal.Encrypt(QByteArray(1, '\x01') + QByteArray(15, '\x10'), false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the version and the ciphertext change from case to case; key, time and IV stay those of
    // the token that opened above.
    seal.version = c.version;
    const QByteArray token = seal.Token(c.ciphertext);
    EXPECT_TRUE(Rejected(far_, token));
    EXPECT_EQ(PeerDecrypt(key_, token), "<invalid>") << "the peer agrees the token is malformed";
  }
  // Shorter than the version and time stamp.
  EXPECT_TRUE(Rejected(far_, QByteArray("\x80\0\0\0\0\0\0", 8).toBase64(QByteArray::Base64UrlEncoding)));
  // An empty token and plain words fail before any HMAC is computed, and must give the same
  // exception as the sealed cases.
  EXPECT_TRUE(Rejected(far_, QByteArray()));
  EXPECT_TRUE(Rejected(far_, "not a token at all"));
}

TEST_F(FernetTest, Base64ReadingRules) {
  // 16, 32 and 0 bytes: tokens ending in "=", in no pad and in "==".
  const QByteArray one = far_.encrypt(QByteArray(16, 'p')), two = far_.encrypt(QByteArray());
  QByteArray none;
  do none = far_.encrypt(QByteArray(32, 'p'));  // one that has "-" or "_" to write as "+" or "/"
  while (none.indexOf('-') < 0 && none.indexOf('_') < 0);
  // The cases below rely on these three endings. If the token layout changed, they would test
  // something else without anyone noticing, so the test stops here.
  ASSERT_TRUE(one.endsWith("=") && !one.endsWith("=="));
  ASSERT_FALSE(none.endsWith("="));
  ASSERT_TRUE(two.endsWith("=="));

  // The step counts the inserted gap too: with a blank after every 2, "abcdef" becomes "ab cd ef".
  // The text is taken by value, so the original token stays whole.
  auto spaced = [](QByteArray t, const QByteArray& gap, int every) {
    for (int i = every; i < t.size(); i += every + gap.size()) t.insert(i, gap);
    return t;
  };
  auto standard = [](QByteArray t) { return t.replace('-', '+').replace('_', '/'); };
  auto chopped = [](QByteArray t, int n) {
    t.chop(n);
    return t;
  };
  // The 98 characters without their padding, for cases that put the pads back in a wrong way.
  const QByteArray twoBody = chopped(two, 2);

  struct Case {
    const char* name;
    QByteArray token;
    QByteArray plain;  // expected plaintext, or "<invalid>"
  };
  const QByteArray bad = "<invalid>";
  // Skipped bytes may stand anywhere, even between two pads, but padding must be complete and
  // last. With three pads, the first "=" comes when the group holds one character, too few for a
  // byte. The pad at 40 opens a group, and in the case after it a character follows "=" within the
  // same group.
  const Case cases[] = {
      {"carriage return before the line feed", one + "\r", QByteArray(16, 'p')},
      {"line ends and blanks inside", spaced(two, "\r\n ", 7), QByteArray()},
      {"other bytes skipped", spaced(none, "\t*.\xff", 5), QByteArray(32, 'p')},
      {"standard alphabet", standard(none), QByteArray(32, 'p')},
      {"skipped character inside the padding", twoBody + "=\r=", QByteArray()},
      {"padding missing", chopped(one, 1), bad},
      {"one of two pads missing", chopped(two, 1), bad},
      {"pad after a whole group", none + "=", bad},
      {"pad after the padding", one + "=", bad},
      {"group after the padding", one + "AAAA", bad},
      {"character after the padding", two + "A", bad},
      {"pad in the middle", none.left(40) + "=" + none.mid(40), bad},
      {"pad inside the last group", twoBody.left(twoBody.size() - 1) + "=" + twoBody.right(1) + "=", bad},
      {"group of pads", none + "====", bad},
      {"three pads", chopped(twoBody, 1) + "===", bad},
      {"one character over whole groups", none + "A", bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker text is not the plaintext of any case here, so it can stand for a refusal.
    if (c.plain == bad) {
      EXPECT_TRUE(Rejected(far_, c.token)) << c.token.constData();
    } else {
      EXPECT_EQ(far_.decrypt(c.token), c.plain);
    }
  }
}

TEST(Base64, WritingMatchesQtAndReadingRoundTrips) {
  for (int n = 0; n < 200; ++n) {
    const QByteArray bytes = RandomBytes(n);
    const QByteArray text = fernet_detail::EncodeBase64Url(bytes);
    // Qt's own encoder serves as the reference; both have to write the padding.
    ASSERT_EQ(text, bytes.toBase64(QByteArray::Base64UrlEncoding)) << n;
    QByteArray back;
    ASSERT_TRUE(fernet_detail::DecodeBase64(text, &back)) << n;
    ASSERT_EQ(back, bytes) << n;
  }
  QByteArray out;
  // Every byte value at every place of a 32-character text (the fast loop reads 8 at once):
  // alphabet characters add a character (33 is not whole groups), "=" there is misplaced, and
  // anything else is skipped.
  const QByteArray bytes = RandomBytes(24);
  const QByteArray text = fernet_detail::EncodeBase64Url(bytes);
  static const QByteArray kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_+/";
  for (int c = 0; c < 256; ++c) {
    const bool alphabet = kAlphabet.contains(static_cast<char>(c));
    // Offset text.size() is included, so each byte is also tried after the last group.
    for (int at = 0; at <= text.size(); ++at) {
      QByteArray with = text;
      with.insert(at, static_cast<char>(c));
      const bool ok = fernet_detail::DecodeBase64(with, &out);
      // An extra alphabet character leaves a group of one at the end. An "=" at offset 32 would
      // open a group, and one at offset 30 is followed by a character in the same group; both are
      // refused.
      if (alphabet || c == '=') {
        ASSERT_FALSE(ok) << "byte " << c << " at " << at;
      } else {
        ASSERT_TRUE(ok) << "byte " << c << " at " << at;
        ASSERT_EQ(out, bytes) << "byte " << c << " at " << at;
      }
    }
    // In place of a character: the value of that character.
    if (alphabet) {
      QByteArray replaced = text;
      replaced[7] = static_cast<char>(c);
      ASSERT_TRUE(fernet_detail::DecodeBase64(replaced, &out));
      // In the string above "+" and "/" stand at 64 and 65, beyond the six-bit values, so they are
      // mapped by hand to 62 and 63.
      const int value = c == '+' ? 62 : c == '/' ? 63 : kAlphabet.indexOf(static_cast<char>(c));
      QByteArray expected = bytes;
      // Character 7 carries the low 6 bits of byte 5.
      expected[5] = static_cast<char>((static_cast<unsigned char>(bytes[5]) & 0xC0) | value);
      ASSERT_EQ(out, expected) << "byte " << c;
    }
  }
  // B is 1, which sets one of the four bits that two characters have left over after a byte. In
  // the next line D is 3 and sets both spare bits of a two-byte group.
  EXPECT_FALSE(fernet_detail::DecodeBase64("AB==", &out)) << "bits beyond the data are not from any writer";
  EXPECT_FALSE(fernet_detail::DecodeBase64("ABD=", &out));
  EXPECT_TRUE(fernet_detail::DecodeBase64("AA==", &out));
  EXPECT_EQ(out, QByteArray(1, '\0'));
}

TEST(FernetKey, KeysThatAreNotThirtyTwoBytesAreRefused) {
  const QByteArray key = RandomKey();
  // In order: nothing, a lost pad, only 30 bytes, a group after the padding, only skipped
  // characters before a pad, a well-formed text of 24 bytes, and a letter outside ASCII, which
  // must be refused and not skipped.
  const QString cases[] = {
      QString(),
      QString::fromLatin1(key.left(43)),
      QString::fromLatin1(key.left(40)),
      QString::fromLatin1(key) + QStringLiteral("AAAA"),
      QString::fromLatin1(QByteArray(43, '*') + "="),
      QString::fromLatin1(RandomBytes(24).toBase64(QByteArray::Base64UrlEncoding)),
      QString::fromLatin1(key.left(20)) + QStringLiteral("ж") + QString::fromLatin1(key.mid(20)),
  };
  for (const QString& k : cases) {
    try {
      Fernet f(k);
      ADD_FAILURE() << "accepted a key of " << k.size() << " characters";
    } catch (const Error& e) {
      // An empty key has to be left out here: indexOf of an empty string finds it at 0, so the
      // test would fail for no leak at all.
      if (!k.isEmpty()) {
        EXPECT_EQ(QString::fromUtf8(e.what()).indexOf(k.left(20)), -1) << "the key must not be shown";
      }
    }
  }
  // The same key in the standard alphabet and with a line end is the same key.
  const Fernet url(QString::fromLatin1(key));
  const Fernet other(QString::fromLatin1(QByteArray(key).replace('-', '+').replace('_', '/') + "\r\n"));
  // Opening a token of one object with the other shows that both spellings gave the same key
  // bytes.
  EXPECT_EQ(other.decrypt(url.encrypt("k")), "k");
}

TEST(InvalidTokenError, CarriesNoText) { EXPECT_STREQ(InvalidToken().what(), ""); }

TEST_F(FernetTest, LargeTokensRoundTripWithPython) {
  // The odd 7 bytes leave the last block partly filled, so the padding is tested at this size as
  // well.
  const QByteArray plain = RandomBytes(3 * 1024 * 1024 + 7);
  const QByteArray token = far_.encrypt(plain);
  // MIME encoders break long Base64 into lines; a token has to stay on one.
  EXPECT_EQ(token.indexOf('\n'), -1);
  EXPECT_EQ(far_.decrypt(token), plain);
  EXPECT_EQ(PeerDecrypt(key_, token), plain);
}

TEST_F(FernetTest, CallsFromManyThreadsAtOnce) {
  // Threads only count failures and the main thread reports them once all have joined. All eight
  // share one Fernet, whose calls must therefore not change it.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run. The counter is
    // captured by reference, which holds because the threads are joined before it goes away.
    threads.emplace_back([this, t, &failures] {
      for (int i = 0; i < 200; ++i) {
        const QByteArray plain = QByteArray::number(t) + ':' + QByteArray(i, 'q');
        try {
          // An exception that left a thread's function would end the whole program, so it is
          // caught below and counted.
          if (far_.decrypt(far_.encrypt(plain)) != plain) ++failures;
        } catch (...) {
          ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

// ---- Base64 and the pieces of the pass -------------------------------------------------------

// Requests to the line peer, one answer per request.
QList<QByteArray> PeerLines(const QByteArray& key, const QList<QByteArray>& requests) {
  const auto r = Python(testing_support::SourcePath(QStringLiteral("tests/peers/token_lines_peer.py")),
                        {QString::fromLatin1(key)}, requests.join('\n') + '\n');
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  QList<QByteArray> lines = r.out.split('\n');
  // The line end after the last answer leaves one empty piece in the split, which is not an
  // answer.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  EXPECT_EQ(lines.size(), requests.size());
  return lines;
}

TEST(Base64, WritesAsPythonAndReadsItsOwnWriting) {
  // Every length up to 200 (all tails of the 6-byte and 8-character steps) and random longer ones.
  QList<QByteArray> inputs;
  for (int n = 0; n <= 200; ++n) inputs << RandomBytes(n);
  // bounded(201, 70000) excludes its upper limit, so the lengths run from 201 to 69999 and follow
  // on from the loop above.
  for (int i = 0; i < 40; ++i) inputs << RandomBytes(static_cast<int>(QRandomGenerator::global()->bounded(201, 70000)));
  QList<QByteArray> requests;
  for (const QByteArray& bytes : inputs) requests << "b64 " + bytes.toHex();
  const QList<QByteArray> python = PeerLines(RandomKey(), requests);
  ASSERT_EQ(python.size(), inputs.size());
  for (int i = 0; i < inputs.size(); ++i) {
    const QByteArray text = fernet_detail::EncodeBase64Url(inputs[i]);
    ASSERT_EQ(text, python[i]) << inputs[i].size() << " bytes";
    QByteArray back;
    ASSERT_TRUE(fernet_detail::DecodeBase64(text, &back)) << inputs[i].size() << " bytes";
    ASSERT_EQ(back, inputs[i]) << inputs[i].size() << " bytes";
    // The same text with "+" and "/" has to give the same bytes, because the reader takes both
    // alphabets.
    QByteArray standard = text;
    standard.replace('-', '+').replace('_', '/');
    ASSERT_TRUE(fernet_detail::DecodeBase64(standard, &back));
    ASSERT_EQ(back, inputs[i]) << inputs[i].size() << " bytes, standard alphabet";
  }
}

TEST_F(FernetTest, TokensAcrossThePiecesOfTheSinglePassMeetPython) {
  // Sizes about the 8 KiB pieces of the pass and the groups of three bytes of Base64.
  const int sizes[] = {8191, 8192, 8193, 8192 - 25, 8192 + 7, 2 * 8192 - 1, 2 * 8192 + 16, 3 * 8192 + 5, 100003};
  QList<QByteArray> plains, requests;
  for (const int n : sizes) {
    plains << RandomBytes(n);
    requests << "open " + far_.encrypt(plains.last());
  }
  // Added after all the "open" requests, so answer i belongs to an opening and answer
  // plains.size() + i to the sealing of the same plaintext.
  for (const QByteArray& plain : plains) requests << "seal " + plain.toHex();
  const QList<QByteArray> answers = PeerLines(key_, requests);
  ASSERT_EQ(answers.size(), 2 * plains.size());
  auto spaced = [](QByteArray t, const QByteArray& gap, int every) {
    for (int i = every; i < t.size(); i += every + gap.size()) t.insert(i, gap);
    return t;
  };
  for (int i = 0; i < plains.size(); ++i) {
    SCOPED_TRACE(plains[i].size());
    EXPECT_EQ(QByteArray::fromHex(answers[i]), plains[i]) << "Python opens our token";
    const QByteArray theirs = answers[plains.size() + i];
    // Read once as Python wrote it, before the spaced forms, so a failure shows whether the token
    // or the gaps caused it.
    EXPECT_EQ(far_.decrypt(theirs), plains[i]);
    // Skipped characters move the groups of four across the pieces of the text.
    EXPECT_EQ(far_.decrypt(spaced(theirs, "\r\n", 76)), plains[i]);
    // A blank after each character leaves no four text characters side by side, so no group can be
    // read in one step.
    EXPECT_EQ(far_.decrypt(spaced(theirs, " ", 1)), plains[i]);
  }
}

TEST_F(FernetTest, LongTokensAreReadWhole) {
  const QByteArray plain = RandomBytes(50000);
  const QByteArray token = far_.encrypt(plain);
  // The length without padding, so that offsets counted back from it land on characters that carry
  // data.
  const int body = token.indexOf('=') < 0 ? token.size() : token.indexOf('=');
  // Puts c at place i, or another letter if c is already there, so the token is sure to change.
  auto at = [&token](int i, char c) {
    QByteArray t = token;
    t[i] = c == t[i] ? (c == 'A' ? 'B' : 'A') : c;
    return t;
  };
  struct Case {
    const char* name;
    QByteArray token;
    bool opens;
  };
  // The plaintext of 50000 bytes gives 50073 raw bytes, a multiple of three, so the token has no
  // padding. That leaves 10920 characters, and the cut 40 from the end, as whole groups: the
  // Base64 is sound and the HMAC has to refuse them. The same goes for two tokens in a row.
  const Case cases[] = {
      {"blanks before the header fill whole pieces", QByteArray(30000, ' ') + token, true},
      {"blanks at the end", token + QByteArray(20000, '\n'), true},
      {"a character changed far inside", at(40000, 'A'), false},
      {"a character of the HMAC changed", at(body - 3, 'A'), false},
      {"a pad far inside", at(30001, '='), false},
      {"cut at a piece of text", token.left(10920), false},
      {"cut before the HMAC", token.left(body - 40), false},
      {"a character over whole groups", token + "A", false},
      {"two tokens one after the other", token + token, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.opens) {
      EXPECT_EQ(far_.decrypt(c.token), plain);
    } else {
      EXPECT_TRUE(Rejected(far_, c.token));
    }
  }
}

// ---- Large tokens ------------------------------------------------------------------------

// The gap after every so many characters (but not at the end), in one pass over megabytes.
QByteArray Spaced(const QByteArray& t, const QByteArray& gap, int every) {
  // Builds a new text in one pass, because inserting into megabytes would move the rest of the
  // text for every gap.
  QByteArray out;
  out.reserve(t.size() + t.size() / every * gap.size());
  for (int i = 0; i < t.size(); i += every) {
    // The gap goes before each chunk but the first, so none stands at the end: "abcde" with "-"
    // every 2 gives "ab-cd-e".
    if (i > 0) out += gap;
    out.append(t.constData() + i, qMin(every, t.size() - i));
  }
  return out;
}

TEST_F(FernetTest, LargeTokensMeetPython) {
  // From 64 KiB to 3 MiB, odd and even, about 256 KiB of plaintext and about tokens of 512 KiB
  // (524224 bytes give the first).
  const int sizes[] = {65472,  256 * 1024 - 1, 256 * 1024, 256 * 1024 + 17,  524223,
                       524224, 524224 + 17,    2 << 20,    3 * (1 << 20) + 3};
  QList<QByteArray> plains, requests;
  for (const int n : sizes) {
    plains << RandomBytes(n);
    // Here the two requests alternate, so the answers for plaintext i are at 2 * i and 2 * i + 1.
    requests << "open " + far_.encrypt(plains.last());
    requests << "seal " + plains.last().toHex();
  }
  const QList<QByteArray> answers = PeerLines(key_, requests);
  ASSERT_EQ(answers.size(), 2 * plains.size());
  for (int i = 0; i < plains.size(); ++i) {
    SCOPED_TRACE(plains[i].size());
    EXPECT_EQ(QByteArray::fromHex(answers[2 * i]), plains[i]) << "Python opens our token";
    const QByteArray theirs = answers[2 * i + 1];
    EXPECT_EQ(far_.decrypt(theirs), plains[i]);
    // Skipped characters move the groups of four across the pieces of the text.
    EXPECT_EQ(far_.decrypt(Spaced(theirs, "\r\n", 76)), plains[i]);
    // A gap after each character doubles the text, the worst case for reading whole groups.
    EXPECT_EQ(far_.decrypt(Spaced(theirs, " ", 1)), plains[i]);
  }
}

TEST_F(FernetTest, LargeDamagedTokensAreRejectedAsPythonRejectsThem) {
  // Just over tokens of 512 KiB (one ending in "=="), and far over them.
  for (const int whole : {524247, 3 * (1 << 20)}) {
    SCOPED_TRACE(whole);
    DamagedTokensAreRejectedAsPythonRejectsThem(whole);
  }
}

// Damages one large token in many ways and puts every variant to both readers. The peer gets all
// requests in one run; our reader then takes each token twice, plain and broken into lines.
void FernetTest::DamagedTokensAreRejectedAsPythonRejectsThem(int whole) {
  const QByteArray plain = RandomBytes(whole + 9);
  const QByteArray token = far_.encrypt(plain);
  const int size = token.size();
  // The offsets below count on two pads, so a size that ended otherwise has to stop the test.
  ASSERT_TRUE(token.endsWith("=="));
  const int body = size - 2;
  auto at = [&token](int i, char c) {
    QByteArray t = token;
    t[i] = c == t[i] ? (c == 'A' ? 'B' : 'A') : c;
    return t;
  };
  auto cut = [&token](int n) { return token.left(n); };
  Seal seal{QByteArray::fromBase64(key_, QByteArray::Base64UrlEncoding)};
  // Works on a copy of the sealer, so a case that sets another version does not change the one
  // used for the rest.
  auto sealed = [&seal](const QByteArray& ciphertext, unsigned char version = 0x80) {
    Seal s = seal;
    s.version = version;
    return s.Token(ciphertext);
  };
  // Whole blocks of plaintext and a last block of padding chosen by hand.
  auto lastBlock = [&](const QByteArray& last) { return sealed(seal.Encrypt(plain.left(whole) + last, false)); };
  struct Case {
    const char* name;
    QByteArray token;
    // Python stops reading at the group with the padding; this reader reads the text whole.
    bool pythonOpens = false;
  };
  // The offsets follow from six bits per character: character 20 starts in raw byte 15, within the
  // IV, and character 40 in byte 30, the sixth of the ciphertext. Character body - 46 starts 34
  // bytes before the raw end, just ahead of the 32 bytes of the HMAC.
  const Case cases[] = {
      {"version character", at(0, 'A')},
      {"time stamp", at(5, 'A')},
      {"IV", at(20, 'A')},
      {"first ciphertext block", at(40, 'A')},
      {"in the middle", at(size / 2, 'A')},
      {"last ciphertext block", at(body - 46, 'A')},
      {"in the HMAC", at(body - 3, 'A')},
      // Before "==" only A Q g w leave no bits beyond the data, which Python does not look at.
      {"last character of the HMAC", at(body - 1, token[body - 1] == 'A' ? 'Q' : 'A')},
      {"a pad in the middle", at(size / 2 + 1, '=')},
      {"a pad late in the text", at(body - 90, '=')},
      {"a pad just before the end", at(body - 2, '=')},
      {"one character over whole groups", token + "A", true},
      {"a second token after it", token + far_.encrypt("x"), true},
      {"cut by one character", cut(size - 1)},
      {"cut by one group", cut(size - 4)},
      {"cut by the HMAC", cut(body - 43)},
      {"cut in the middle", cut(size / 2)},
      {"version 0x81 under a valid HMAC", sealed(seal.Encrypt(plain), 0x81)},
      {"ciphertext one byte short", sealed(seal.Encrypt(plain).chopped(1))},
      {"ciphertext one byte over", sealed(seal.Encrypt(plain) + 'c')},
      {"padding byte 0", lastBlock(QByteArray(15, 'z') + '\0')},
      {"padding byte 17", lastBlock(QByteArray(15, 'z') + '\x11')},
      {"padding bytes disagree", lastBlock(QByteArray(13, 'z') + "\x02\x03\x03")},
      {"full block of padding disagrees", lastBlock(QByteArray(1, '\x01') + QByteArray(15, '\x10'))},
  };
  // Two sound tokens go first, one from our cipher and one sealed by hand, so the answer to case i
  // is at 2 + i.
  QList<QByteArray> requests{"open " + token, "open " + sealed(seal.Encrypt(plain))};
  for (const Case& c : cases) requests << "open " + c.token;
  const QList<QByteArray> answers = PeerLines(key_, requests);
  ASSERT_EQ(answers.size(), requests.size());
  // The undamaged tokens open on both sides, so that each case is refused for its damage alone.
  ASSERT_EQ(QByteArray::fromHex(answers[0]), plain);
  ASSERT_EQ(QByteArray::fromHex(answers[1]), plain);
  // Shows that our reader also opens the hand-sealed token, so the sealed cases are not refused
  // for a fault of the sealer.
  ASSERT_EQ(far_.decrypt(sealed(seal.Encrypt(plain))), plain);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The expectations differ only for Python; our reader must refuse these cases too.
    if (c.pythonOpens) {
      EXPECT_EQ(QByteArray::fromHex(answers[2 + i]), plain) << "Python reads up to the padding";
    } else {
      EXPECT_EQ(answers[2 + i], "invalid") << "Python refuses it too";
    }
    EXPECT_TRUE(Rejected(far_, c.token));
    // Line ends keep most of the text out of step with groups of four, so the same damage has to
    // be found after the characters are gathered one by one.
    EXPECT_TRUE(Rejected(far_, Spaced(c.token, "\r\n", 76))) << "with line ends";
  }
}

TEST_F(FernetTest, LargeTokensFromManyThreadsAtOnce) {
  // Megabytes through one cipher on four threads, damaged ones among them.
  const QByteArray plains[] = {RandomBytes(300 * 1024), RandomBytes((2 << 20) + 300 * 1024)};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t, &plains, &failures] {
      for (int i = 0; i < 3; ++i) {
        // Neighbouring threads start with different sizes and each thread alternates, so small and
        // large tokens are in work side by side.
        const QByteArray& plain = plains[(t + i) % 2];
        try {
          QByteArray token = far_.encrypt(plain);
          if (far_.decrypt(token) != plain) ++failures;
          // The middle lies in the ciphertext, and the chosen letter always differs from the one
          // that was there, so the HMAC can no longer match.
          token[token.size() / 2] = token[token.size() / 2] == 'A' ? 'B' : 'A';
          if (!Rejected(far_, token)) ++failures;
        } catch (...) {
          ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
