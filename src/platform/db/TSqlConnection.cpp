#include "platform/db/TSqlConnection.h"

#include "platform/components/Exception.h"
#include "platform/db/TAlphaCollation.h"
#include "platform/db/TSqlDialect.h"
#include "platform/db/TSqlScanModule.h"
#include "platform/db/paradox/TParadox.h"

#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TSqlConnection::TInternal {
public:
    explicit TInternal(TSqlConnection* AConnection) : FConnection(AConnection) { ++FConnection->FInternal; }
    ~TInternal() { --FConnection->FInternal; }
    TInternal(const TInternal&) = delete;
    TInternal& operator=(const TInternal&) = delete;

private:
    TSqlConnection* FConnection;
};

namespace {

QString QuoteIdent(const QString& AName)
{
    QString S = AName;
    S.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + S + QLatin1Char('"');
}

// True when the file AName names, taken from the folder ARoot, resolves
// inside that folder the way the system would open it: an absolute path,
// ".." above the folder or a symbolic link (of the file or of a folder on
// the way) leading out all resolve outside. Links are read, never the files;
// a part that does not exist is taken as written.
bool ResolvesInside(const QString& ARoot, const QString& AName)
{
    namespace fs = std::filesystem;
    std::error_code Ec;
    const QString RootText = QFileInfo(ARoot).canonicalFilePath();
    if (RootText.isEmpty())
        return false;
    const fs::path Root = fs::path(RootText.toStdU16String()).lexically_normal();
    QString Name = AName;
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    fs::path Given(Name.toStdU16String());
    if (!Given.is_absolute() && (Given.has_root_name() || Given.has_root_directory()))
        return false; // "C:x" or "/x" on Windows: another drive, or its root
    if (!Given.is_absolute())
        Given = Root / Given;
    fs::path Base = Given.root_path();
    std::vector<fs::path> Parts;
    const fs::path Relative = Given.relative_path();
    std::vector<fs::path> Todo(Relative.begin(), Relative.end());
    std::reverse(Todo.begin(), Todo.end()); // taken from the back
    int Links = 0;
    while (!Todo.empty()) {
        const fs::path Part = Todo.back();
        Todo.pop_back();
        if (Part.empty() || Part == ".")
            continue;
        if (Part == "..") {
            if (!Parts.empty())
                Parts.pop_back();
            continue;
        }
        fs::path At = Base;
        for (const fs::path& P : Parts)
            At /= P;
        At /= Part;
        if (!fs::is_symlink(fs::symlink_status(At, Ec))) {
            Parts.push_back(Part);
            continue;
        }
        if (++Links > 40)
            return false;
        const fs::path Target = fs::read_symlink(At, Ec);
        if (Ec)
            return false;
        if (Target.has_root_path()) {
            Base = Target.root_path();
            Parts.clear();
        }
        const fs::path Rest = Target.relative_path();
        const std::vector<fs::path> More(Rest.begin(), Rest.end());
        Todo.insert(Todo.end(), More.rbegin(), More.rend());
    }
    fs::path Resolved = Base;
    for (const fs::path& P : Parts)
        Resolved /= P;
    Resolved = Resolved.lexically_normal();
    const QString R = QString::fromStdU16String(Resolved.generic_u16string());
    QString Top = QString::fromStdU16String(Root.generic_u16string());
    if (!Top.endsWith(QLatin1Char('/')))
        Top += QLatin1Char('/');
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity Case = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity Case = Qt::CaseSensitive;
#endif
    return R.startsWith(Top, Case) && R.size() > Top.size();
}

const char* const DeniedFunctions[] = {
    "load_extension", "readfile", "writefile", "edit", "fts3_tokenizer", "zipfile", "sqlar_compress",
    "sqlar_uncompress", "fsdir", "lsmode", "sqlite_dbpage", "sqlite_dbdata", "sqlite_offset",
};

QString ActionName(int AAction, const char* A, const char* B)
{
    auto S = [](const char* P) { return P ? QString::fromUtf8(P) : QString(); };
    switch (AAction) {
    case SQLITE_ATTACH: return QStringLiteral("ATTACH");
    case SQLITE_DETACH: return QStringLiteral("DETACH");
    case SQLITE_PRAGMA: return QStringLiteral("PRAGMA %1").arg(S(A));
    case SQLITE_INSERT: return QStringLiteral("INSERT");
    case SQLITE_UPDATE: return QStringLiteral("UPDATE");
    case SQLITE_DELETE: return QStringLiteral("DELETE");
    case SQLITE_TRANSACTION: return QStringLiteral("a transaction");
    case SQLITE_SAVEPOINT: return QStringLiteral("SAVEPOINT");
    case SQLITE_FUNCTION: return QStringLiteral("function %1").arg(S(B));
    case SQLITE_READ: return QStringLiteral("reading %1").arg(S(A));
    case SQLITE_ALTER_TABLE: return QStringLiteral("ALTER TABLE");
    case SQLITE_ANALYZE: return QStringLiteral("ANALYZE");
    case SQLITE_REINDEX: return QStringLiteral("REINDEX");
    case SQLITE_CREATE_VTABLE: return QStringLiteral("CREATE VIRTUAL TABLE");
    case SQLITE_DROP_VTABLE: return QStringLiteral("DROP VIRTUAL TABLE");
    default:
        break;
    }
    if (AAction >= SQLITE_CREATE_INDEX && AAction <= SQLITE_CREATE_VIEW)
        return QStringLiteral("CREATE");
    if (AAction >= SQLITE_DROP_INDEX && AAction <= SQLITE_DROP_VIEW)
        return QStringLiteral("DROP");
    return QStringLiteral("action %1").arg(AAction);
}


qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 PhysicalMemoryMB()
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX M{};
    M.dwLength = sizeof M;
    return GlobalMemoryStatusEx(&M) ? qint64(M.ullTotalPhys / (1024 * 1024)) : 0;
#else
    const long Pages = sysconf(_SC_PHYS_PAGES);
    const long Size = sysconf(_SC_PAGE_SIZE);
    return Pages > 0 && Size > 0 ? qint64(Pages) * Size / (1024 * 1024) : 0;
#endif
}

