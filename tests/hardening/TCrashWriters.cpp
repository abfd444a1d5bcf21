/*
 * Writes one generation of a definition, table or registry file and turns what lies on disk into
 * bytes that can be compared. Write computes the contents from the generation number and hands
 * them to the writer for that kind; Snapshot gives back raw bytes or, for tables, the reader's
 * records. Nothing is kept here between calls, so both must be given the same kind and path.
 */
#include "TCrashWriters.h"

#include "platform/components/Exception.h"
#include "platform/components/TGenericComponent.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/registry/TRegistry.h"
#include "storage/TPersistenceManager.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

namespace TCrashWriters {

namespace {

// Generation 1 is larger than 0, so a write of either takes a while and a
// file cut short shows as neither.
int SectionCount(int AGen) { return AGen ? 64 : 40; }
int RecordCount(int AGen) { return AGen ? 900 : 600; }

QString ReportDef(int AGen) { return QString(AGen ? 3000 : 2000, AGen ? QLatin1Char('b') : QLatin1Char('a')); }

TPxTableInfo TableInfo(bool AMemo)
{
    TPxTableInfo Info;
    Info.Fields = {{QStringLiteral("Nr"), TPxFieldType::Long, 4}, {QStringLiteral("Text"), TPxFieldType::Alpha, 40}};
    if (AMemo)
        Info.Fields.append({QStringLiteral("Memo"), TPxFieldType::Memo, 11});
    Info.KeyFieldCount = 1;
    return Info;
}

// The length varies with the record and the number at the end makes each text distinct: record 49
// has 149 letters and "49", record 50 starts again at 100 letters and "50".
QVariant MemoText(int AGen, int ARecord)
{
    return QString(100 + ARecord % 50, QLatin1Char(AGen ? 'y' : 'x')) + QString::number(ARecord);
}

QList<TPxRecord> TableRecords(int AGen, bool AMemo)
{
    QList<TPxRecord> Records;
    for (int R = 0; R < RecordCount(AGen); ++R) {
        // R is the key, so keys are unique and rising. The order of values must follow the fields
        // of TableInfo, with the memo last.
        TPxRecord Rec{R, QStringLiteral("generation %1 record %2").arg(AGen).arg(R)};
        if (AMemo)
            Rec.append(MemoText(AGen, R));
        Records.append(Rec);
    }
    return Records;
}

const QString RegistryKey = QStringLiteral("\\SOFTWARE\\Calvoro\\Rapoarte\\Crash");

} // namespace

bool KindFromName(const QString& AName, TKind& AKind)
{
    for (TKind K : {TKind::Definition, TKind::Table, TKind::MemoTable, TKind::Registry})
        if (KindName(K) == AName) {
            // AKind is set on a match only; an unknown name leaves the caller's value as it was.
            AKind = K;
            return true;
        }
    return false;
}

QString KindName(TKind AKind)
{
    switch (AKind) {
    case TKind::Definition: return QStringLiteral("definition");
    case TKind::Table: return QStringLiteral("table");
    case TKind::MemoTable: return QStringLiteral("memotable");
    case TKind::Registry: return QStringLiteral("registry");
    }
    return QString();
}

void Write(TKind AKind, const QString& APath, int AGen)
{
    switch (AKind) {
    case TKind::Definition: {
        TPersistenceManager M(APath);
        for (int S = 0; S < SectionCount(AGen); ++S) {
            TGenericComponent C(QStringLiteral("TQuery"));
            // The section name is the same in both generations but the component name carries the
            // generation, so a mixture of the two differs from either.
            C.SetName(QStringLiteral("Gen%1Section%2").arg(AGen).arg(S));
            M.PutObject(QStringLiteral("Section%1").arg(S), C);
        }
        M.Close();
        break;
    }
    case TKind::Table:
    case TKind::MemoTable: {
        const bool Memo = AKind == TKind::MemoTable;
        PxWriteTable(APath, TableInfo(Memo), TableRecords(AGen, Memo));
        break;
    }
    case TKind::Registry: {
        TRegistry Reg(APath);
        if (!Reg.OpenKey(RegistryKey, true))
            throw Exception(QStringLiteral("cannot open the crash test key"));
        Reg.WriteString(QStringLiteral("ReportDef"), ReportDef(AGen));
        break;
    }
    }
}

QByteArray Snapshot(TKind AKind, const QString& APath)
{
    if (AKind == TKind::Table || AKind == TKind::MemoTable) {
        // A table is what its reader finds (its .DB and .MB files together).
        QByteArray Bytes;
        QDataStream S(&Bytes, QIODevice::WriteOnly);
        try {
            S << TPxReader(APath).ReadAll();
        } catch (const Exception& E) {
            // A read error becomes a value instead of leaving the function, so a damaged table
            // compares as different from a whole one.
            return "<unreadable> " + E.Message().toUtf8();
        }
        return Bytes;
    }
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

} // namespace TCrashWriters
