/*
 * Turns a database name into a connected TDatabase: the session's list is searched first, and a
 * directory or connection string that matches no entry there gets a private TDatabase. Derived
 * classes open through OpenDatabase, which also registers the data set so that closing the
 * database closes it, and pair that with ReleaseDatabase at close.
 */
#include "platform/db/TDBDataSet.h"

#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TPgConnection.h"

#include "platform/components/TPropertyDefs.h"

#include <QFileInfo>

TDBDataSet::TDBDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TDBDataSet::~TDBDataSet() { ReleaseDatabase(); }

void TDBDataSet::SetDatabaseName(const QString& AName)
{
    if (AName == FDatabaseName)
        return;
    Close();
    FDatabaseName = AName;
}

TDatabase& TDBDataSet::FindDatabase()
{
    TDatabase* Db = TSession::Default().FindDatabase(FDatabaseName);
    if (!Db && !FDatabaseName.isEmpty()
        && (QFileInfo(FDatabaseName).isDir() || TPgConnection::IsConnectionString(FDatabaseName))) {
        // The private database is kept for as long as the name stays the same; another directory
        // or connection string replaces it, because its PATH= parameter is filled in once, at
        // creation.
        if (!FPrivate || FPrivate->Directory() != FDatabaseName) {
            delete FPrivate;
            FPrivate = new TDatabase(this);
            FPrivate->Params().append(QStringLiteral("PATH=") + FDatabaseName);
        }
        Db = FPrivate;
    }
    if (!Db)
        throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(TPgConnection::Masked(FDatabaseName)));
    if (!Db->Connected())
        Db->Open();
    return *Db;
}

TDatabase& TDBDataSet::OpenDatabase()
{
    TDatabase& Db = FindDatabase();
    FDatabase = &Db;
    Db.AttachDataSet(this);
    return Db;
}

void TDBDataSet::ReleaseDatabase()
{
    if (FDatabase)
        FDatabase->DetachDataSet(this);
    FDatabase = nullptr;
}

void TDBDataSet::DefineProperties(TPropertyDefs& Defs)
{
    TDataSet::DefineProperties(Defs);
    Defs.String(
        "DatabaseName", [this] { return FDatabaseName; }, [this](const QString& V) { SetDatabaseName(V); });
}