// SQLite's heap is one for the process: it is held to the largest memory
// limit of the connections alive.
std::mutex HeapMutex;
std::multiset<qint64>& HeapLimits()
{
    static std::multiset<qint64> Limits;
    return Limits;
}

void ApplyHeapLimit()
{
    const auto& L = HeapLimits();
    const bool Unlimited = L.empty() || *L.begin() == 0;
    sqlite3_hard_heap_limit64(Unlimited ? 0 : *L.rbegin() * 1024 * 1024);
}

std::atomic<int> DefaultTimeOverride{0};

} // namespace

int TSqlConnection::DefaultTimeLimit()
{
    if (const int Given = DefaultTimeOverride.load())
        return Given;
    bool Ok = false;
    const int Setting = qEnvironmentVariableIntValue("CALVORO_SQL_TIMEOUT", &Ok);
    return Ok && Setting >= 0 ? Setting : 300;
}

void TSqlConnection::SetDefaultTimeLimit(int ASeconds) { DefaultTimeOverride = qMax(0, ASeconds); }

qint64 TSqlConnection::DefaultMemoryLimit()
{
    bool Ok = false;
    const qint64 Setting = qEnvironmentVariable("CALVORO_SQL_MEMORY").toLongLong(&Ok);
    if (Ok && Setting >= 0)
        return Setting;
    const qint64 Physical = PhysicalMemoryMB();
    return Physical > 0 ? qMax<qint64>(256, Physical / 4) : 2048;
}

void TSqlConnection::SetMemoryLimit(qint64 AMegabytes)
{
    AMegabytes = qMax<qint64>(0, AMegabytes);
    {
        const std::lock_guard Held(HeapMutex);
        auto& L = HeapLimits();
        const auto It = L.find(FMemoryLimit);
        if (It != L.end())
            L.erase(It);
        L.insert(AMegabytes);
        ApplyHeapLimit();
    }
    FMemoryLimit = AMegabytes;
    // No single value may take more than a quarter of it: a statement holds
    // a few copies of what it builds.
    const qint64 Length = AMegabytes == 0 ? 1000000000 : qMin<qint64>(1000000000, AMegabytes * 1024 * 1024 / 4);
    const auto Held = Lock();
    sqlite3_limit(FDb, SQLITE_LIMIT_LENGTH, int(qMax<qint64>(Length, 1024)));
}

void TSqlConnection::Interrupt()
{
    FCancel = true;
    sqlite3_interrupt(FDb);
}

void TSqlConnection::BeginStep(qint64 ASpentMs)
{
    FStop = TStop::None;
    FStepSpent = ASpentMs;
    FStepStart = NowMs();
    FStepping = true;
}

qint64 TSqlConnection::EndStep()
{
    FStepping = false;
    return FStepSpent + (NowMs() - FStepStart);
}

int TSqlConnection::Progress(void* AThis)
{
    auto* Self = static_cast<TSqlConnection*>(AThis);
    if (Self->FCancel.load()) {
        Self->FStop = TStop::Cancel;
        return 1;
    }
    if (Self->FStepping.load() && Self->FTimeLimit > 0
        && Self->FStepSpent + (NowMs() - Self->FStepStart) > qint64(Self->FTimeLimit) * 1000) {
        Self->FStop = TStop::Time;
        return 1;
    }
    return 0;
}

