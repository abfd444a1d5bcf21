// calvoro_bench_paradox [--regenerate] [--runs N] [--data DIR] [--sql-only]:
// writes the benchmark-size demo data once (calvoro_demodata --size bench)
// into DIR (the build's own folder unless given), then reads every field of
// every record of Facturi.DB (500 000 invoices) with our reader and with
// pxlib, and prints the best time of each, the ratio and a checksum that
// both readers must agree on. Then the same scan of a password-protected
// copy of the table (Facturi_Protejat.DB, written once beside it), against
// the plain scan. The SQL aggregate is set beside its floor: the same
// statement run by libsqlite3 over a native copy of the table
// (Facturi.sqlite, written once beside it); --sql-only times these two alone.
#include "platform/components/Exception.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/TSqlStatement.h"
#include "platform/db/paradox/TParadox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#ifdef CALVORO_HAVE_PXLIB
extern "C" {
#include <paradox.h>
}
#endif

namespace {

struct TResult {
    double Seconds = 1e99;
    double Checksum = 0;
    qint64 Records = 0;
};

// Our reader, the way a table loader uses it: each field decoded to its
// value type through the record view.
TResult ScanOurs(const QString& Path)
{
    QElapsedTimer Timer;
    Timer.start();
    TPxReader Reader(Path);
    QList<TPxFieldType> Types;
    for (const TPxFieldDef& F : Reader.Info().Fields)
        Types << F.Type;
    TResult R;
    Reader.ForEachView([&](const TPxRecordView& V) {
        for (int I = 0; I < Types.size(); ++I) {
            if (V.IsNull(I))
                continue;
            switch (Types[I]) {
            case TPxFieldType::Alpha:
                R.Checksum += V.AsString(I).size();
                break;
            case TPxFieldType::Date:
                R.Checksum += V.AsDate(I).toJulianDay() - 1721425;
                break;
            case TPxFieldType::Time:
                R.Checksum += V.AsTime(I).msecsSinceStartOfDay() / 1000;
                break;
            case TPxFieldType::Short:
            case TPxFieldType::Long:
            case TPxFieldType::AutoInc:
                R.Checksum += V.AsInt(I);
                break;
            case TPxFieldType::Logical:
                R.Checksum += V.AsBool(I);
                break;
            default:
                R.Checksum += V.AsDouble(I);
            }
        }
        ++R.Records;
        return true;
    });
    R.Seconds = Timer.nsecsElapsed() / 1e9;
    return R;
}

// Our reader through whole records of QVariants (ForEach).
TResult ScanOursRecords(const QString& Path)
{
    QElapsedTimer Timer;
    Timer.start();
    TPxReader Reader(Path);
    TResult R;
    Reader.ForEach([&](const TPxRecord& Rec) {
        for (const QVariant& V : Rec)
            if (!V.isNull())
                R.Checksum += V.typeId() == QMetaType::QString ? V.toString().size() : 0;
        ++R.Records;
        return true;
    });
    R.Seconds = Timer.nsecsElapsed() / 1e9;
    return R;
}

// One aggregate that reads every field of every record of the table file,
// with the same checksum as the readers, from Table.
QString AggregateStatement(const QString& Path, const QString& Table)
{
    QStringList Terms = {QStringLiteral("COUNT(*)")};
    TPxReader Reader(Path);
    for (const TPxFieldDef& F : Reader.Info().Fields) {
        const QString C = QLatin1Char('"') + F.Name + QLatin1Char('"');
        switch (F.Type) {
        case TPxFieldType::Alpha: Terms << QStringLiteral("TOTAL(LENGTH(%1))").arg(C); break;
        case TPxFieldType::Date: Terms << QStringLiteral("TOTAL(julianday(%1) + 0.5 - 1721425)").arg(C); break;
        case TPxFieldType::Time:
            Terms << QStringLiteral("TOTAL(CAST(strftime('%s', '1970-01-01 ' || %1) AS INTEGER))").arg(C);
            break;
        default: Terms << QStringLiteral("TOTAL(%1)").arg(C);
        }
    }
    return QStringLiteral("SELECT %1 FROM \"%2\"").arg(Terms.join(QStringLiteral(", ")), Table);
}

// Our SQL over the file: a fresh connection runs the aggregate (through the
// scan source: the table is not loaded).
TResult ScanSql(const QString& Dir, const QString& FileName)
{
    const QString Statement = AggregateStatement(Dir + QLatin1Char('/') + FileName, FileName);
    QElapsedTimer Timer; // the field list is the bench's, not the statement's
    Timer.start();
    TSqlConnection Sql(Dir);
    const auto Stmt = Sql.Prepare(Statement);
    TResult R;
    if (Stmt->Step()) {
        R.Records = Stmt->Value(0).toLongLong();
        for (int I = 1; I < Stmt->ColumnCount(); ++I)
            R.Checksum += Stmt->Value(I).toDouble();
    }
    R.Seconds = Timer.nsecsElapsed() / 1e9;
    return R;
}

// A native SQLite copy of the table, written once beside it: the values as
// a statement over the file sees them (dates and times as text).
void WriteNativeCopy(const QString& Path, const QString& DbPath)
{
    QFile::remove(DbPath);
    TPxReader Reader(Path);
    sqlite3* Db = nullptr;
    sqlite3_open(QFile::encodeName(DbPath).constData(), &Db);
    QStringList Columns;
    for (const TPxFieldDef& F : Reader.Info().Fields)
        Columns << QLatin1Char('"') + F.Name + QLatin1Char('"');
    const QByteArray Create = QStringLiteral("CREATE TABLE Facturi (%1)").arg(Columns.join(QStringLiteral(", "))).toUtf8();
    sqlite3_exec(Db, Create.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
    const QByteArray Insert =
        QStringLiteral("INSERT INTO Facturi SELECT %1").arg(QStringList(Columns.size(), QStringLiteral("?")).join(u',')).toUtf8();
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(Db, Insert.constData(), -1, &Stmt, nullptr);
    TSqlConnection Sql(QFileInfo(Path).path());
    const auto Rows = Sql.Prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(QFileInfo(Path).fileName()));
    while (Rows->Step()) {
        for (int I = 0; I < Rows->ColumnCount(); ++I) {
            const QVariant V = Rows->Value(I);
            if (V.isNull())
                sqlite3_bind_null(Stmt, I + 1);
            else if (V.typeId() == QMetaType::Double)
                sqlite3_bind_double(Stmt, I + 1, V.toDouble());
            else if (V.typeId() == QMetaType::Int || V.typeId() == QMetaType::LongLong || V.typeId() == QMetaType::Bool)
                sqlite3_bind_int64(Stmt, I + 1, V.toLongLong());
            else if (V.typeId() == QMetaType::QDate)
                sqlite3_bind_text(Stmt, I + 1, V.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (V.typeId() == QMetaType::QTime)
                sqlite3_bind_text(Stmt, I + 1, V.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(Stmt, I + 1, V.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(Stmt);
        sqlite3_reset(Stmt);
    }
    sqlite3_finalize(Stmt);
    sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
}

// The floor of the aggregate: the same statement run by libsqlite3 over the
// native copy (opened afresh, as our connection is).
TResult ScanNative(const QString& DbPath, const QString& Statement)
{
    QElapsedTimer Timer;
    Timer.start();
    sqlite3* Db = nullptr;
    sqlite3_open_v2(QFile::encodeName(DbPath).constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* Stmt = nullptr;
    const QByteArray Sql = Statement.toUtf8();
    sqlite3_prepare_v2(Db, Sql.constData(), -1, &Stmt, nullptr);
    TResult R;
    if (sqlite3_step(Stmt) == SQLITE_ROW) {
        R.Records = sqlite3_column_int64(Stmt, 0);
        for (int I = 1; I < sqlite3_column_count(Stmt); ++I)
            R.Checksum += sqlite3_column_double(Stmt, I);
    }
    sqlite3_finalize(Stmt);
    sqlite3_close(Db);
    R.Seconds = Timer.nsecsElapsed() / 1e9;
    return R;
}

#ifdef CALVORO_HAVE_PXLIB
// The peer: pxlib reading each record into a buffer and each field out of it
// with its PX_get_data_* function, text converted to UTF-8.
TResult ScanPxlib(const QString& Path, bool ConvertText)
{
    QElapsedTimer Timer;
    Timer.start();
    TResult R;
    pxdoc_t* Doc = PX_new();
    if (PX_open_file(Doc, QFile::encodeName(Path).constData()) != 0) {
        std::fprintf(stderr, "pxlib cannot open %s\n", qPrintable(Path));
        std::exit(1);
    }
    if (ConvertText)
        PX_set_targetencoding(Doc, "UTF-8");
    const int NFields = PX_get_num_fields(Doc);
    const int NRecords = PX_get_num_records(Doc);
    pxfield_t* Fields = PX_get_fields(Doc);
    char* Buffer = static_cast<char*>(std::malloc(size_t(Doc->px_head->px_recordsize)));
    for (int Rec = 0; Rec < NRecords; ++Rec) {
        if (!PX_get_record(Doc, Rec, Buffer))
            continue;
        int Offset = 0;
        for (int I = 0; I < NFields; ++I) {
            char* Data = Buffer + Offset;
            const int Len = Fields[I].px_flen;
            switch (Fields[I].px_ftype) {
            case pxfAlpha: {
                char* Value = nullptr;
                if (PX_get_data_alpha(Doc, Data, Len, &Value) > 0 && Value) {
                    R.Checksum += QString::fromUtf8(Value).size();
                    Doc->free(Doc, Value);
                }
                break;
            }
            case pxfDate:
            case pxfLong:
            case pxfAutoInc: {
                long Value;
                if (PX_get_data_long(Doc, Data, Len, &Value) > 0)
                    R.Checksum += double(Value);
                break;
            }
            case pxfTime: {
                long Value;
                if (PX_get_data_long(Doc, Data, Len, &Value) > 0)
                    R.Checksum += double(Value / 1000);
                break;
            }
            case pxfShort: {
                short Value;
                if (PX_get_data_short(Doc, Data, Len, &Value) > 0)
                    R.Checksum += Value;
                break;
            }
            case pxfLogical: {
                char Value;
                if (PX_get_data_byte(Doc, Data, Len, &Value) > 0)
                    R.Checksum += Value != 0;
                break;
            }
            default: {
                double Value;
                if (PX_get_data_double(Doc, Data, Len, &Value) > 0)
                    R.Checksum += Value;
            }
            }
            Offset += Len;
        }
        ++R.Records;
    }
    std::free(Buffer);
    PX_close(Doc);
    PX_delete(Doc);
    R.Seconds = Timer.nsecsElapsed() / 1e9;
    return R;
}
#endif

template <typename F>
TResult Best(int Runs, F Scan)
{
    TResult Best;
    for (int I = 0; I < Runs; ++I) {
        const TResult R = Scan();
        if (R.Seconds < Best.Seconds)
            Best = R;
    }
    return Best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const bool Regenerate = Args.contains(QStringLiteral("--regenerate"));
    const bool SqlOnly = Args.contains(QStringLiteral("--sql-only"));
    int Runs = 5;
    if (const qsizetype At = Args.indexOf(QStringLiteral("--runs")); At > 0 && At + 1 < Args.size())
        Runs = qMax(1, Args[At + 1].toInt());
    QString Dir = QStringLiteral(CALVORO_BENCH_DATA);
    if (const qsizetype At = Args.indexOf(QStringLiteral("--data")); At > 0 && At + 1 < Args.size())
        Dir = Args[At + 1];
    const QString Path = Dir + QStringLiteral("/Facturi.DB");
    if (Regenerate || !QFile::exists(Path)) {
        QElapsedTimer Timer;
        Timer.start();
        const int Status = QProcess::execute(QStringLiteral(CALVORO_DEMODATA),
                                             {QStringLiteral("--data"), Dir, QStringLiteral("--size"), QStringLiteral("bench")});
        if (Status != 0) {
            std::fprintf(stderr, "calvoro_demodata failed (%d)\n", Status);
            return 1;
        }
        std::printf("generated the bench data (100000 customers, 500000 invoices and their lines) in %.2f s\n",
                    Timer.nsecsElapsed() / 1e9);
    }
    try {
        std::printf("table: %s (%lld bytes), best of %d runs\n", qPrintable(Path), QFileInfo(Path).size(), Runs);
        // The aggregate and its floor, taken in turn so that both see the
        // same load of the machine; the best of each.
        const QString NativePath = Dir + QStringLiteral("/Facturi.sqlite");
        if (Regenerate || !QFile::exists(NativePath))
            WriteNativeCopy(Path, NativePath);
        const QString Native = AggregateStatement(Path, QStringLiteral("Facturi"));
        TResult Sql, Floor;
        for (int I = 0; I < Runs; ++I) {
            if (const TResult R = ScanSql(Dir, QStringLiteral("Facturi.DB")); R.Seconds < Sql.Seconds)
                Sql = R;
            if (const TResult R = ScanNative(NativePath, Native); R.Seconds < Floor.Seconds)
                Floor = R;
        }
        std::printf("calvoro SQL aggregate of every field: %8.3f ms  %lld records  checksum %.2f\n", Sql.Seconds * 1e3,
                    Sql.Records, Sql.Checksum);
        std::printf("libsqlite3, the same statement over a native copy: %8.3f ms  %lld records  checksum %.2f "
                    "(ratio calvoro SQL / this: %.2fx)\n",
                    Floor.Seconds * 1e3, Floor.Records, Floor.Checksum, Sql.Seconds / Floor.Seconds);
        if (Floor.Records != Sql.Records || qAbs(Floor.Checksum - Sql.Checksum) > 1e-6 * qAbs(Sql.Checksum))
            std::printf("WARNING: the native copy reads differently\n");
        if (SqlOnly)
            return 0;
        const TResult Ours = Best(Runs, [&] { return ScanOurs(Path); });
        std::printf("calvoro record view: %8.3f ms  %lld records  checksum %.2f\n", Ours.Seconds * 1e3, Ours.Records, Ours.Checksum);
        const TResult Records = Best(Runs, [&] { return ScanOursRecords(Path); });
        std::printf("calvoro QVariant rows: %6.3f ms  %lld records\n", Records.Seconds * 1e3, Records.Records);
        {
            // What a table does on every change: write all its records again.
            TPxReader Reader(Path);
            const TPxTableInfo Info = Reader.Info();
            const QList<TPxRecord> All = Reader.ReadAll();
            QElapsedTimer Timer;
            Timer.start();
            PxWriteTable(Dir + QStringLiteral("/Facturi_Copie.DB"), Info, All);
            std::printf("calvoro rewrite of the whole table: %.3f ms\n", Timer.nsecsElapsed() / 1e6);
            QFile::remove(Dir + QStringLiteral("/Facturi_Copie.DB"));
        }
        {
            const QString ProtectedPath = Dir + QStringLiteral("/Facturi_Protejat.DB");
            if (Regenerate || !QFile::exists(ProtectedPath)) {
                TPxReader Reader(Path);
                TPxTableInfo Info = Reader.Info();
                Info.Encryption = 0x0A25E09Au;
                PxWriteTable(ProtectedPath, Info, Reader.ReadAll());
            }
            // The two scans taken in turn, so that both see the same load of
            // the machine; the best of each.
            TResult Plain, Protected;
            for (int I = 0; I < Runs; ++I) {
                if (const TResult R = ScanOurs(Path); R.Seconds < Plain.Seconds)
                    Plain = R;
                if (const TResult R = ScanOurs(ProtectedPath); R.Seconds < Protected.Seconds)
                    Protected = R;
            }
            std::printf("calvoro record view, plain / protected copy in turn: %8.3f / %8.3f ms  %lld records  checksum %.2f "
                        "(%.2fx the plain scan)\n",
                        Plain.Seconds * 1e3, Protected.Seconds * 1e3, Protected.Records, Protected.Checksum,
                        Protected.Seconds / Plain.Seconds);
            if (Protected.Records != Ours.Records || Protected.Checksum != Ours.Checksum)
                std::printf("WARNING: the protected copy reads differently\n");
        }
#ifdef CALVORO_HAVE_PXLIB
        const TResult Peer = Best(Runs, [&] { return ScanPxlib(Path, true); });
        std::printf("pxlib:               %8.3f ms  %lld records  checksum %.2f\n", Peer.Seconds * 1e3, Peer.Records, Peer.Checksum);
        const TResult Raw = Best(Runs, [&] { return ScanPxlib(Path, false); });
        std::printf("pxlib, text not converted: %8.3f ms (ratio calvoro / this: %.2fx)\n", Raw.Seconds * 1e3, Ours.Seconds / Raw.Seconds);
        std::printf("ratio calvoro / pxlib: %.2fx (record view), %.2fx (QVariant rows)\n", Ours.Seconds / Peer.Seconds,
                    Records.Seconds / Peer.Seconds);
        std::printf("ratio calvoro SQL aggregate / pxlib: %.2fx (goal: at most 0.08x)\n", Sql.Seconds / Peer.Seconds);
        if (Sql.Records != Peer.Records || qAbs(Sql.Checksum - Peer.Checksum) > 1e-6 * qAbs(Peer.Checksum))
            std::printf("WARNING: the SQL aggregate and pxlib disagree\n");
        if (Ours.Records != Peer.Records || qAbs(Ours.Checksum - Peer.Checksum) > 1e-6 * qAbs(Peer.Checksum))
            std::printf("WARNING: the readers disagree\n");
#else
        std::printf("pxlib not found: no peer figure\n");
#endif
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", qPrintable(E.Message()));
        return 1;
    }
    return 0;
}
