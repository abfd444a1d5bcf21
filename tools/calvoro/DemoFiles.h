#pragma once
// The demo reports, data and catalogue the tool ships with, found from the
// folder of its own executable: installed in <datadir>/calvoro/{reports,
// data,catalog}, or in a build in examples/{reports,data,catalog}.
#include <QString>
#include <QStringList>

// The demo folder KIND ("reports", "data", "catalog") beside AProgramDir,
// installed first; empty when neither exists.
QString DemoDirectory(const QString& AProgramDir, const QString& AKind);

// The arguments of one "calvoro run". A demo report given by its bare name
// ("Lista_Clienti" or "Lista_Clienti.rpt", no such file in the current
// folder) runs from the demo folder, on the demo data unless --data is
// given, and with --no-write-back: the shared definition (read-only when
// installed) is only read. Any other arguments stay as they are.
class TDemoReportRun {
public:
    TDemoReportRun(const QStringList& AArgs, const QString& AProgramDir);
    const QStringList& Args() const { return FArgs; }

private:
    QStringList FArgs;
};