TSqlConnection::TSqlConnection(const QString& ADirectory) : FDirectory(ADirectory), FScans(std::make_unique<TScans>())
{
    const int Rc = sqlite3_open_v2(":memory:", &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (Rc != SQLITE_OK) {
        const QString Msg = QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(Rc));
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EDatabaseError(QStringLiteral("Cannot open the SQL engine: %1").arg(Msg));
    }
    // Nothing a statement does may reach outside this memory database.
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(FDb, SQLITE_LIMIT_ATTACHED, 0);
    TAlphaCollation::Register(FDb);
    sqlite3_create_module_v2(FDb, "pxscan", &SqlScanModule(), FScans.get(), nullptr);
    sqlite3_set_authorizer(FDb, &TSqlConnection::Authorize, this);
    sqlite3_progress_handler(FDb, 1000, &TSqlConnection::Progress, this);
    FScans->Progress = &TSqlConnection::Progress;
    FScans->ProgressArg = this;
    FTimeLimit = DefaultTimeLimit();
    {
        const std::lock_guard Held(HeapMutex);
        HeapLimits().insert(0);
    }
    SetMemoryLimit(DefaultMemoryLimit());
    TInternal Internal(this);
    Exec("PRAGMA journal_mode=OFF");
    Exec("PRAGMA temp_store=MEMORY");
}

TSqlConnection::~TSqlConnection()
{
    {
        const auto Held = Lock();
        sqlite3_close_v2(FDb);
    }
    const std::lock_guard Held(HeapMutex);
    auto& L = HeapLimits();
    const auto It = L.find(FMemoryLimit);
    if (It != L.end())
        L.erase(It);
    ApplyHeapLimit();
}

int TSqlConnection::Authorize(void* AThis, int AAction, const char* A, const char* B, const char*, const char*)
{
    auto* Self = static_cast<TSqlConnection*>(AThis);
    if (Self->FInternal)
        return SQLITE_OK;
    bool Allowed = false;
    switch (AAction) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        Allowed = true;
        break;
    case SQLITE_READ:
        // Only the loaded tables; the schema tables say nothing a report needs.
        Allowed = !(A && qstrnicmp(A, "sqlite_", 7) == 0);
        if (Allowed && A && B)
            Self->FReads.append({QString::fromUtf8(A), QString::fromUtf8(B)});
        break;
    case SQLITE_FUNCTION: {
        Allowed = true;
        for (const char* F : DeniedFunctions)
            if (B && qstricmp(B, F) == 0)
                Allowed = false;
        break;
    }
    default:
        break;
    }
    if (Allowed)
        return SQLITE_OK;
    // Creating a table first writes the schema table: name the creation.
    const bool Schema = (AAction == SQLITE_INSERT || AAction == SQLITE_UPDATE || AAction == SQLITE_DELETE) && A
        && qstrnicmp(A, "sqlite_", 7) == 0;
    if (Self->FDenied.isEmpty() || Self->FDeniedSchema) {
        Self->FDenied = !Schema ? ActionName(AAction, A, B)
                                : AAction == SQLITE_INSERT ? QStringLiteral("CREATE")
                                : AAction == SQLITE_DELETE ? QStringLiteral("DROP")
                                                           : QStringLiteral("ALTER");
        Self->FDeniedSchema = Schema;
    }
    return SQLITE_DENY;
}

void TSqlConnection::RaiseError(int ARc, const QString& AWords) const
{
    // The connection's last code says more than the one returned (a step
    // returns the primary code only); the two agree on the primary part.
    const int Extended = sqlite3_extended_errcode(FDb);
    const int Code = (Extended & 0xFF) == (ARc & 0xFF) ? Extended : ARc;
    const int Primary = Code & 0xFF;
    if (Primary == SQLITE_INTERRUPT) {
        if (FStop == TStop::Time)
            throw EDatabaseError(QStringLiteral("Statement stopped: it ran longer than %1 s").arg(FTimeLimit));
        throw EDatabaseError(QStringLiteral("Statement cancelled"));
    }
    if (Primary == SQLITE_NOMEM || Primary == SQLITE_TOOBIG)
        throw EDatabaseError(QStringLiteral("Statement stopped: it needs more than %1 MB of memory").arg(FMemoryLimit));
    const QString Msg = QString::fromUtf8(sqlite3_errmsg(FDb));
    throw EDatabaseError(QStringLiteral("%1: %2").arg(AWords, Msg.isEmpty() ? QString::fromUtf8(sqlite3_errstr(Code)) : Msg));
}

void TSqlConnection::RaiseScanFailure()
{
    if (const std::exception_ptr Failure = std::exchange(FScans->Failure, nullptr))
        std::rethrow_exception(Failure);
}

