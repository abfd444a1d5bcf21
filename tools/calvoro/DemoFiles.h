#pragma once
// The demo reports, data and catalogue the tool ships with, found from the
// folder of its own executable: installed in <datadir>/calvoro/{reports,
// data,catalog}, or in a build in examples/{reports,data,catalog}.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The demo folder KIND ("reports", "data", "catalog") beside AProgramDir,
// installed first; empty when neither exists.
QString DemoDirectory(const QString& AProgramDir, const QString& AKind);

// The arguments of one "calvoro run". A demo report given by its bare name
// ("Lista_Clienti" or "Lista_Clienti.rpt", no such file in the current
// folder) runs from a copy in a temporary folder of its own, on the demo
// data unless --data is given, and with --no-write-back: the shared
// definition (read-only when installed) is neither written nor needed
// writable. Any other arguments stay as they are.
class TDemoReportRun {
public:
    TDemoReportRun(const QStringList& AArgs, const QString& AProgramDir);
    ~TDemoReportRun() { Remove(); }
    const QStringList& Args() const { return FArgs; }
    // Removes the copy (also done on destruction); for a caller that ends
    // the process without unwinding.
    void Remove() { FCopy.reset(); }

private:
    QStringList FArgs;
    std::unique_ptr<QTemporaryDir> FCopy; // the copy's folder; null when none was made
};
