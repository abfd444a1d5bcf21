#pragma once
// The demo reports, data and catalogue the tool ships with, found from the
// folder of its own executable: installed in <datadir>/calvoro/{reports,
// data,catalog}, or in a build in examples/{reports,data,catalog}.
#include <QString>
#include <QStringList>

// The demo folder KIND ("reports", "data", "catalog") beside AProgramDir,
// installed first; empty when neither exists.
QString DemoDirectory(const QString& AProgramDir, const QString& AKind);

// The arguments of "calvoro run" with a demo report given by its bare name
// ("Lista_Clienti" or "Lista_Clienti.rpt", no such file in the current
// folder) made into the demo report's path; such a run defaults --data to
// the demo data and leaves the shared definition as it is
// (--no-write-back). Any other arguments come back unchanged.
QStringList WithDemoReport(const QStringList& AArgs, const QString& AProgramDir);