void TSqlConnection::CheckInside(const QString& AFileName) const
{
    if (!ResolvesInside(FDirectory, AFileName))
        throw EDatabaseError(QStringLiteral("Statement not allowed: table outside the data folder"));
}

void TSqlConnection::Exec(const QByteArray& ASql)
{
    char* Err = nullptr;
    const int Rc = sqlite3_exec(FDb, ASql.constData(), nullptr, nullptr, &Err);
    sqlite3_free(Err);
    if (Rc != SQLITE_OK)
        RaiseError(Rc, QStringLiteral("SQL engine failure"));
}

QString TSqlConnection::LoadTable(const QString& AFileName)
{
    const auto Held = Lock();
    CheckInside(AFileName);
    const QString Path = PxFindFile(FDirectory, AFileName);
    if (Path.isEmpty())
        throw EDatabaseError(QStringLiteral("Table does not exist: \"%1\" (directory %2)")
                                 .arg(AFileName, QDir::toNativeSeparators(FDirectory)));
    const QString Key = QFileInfo(Path).absoluteFilePath().toLower();
    const QFileInfo Info(Path);
    const QString MemoPath = PxFindFile(Info.absolutePath(), Info.completeBaseName() + QLatin1String(".MB"));
    // The names found (their case may differ from the one written) too.
    CheckInside(QDir(FDirectory).relativeFilePath(Path));
    if (!MemoPath.isEmpty())
        CheckInside(QDir(FDirectory).relativeFilePath(MemoPath));
    const QFileInfo Memo(MemoPath);
    TLoaded Stamp;
    Stamp.Size = Info.size();
    Stamp.Modified = Info.lastModified().toMSecsSinceEpoch();
    Stamp.MemoSize = MemoPath.isEmpty() ? -1 : Memo.size();
    Stamp.MemoModified = MemoPath.isEmpty() ? 0 : Memo.lastModified().toMSecsSinceEpoch();
    auto It = FTables.find(Key);
    if (It != FTables.end() && !It->Reload && It->Size == Stamp.Size && It->Modified == Stamp.Modified
        && It->MemoSize == Stamp.MemoSize && It->MemoModified == Stamp.MemoModified)
        return It->SqlName;

    auto Reader = std::make_shared<TPxReader>(Path);
    const TPxTableInfo& Px = Reader->Info();
    TInternal Internal(this);
    DropStale();
    Stamp.SqlName = It != FTables.end() ? It->SqlName : Info.completeBaseName();
    const TLoaded Previous = It != FTables.end() ? *It : TLoaded();
    if (It != FTables.end()) {
        DropScan(*It);
        // A statement still reading the old copy keeps it locked: the new
        // copy then gets a name of its own and the old one goes later.
        const QByteArray Drop = "DROP TABLE IF EXISTS " + QuoteIdent(It->SqlName).toUtf8();
        if (sqlite3_exec(FDb, Drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            FStale.append(It->SqlName);
        FTables.erase(It);
    }
    // Names are unique also when base names differ only in case.
    const QString Base = Info.completeBaseName();
    for (int Suffix = 2;; ++Suffix) {
        bool Taken = FStale.contains(Stamp.SqlName, Qt::CaseInsensitive);
        for (const TLoaded& O : FTables)
            Taken = Taken || O.SqlName.compare(Stamp.SqlName, Qt::CaseInsensitive) == 0;
        if (!Taken)
            break;
        Stamp.SqlName = QStringLiteral("%1_%2").arg(Base).arg(Suffix);
    }
    QStringList Defs;
    for (const TPxFieldDef& F : Px.Fields) {
        Stamp.Columns.append(F.Name);
        Defs.append(QuoteIdent(F.Name) + QLatin1Char(' ') + SqlDeclaredType(F));
    }
    if (Defs.isEmpty())
        throw EDatabaseError(QStringLiteral("Table \"%1\" has no fields").arg(AFileName));
    // The columns read so far are loaded again with the rest.
    Stamp.Wanted = Previous.Columns == Stamp.Columns ? Previous.Wanted
                                                                                               : QList<bool>(Stamp.Columns.size(), false);

    for (const TPxFieldDef& F : Px.Fields)
        Stamp.Types.append(int(F.Type));
    Stamp.Path = Path;
    // The scan source made next reads the file as read here, not again.
    Stamp.Opened = Reader;
    Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(Stamp.SqlName), Defs.join(QStringLiteral(", "))).toUtf8());
    FTables.insert(Key, Stamp);
    return Stamp.SqlName;
}

