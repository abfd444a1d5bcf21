#pragma once
// Where the demo host finds the add-on and the demo data by default, from
// the folder of its own executable (AProgramDir):
//   installed  <bindir>/calvoro-host, <libdir>/libcalvoro.so.1,
//              <datadir>/calvoro/data;
//   build      bin/calvoro-host beside bin/libcalvoro.so, examples/data.
// The first that exists wins; nothing is loaded or opened here.
#include <QString>

// The installed add-on when it is there, else the one beside the program
// (whose absence the load then reports).
QString DefaultAddOnFile(const QString& AProgramDir);
// The installed demo data, else the build's, else AFallback.
QString DefaultDataDirectory(const QString& AProgramDir, const QString& AFallback);
