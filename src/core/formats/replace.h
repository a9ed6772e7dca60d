#pragma once
// The name cleaner: room and device names and page titles that the installer types
// lose every character the system uses as a separator in paths, keys and messages.

#include <QString>

// Each of ./,[]~!@#$%^&*()_-=+|":;?><{} , line feed and apostrophe becomes a blank;
// runs of blanks become one; white space is trimmed from both ends.
QString Replace(const QString& data);