void TSqlConnection::FillTable(TLoaded& ATable, const QList<bool>& AWanted)
{
    TInternal Internal(this);
    const QString FileName = QFileInfo(ATable.Path).fileName();
    const QString Table = QuoteIdent(ATable.SqlName);
    // One read of the file counts once: made for this load (or for a
    // statement that took the loaded tables instead), the scan source has
    // counted it.
    const bool Scanned = !ATable.ScanName.isEmpty() && ATable.ScanRead;
    const QString Source = QStringLiteral("temp.") + QuoteIdent(ScanOf(ATable.SqlName));
    // Only the columns wanted get values; the rest stay NULL, unread.
    QStringList Names;
    for (int C = 0; C < ATable.Columns.size(); ++C)
        if (AWanted.at(C))
            Names.append(QuoteIdent(ATable.Columns.at(C)));
    // One INSERT ... SELECT over the table's records, with no statement
    // stepped per record.
    Exec("BEGIN");
    sqlite3_stmt* Insert = nullptr;
    try {
        const QByteArray Sql = Names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 (rowid) SELECT NULL FROM %2").arg(Table, Source).toUtf8()
            : QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(Table, Names.join(QLatin1Char(',')), Source).toUtf8();
        int Rc = sqlite3_prepare_v2(FDb, Sql.constData(), int(Sql.size()), &Insert, nullptr);
        if (Rc != SQLITE_OK)
            RaiseError(Rc, QStringLiteral("Cannot load table \"%1\"").arg(FileName));
        Rc = sqlite3_step(Insert);
        if (Rc != SQLITE_DONE) {
            RaiseScanFailure();
            RaiseError(Rc, QStringLiteral("Cannot load table \"%1\"").arg(FileName));
        }
        sqlite3_finalize(Insert);
        Insert = nullptr;
        Exec("COMMIT");
    } catch (...) {
        sqlite3_finalize(Insert);
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (Scanned)
        ++FLoadCount;
    ATable.Filled = true;
    ATable.Wanted = AWanted;
}

QStringList TSqlConnection::ColumnsOf(const QString& ASqlName) const
{
    for (const TLoaded& T : FTables)
        if (T.SqlName == ASqlName || (!T.ScanName.isEmpty() && T.ScanName == ASqlName))
            return T.Columns;
    return {};
}

QString TSqlConnection::ScanOf(const QString& ASqlName)
{
    TLoaded* T = Find(ASqlName);
    if (!T)
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(ASqlName));
    if (!T->ScanName.isEmpty())
        return T->ScanName;
    auto Source = std::make_shared<TScanSource>();
    Source->Reader = T->Opened ? std::exchange(T->Opened, nullptr) : std::make_shared<TPxReader>(T->Path);
    const TPxTableInfo& Px = Source->Reader->Info();
    if (Px.Fields.size() != T->Columns.size())
        throw EDatabaseError(QStringLiteral("Cannot load table \"%1\": the file changed while it was read")
                                 .arg(QFileInfo(T->Path).fileName()));
    QStringList Defs;
    for (const TPxFieldDef& F : Px.Fields) {
        Defs.append(QuoteIdent(F.Name) + QLatin1Char(' ') + SqlDeclaredType(F));
        Source->Types.append(int(F.Type));
    }
    Source->Declaration = QStringLiteral("CREATE TABLE x(%1)").arg(Defs.join(QStringLiteral(", "))).toUtf8();
    Source->Records = Source->Reader->RecordViews();
    const int Id = FScans->Next++;
    // A file name holds no "/": the name is no table's.
    const QString Name = QStringLiteral("%1/scan%2").arg(T->SqlName).arg(Id);
    FScans->Sources.emplace(Id, std::move(Source));
    TInternal Internal(this);
    try {
        Exec(QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING pxscan(%2)").arg(QuoteIdent(Name)).arg(Id).toUtf8());
    } catch (...) {
        FScans->Sources.erase(Id);
        throw;
    }
    T->ScanName = Name;
    T->ScanRead = false;
    ++FLoadCount;
    return Name;
}

void TSqlConnection::DropScan(TLoaded& ATable)
{
    if (ATable.ScanName.isEmpty())
        return;
    // A statement still reading it keeps it locked: it goes later.
    TInternal Internal(this);
    const QByteArray Drop = "DROP TABLE IF EXISTS temp." + QuoteIdent(ATable.ScanName).toUtf8();
    if (sqlite3_exec(FDb, Drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        FStale.append(ATable.ScanName);
    ATable.ScanName.clear();
}

bool TSqlConnection::ScansOnce(const QString& AText)
{
    TInternal Internal(this);
    const QByteArray Plan = "EXPLAIN QUERY PLAN " + AText.toUtf8();
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, Plan.constData(), int(Plan.size()), &Stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(Stmt);
        return false;
    }
    // "SCAN f VIRTUAL TABLE INDEX 0:" reads a source whole; a lookup by a
    // column has the column's number (from 1) there.
    int Scans = 0;
    while (sqlite3_step(Stmt) == SQLITE_ROW) {
        const char* Detail = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 3));
        if (Detail && std::strstr(Detail, "VIRTUAL TABLE INDEX 0:"))
            ++Scans;
    }
    sqlite3_finalize(Stmt);
    return Scans <= 1;
}

