/*
 * Manages the connection to a directory of tables or to a server, whichever the PATH= parameter
 * names, and the session list in which databases are found by name. Open checks the path and
 * creates the server connection, while SqlConnection creates its own object at first use. Close
 * shuts the attached data sets before it frees the connections, so their cursors are closed while
 * the connection still exists.
 */
#include "platform/db/TDatabase.h"

#include "platform/components/Exception.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/paradox/TParadox.h"

#include "platform/components/TPropertyDefs.h"

#include <QDir>
#include <QFileInfo>

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner) {}

TDatabase::~TDatabase()
{
    // No virtual hooks from here on: the derived part is gone.
    for (TDataSet* D : QList<TDataSet*>(FDataSets))
        D->Close();
    FConnected = false;
    FSql.reset();
    FServer.reset();
    TSession::Default().RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const QString& AName)
{
    if (FConnected)
        Close();
    // Removed and added again, so a renamed database moves to the end of the session's list, where
    // FindDatabase looks first. With an empty name it stays off the list.
    TSession::Default().RemoveDatabase(this);
    FDatabaseName = AName;
    if (!AName.isEmpty())
        TSession::Default().AddDatabase(this);
}

void TDatabase::SetConnected(bool AValue)
{
    if (AValue)
        Open();
    else
        Close();
}

QString TDatabase::Directory() const
{
    // The first PATH= entry wins, in any case of letters; mid(5) cuts off those five characters,
    // so "path=/data" gives "/data".
    for (const QString& P : FParams)
        if (P.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            return P.mid(5);
    return {};
}

void TDatabase::Open()
{
    if (FConnected)
        return;
    const QString Dir = Directory();
    if (Dir.isEmpty())
        throw EDatabaseError(QStringLiteral("Database %1: no directory given (PATH=)").arg(FDatabaseName));
    if (IsServer()) {
        FServer = std::make_unique<TPgConnection>(Dir);
        DoConnect();
        FConnected = true;
        return;
    }
    if (!QFileInfo(Dir).isDir())
        throw EDatabaseError(QStringLiteral("Database %1: directory '%2' does not exist").arg(FDatabaseName, Dir));
    // FConnected is set only after DoConnect returns: if it raises, the database stays
    // unconnected, and until then SqlConnection and ServerConnection refuse to serve.
    DoConnect();
    FConnected = true;
}

void TDatabase::Close()
{
    // The walk goes over a copy because a data set that closes may call DetachDataSet, which
    // changes FDataSets.
    for (TDataSet* D : QList<TDataSet*>(FDataSets))
        D->Close();
    if (FConnected)
        DoDisconnect();
    FConnected = false;
    FSql.reset();
    FServer.reset();
}

bool TDatabase::IsServer() const { return TPgConnection::IsConnectionString(Directory()); }

TPgConnection& TDatabase::ServerConnection()
{
    if (!FConnected || !FServer)
        throw EDatabaseError(QStringLiteral("Database %1 is not connected").arg(FDatabaseName));
    return *FServer;
}

TSqlConnection& TDatabase::SqlConnection()
{
    if (!FConnected)
        throw EDatabaseError(QStringLiteral("Database %1 is not connected").arg(FDatabaseName));
    // Created at the first request and kept until Close, so a database that is opened but never
    // asked for it does not create one.
    if (!FSql)
        FSql = std::make_unique<TSqlConnection>(Directory());
    return *FSql;
}

QString TDatabase::FindTableFile(const QString& AFileName) const { return PxFindFile(Directory(), AFileName); }

void TDatabase::AttachDataSet(TDataSet* ADataSet)
{
    if (ADataSet && !FDataSets.contains(ADataSet))
        FDataSets.append(ADataSet);
}

void TDatabase::DetachDataSet(TDataSet* ADataSet) { FDataSets.removeAll(ADataSet); }

TSession& TSession::Default()
{
    static TSession Session;
    return Session;
}

TDatabase* TSession::FindDatabase(const QString& AName) const
{
    // Searched from the newest entry back, so of two databases with the same name the one added
    // last is found.
    for (auto It = FDatabases.crbegin(); It != FDatabases.crend(); ++It)
        if ((*It)->DatabaseName().compare(AName, Qt::CaseInsensitive) == 0)
            return *It;
    return nullptr;
}

void TSession::AddDatabase(TDatabase* ADatabase)
{
    if (!FDatabases.contains(ADatabase))
        FDatabases.append(ADatabase);
}

void TSession::RemoveDatabase(TDatabase* ADatabase) { FDatabases.removeAll(ADatabase); }

void TDatabase::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    Defs.String("AliasName", FAliasName);
    // Reading the property only notes the value and does not connect; writing gives True for a
    // database that is open or was read as such.
    Defs.Boolean(
        "Connected", [this] { return FConnected || FStreamedConnected; }, [this](bool V) { FStreamedConnected = V; },
        false);
    Defs.String(
        "DatabaseName", [this] { return FDatabaseName; }, [this](const QString& V) { SetDatabaseName(V); });
    // Driver and session have values of their own before any is set: they
    // are written when one was set or read.
    Defs.String(
            "DriverName", [this] { return FDriverName; }, [this](const QString& V) { SetDriverName(V); })
        .Always()
        .Stored([this] { return FDriverNameSet; });
    Defs.Strings("Params", FParams);
    Defs.String(
            "SessionName", [this] { return FSessionName; }, [this](const QString& V) { SetSessionName(V); })
        .Always()
        .Stored([this] { return FSessionNameSet; });
}
