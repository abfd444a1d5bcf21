#pragma once
// AddOnKeyPath: the registry key path below HKEY_LOCAL_MACHINE under which
// the catalogue of predefined reports and the add-on's settings live. The
// host gives it (TvnAddOnDLL) and it is kept unchanged, ending in a
// backslash; empty until then. Every layer that reads or writes the
// catalogue reads it here each time it runs. Lives as long as the library.
#include <QString>

extern QString AddOnKeyPath;