bool TSqlConnection::IndexJoins(const QStringList& ATables, const QString& AText)
{
    TInternal Internal(this);
    const QByteArray Plan = "EXPLAIN QUERY PLAN " + AText.toUtf8();
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, Plan.constData(), int(Plan.size()), &Stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(Stmt);
        return false;
    }
    // "SEARCH f USING AUTOMATIC [PARTIAL ][COVERING ]INDEX (a=? AND b=?)",
    // f the table's alias.
    QList<QPair<QString, QStringList>> Wanted;
    while (sqlite3_step(Stmt) == SQLITE_ROW) {
        const QString Detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 3)));
        const int At = Detail.indexOf(QLatin1String(" USING AUTOMATIC "));
        const int Open = At < 0 ? -1 : Detail.indexOf(QLatin1String("INDEX ("), At);
        const int Close = Open < 0 ? -1 : Detail.indexOf(QLatin1Char(')'), Open);
        if (Close < 0 || !Detail.startsWith(QLatin1String("SEARCH ")))
            continue;
        QStringList Columns;
        const int From = Open + 7;
        for (const QString& Term : Detail.mid(From, Close - From).split(QLatin1String(" AND "))) {
            int End = 0;
            while (End < Term.size() && !QStringLiteral("=<>").contains(Term.at(End)))
                ++End;
            Columns.append(Term.left(End));
        }
        Wanted.append({Detail.mid(7, At - 7), Columns});
    }
    sqlite3_finalize(Stmt);
    if (Wanted.isEmpty())
        return false;
    QList<TLoaded*> Tables;
    for (TLoaded& T : FTables)
        if (T.Filled && ATables.contains(T.SqlName))
            Tables.append(&T);
    bool Built = false;
    for (const auto& [Alias, Columns] : std::as_const(Wanted)) {
        // The table the alias stands for: named so, or so in the text
        // ("Facturi" F, "Facturi" AS F); failing both, every table with
        // those columns.
        QList<TLoaded*> Named;
        for (TLoaded* T : std::as_const(Tables)) {
            const QRegularExpression Aliased(QRegularExpression::escape(QuoteIdent(T->SqlName)) + QLatin1String("\\s+(AS\\s+)?")
                                                 + QRegularExpression::escape(Alias) + QLatin1String("\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
            if (T->SqlName.compare(Alias, Qt::CaseInsensitive) == 0 || AText.contains(Aliased))
                Named.append(T);
        }
        for (TLoaded* T : Named.isEmpty() ? Tables : Named)
            Built = IndexColumns(*T, Columns) || Built;
    }
    return Built;
}

bool TSqlConnection::IndexColumns(TLoaded& ATable, const QStringList& AColumns)
{
    if (AColumns.isEmpty() || ATable.Indexes.contains(AColumns))
        return false;
    QStringList Names;
    for (const QString& C : AColumns) {
        const auto Found = std::find_if(ATable.Columns.cbegin(), ATable.Columns.cend(),
                                        [&](const QString& N) { return N.compare(C, Qt::CaseInsensitive) == 0; });
        if (Found == ATable.Columns.cend() || !ATable.Wanted.at(int(Found - ATable.Columns.cbegin())))
            return false;
        Names.append(QuoteIdent(*Found));
    }
    // A file name holds no "/": the name is no table's.
    const QString Name = QStringLiteral("%1/index%2").arg(ATable.SqlName).arg(ATable.Indexes.size() + 1);
    ATable.Indexes.append(AColumns);
    TInternal Internal(this);
    Exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
             .arg(QuoteIdent(Name), QuoteIdent(ATable.SqlName), Names.join(QLatin1Char(',')))
             .toUtf8());
    return true;
}

