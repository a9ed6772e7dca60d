#pragma once
// The settings of the installation: "LumoKNX.ini" beside the program, section [General].

#include <QString>

namespace settings {

// APP_PATH + "LumoKNX.ini".
QString Path();

// The text of one [General] key of that file, or the fallback when the key (or the file) is
// missing. A value written with unquoted commas comes back as the same comma-separated text.
QString Value(const QString& key, const QString& fallback = {});

}  // namespace settings

// The token key of the installation, from the key table and key offset in its settings.
// Throws Error naming the settings file and the setting (never the value) when they are
// missing or do not give a valid token key.
QString WIN_KEY();
