#pragma once
// The start-up check that the device library and the main-window picture are the
// ones for which the digest file beside the program was made.

#include <QString>

// Appended to the check text before hashing; the shipped digest files are made with it.
extern const char DIGEST_SUFFIX[];

// The check text: the printed text of DEVICES, OPT_SW, OPT_DEF, PARA, MIX and CODE,
// then the byte size of APP_PATH + "LumoKNX.pxm". Throws Error when the picture
// cannot be read.
QString Check();
// 32 lower-case hexadecimal digits of MD5(UTF-8 of the check text + DIGEST_SUFFIX).
QString LibraryDigest();
// Whether the whole content of APP_PATH + "LumoKNX.xdevc" is the digest; `digest` gets the
// computed one. An unreadable file throws Error.
bool DigestFileMatches(QString* digest = nullptr);