void TSqlConnection::DropStale()
{
    for (int I = int(FStale.size()) - 1; I >= 0; --I) {
        const QByteArray Drop = "DROP TABLE IF EXISTS " + QuoteIdent(FStale[I]).toUtf8();
        if (sqlite3_exec(FDb, Drop.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            FStale.removeAt(I);
    }
}

void TSqlConnection::Forget(const QString& APath)
{
    const QString Key = QFileInfo(APath).absoluteFilePath().toLower();
    auto It = FTables.find(Key);
    if (It != FTables.end())
        It->Reload = true;
}

sqlite3_stmt* TSqlConnection::Compile(const QString& ASql, bool ACheckTail)
{
    const QByteArray Utf8 = ASql.toUtf8();
    sqlite3_stmt* Stmt = nullptr;
    const char* Tail = nullptr;
    FDenied.clear();
    FDeniedSchema = false;
    FReads.clear();
    const int Rc = sqlite3_prepare_v2(FDb, Utf8.constData(), int(Utf8.size()), &Stmt, &Tail);
    if (Rc != SQLITE_OK) {
        const int Code = sqlite3_extended_errcode(FDb);
        if ((Code & 0xFF) == SQLITE_AUTH || !FDenied.isEmpty())
            RaiseError(Rc, QStringLiteral("Statement not allowed: %1 (only statements that read data can be run)")
                               .arg(FDenied.isEmpty() ? QStringLiteral("refused") : FDenied));
        // SQLite may fail such a statement before asking the authorizer
        // ("DROP TABLE Clienti" names no loaded table): it is refused all
        // the same, in the same words.
        static const QStringList Writing = {
            QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("REPLACE"),
            QStringLiteral("CREATE"), QStringLiteral("DROP"), QStringLiteral("ALTER"), QStringLiteral("ATTACH"),
            QStringLiteral("DETACH"), QStringLiteral("PRAGMA"), QStringLiteral("VACUUM"), QStringLiteral("REINDEX"),
            QStringLiteral("ANALYZE"), QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("END"),
            QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
        const QString First = TSqlDialect(ASql).FirstKeyword();
        if (Writing.contains(First))
            throw EDatabaseError(
                QStringLiteral("Statement not allowed: %1 (only statements that read data can be run)").arg(First));
        // Limits, a cancel, a missing collation: by the code.
        if (Code != SQLITE_ERROR)
            RaiseError(Code, QStringLiteral("Invalid statement"));
        // A plain SQLITE_ERROR is every kind of mistake in the text (SQLite
        // gives them no codes of their own); its message names the kind.
        const QString Msg = QString::fromUtf8(sqlite3_errmsg(FDb));
        if (Msg.startsWith(QLatin1String("no such column")))
            RaiseError(Code, QStringLiteral("Unknown column in statement"));
        if (Msg.contains(QLatin1String("syntax error")) || Msg.contains(QLatin1String("incomplete input"))
            || Msg.contains(QLatin1String("unrecognized token")))
            RaiseError(Code, QStringLiteral("Syntax error in statement"));
        if (Msg.startsWith(QLatin1String("no such table")))
            RaiseError(Code, QStringLiteral("Table does not exist"));
        RaiseError(Code, QStringLiteral("Invalid statement"));
    }
    if (!Stmt)
        throw EDatabaseError(QStringLiteral("Invalid statement: the statement is empty"));
    if (ACheckTail && Tail && *Tail) {
        sqlite3_stmt* Next = nullptr;
        FInternal++;
        const int TailRc = sqlite3_prepare_v2(FDb, Tail, -1, &Next, nullptr);
        FInternal--;
        sqlite3_finalize(Next);
        if (TailRc != SQLITE_OK || Next) {
            sqlite3_finalize(Stmt);
            throw EDatabaseError(QStringLiteral("Statement not allowed: more than one statement (only one statement that reads data can be run)"));
        }
    }
    if (!sqlite3_stmt_readonly(Stmt)) {
        sqlite3_finalize(Stmt);
        throw EDatabaseError(QStringLiteral("Statement not allowed: %1 (only statements that read data can be run)")
                                 .arg(TSqlDialect(ASql).FirstKeyword()));
    }
    return Stmt;
}

std::unique_ptr<TSqlStatement> TSqlConnection::Prepare(const QString& AStatement)
{
    const auto Held = Lock();
    // A cancel is for the statement that runs, or the next one.
    FCancel = false;
    FStop = TStop::None;
    const TSqlDialect Dialect(AStatement);
    // Functions that reach files or load code: refused by name, also those
    // this SQLite does not have, so the refusal does not depend on the build.
    for (const QString& F : Dialect.FunctionNames())
        for (const char* D : DeniedFunctions)
            if (F.compare(QLatin1String(D), Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("Statement not allowed: function %1 (only statements that read data can be run)")
                                         .arg(F));
    // Nothing is looked up before every file the statement names is known
    // to be one of the folder's.
    for (const QString& F : Dialect.TableFiles() + Dialect.QualifierFiles())
        CheckInside(F);
    struct TResolver : TSqlDialect::TResolver {
        TSqlConnection* Self;
        QStringList Tables;
        bool Scan = false; // names the tables' scan sources
        QString TableFor(const QString& AFile) override
        {
            const QString Name = Self->LoadTable(AFile);
            Tables.append(Name);
            return Scan ? Self->ScanOf(Name) : Name;
        }
        QStringList ColumnsOf(const QString& AName) override { return Self->ColumnsOf(AName); }
    };
    // Compiles a translation. The ORDER BY the dialect adds needs the select
    // list's width: the text tells it, unless the list holds a "*", which
    // only SQLite expands (the statement is compiled once for it then).
    const auto CompileResult = [this](const TSqlDialect::TResult& R, QString& Text) {
        Text = R.Sql();
        if (!R.NeedsOrder)
            return Compile(Text, true);
        int N = R.Width;
        if (N == 0) {
            sqlite3_stmt* Plain = Compile(Text, true);
            N = sqlite3_column_count(Plain);
            sqlite3_finalize(Plain);
        }
        QStringList Order;
        for (int I = 1; I <= N; ++I)
            Order.append(QString::number(I));
        // The tail (LIMIT ..., a final ';') starts at its word, on a line of its own.
        const QString Plain = std::exchange(Text, R.Head + QLatin1String("\nORDER BY ") + Order.join(QStringLiteral(", "))
                                                      + (R.Tail.isEmpty() ? QString() : QLatin1Char('\n') + R.Tail));
        try {
            return Compile(Text, true);
        } catch (const EDatabaseError&) {
            // A statement in error is told in its own words, not in those
            // of the ORDER BY added to it.
            if (R.Width > 0)
                sqlite3_finalize(Compile(Plain, true));
            throw;
        }
    };
    // A table is filled only with the columns its statements read (SQLite
    // names each column it reads to the authorizer while it compiles):
    // report statements name a few columns of wide tables. A later statement
    // that reads more loads the table again with them.
    for (;;) {
        TResolver Resolver;
        Resolver.Self = this;
        const TSqlDialect::TResult R = Dialect.Translate(Resolver);
        bool Unfilled = !Resolver.Tables.isEmpty();
        for (const QString& Name : std::as_const(Resolver.Tables)) {
            const TLoaded* T = Find(Name);
            Unfilled = Unfilled && T && !T->Filled;
        }
        if (Unfilled) {
            // Tables not loaded: when the statement reads one of them whole
            // at most, and every other reading looks its rows up, straight
            // from their files. Anything else (an error, a join no column
            // looks up) takes the loaded tables, whose names the errors give
            // and where SQLite indexes what it joins; a table once loaded
            // stays the one read.
            sqlite3_stmt* ScanStmt = nullptr;
            try {
                TResolver Scan;
                Scan.Self = this;
                Scan.Scan = true;
                const TSqlDialect::TResult SR = Dialect.Translate(Scan);
                QString ScanText;
                ScanStmt = CompileResult(SR, ScanText);
                if (ScansOnce(ScanText)) {
                    for (const QString& Name : std::as_const(Resolver.Tables))
                        Find(Name)->ScanRead = true;
                    return std::unique_ptr<TSqlStatement>(
                        new TSqlStatement(this, std::exchange(ScanStmt, nullptr), SR.Params, ScanText));
                }
            } catch (const EDatabaseError&) {
            }
            sqlite3_finalize(ScanStmt);
        }
        // Compiled last, the statement names the columns to load.
        QString Text;
        sqlite3_stmt* Stmt = CompileResult(R, Text);
        bool Again = false;
        try {
            Again = FillRead(Resolver.Tables);
        } catch (...) {
            sqlite3_finalize(Stmt);
            throw;
        }
        try {
            Again = Again || IndexJoins(Resolver.Tables, Text);
        } catch (...) {
            sqlite3_finalize(Stmt);
            throw;
        }
        if (!Again)
            return std::unique_ptr<TSqlStatement>(new TSqlStatement(this, Stmt, R.Params, Text));
        sqlite3_finalize(Stmt);
    }
}

TSqlConnection::TLoaded* TSqlConnection::Find(const QString& ASqlName)
{
    for (TLoaded& T : FTables)
        if (T.SqlName == ASqlName)
            return &T;
    return nullptr;
}

bool TSqlConnection::FillRead(const QStringList& ATables)
{
    bool Again = false;
    for (auto It = FTables.begin(); It != FTables.end(); ++It) {
        TLoaded& T = *It;
        if (!ATables.contains(T.SqlName))
            continue;
        QList<bool> Wanted = T.Wanted;
        bool More = false;
        for (const auto& [Table, Column] : std::as_const(FReads)) {
            if (Table.compare(T.SqlName, Qt::CaseInsensitive) != 0)
                continue;
            for (int C = 0; C < T.Columns.size(); ++C)
                if (!Wanted.at(C) && T.Columns.at(C).compare(Column, Qt::CaseInsensitive) == 0) {
                    Wanted[C] = true;
                    More = true;
                }
        }
        if (!T.Filled) {
            FillTable(T, Wanted);
        } else if (More) {
            // Made again with the wider set: the statement is compiled anew.
            T.Reload = true;
            T.Wanted = Wanted;
            Again = true;
        }
    }
    return Again;
}
