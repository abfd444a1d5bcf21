#pragma once
// TDBDataSet: a data set on a database named by DatabaseName ("CustomRepDB").
// Opening finds the database in the default session and connects it when it
// is not connected; a DatabaseName that names no database but an existing
// directory is served by a private database on that directory. No database
// of that name raises EDatabaseError "Database 'X' not found".
#include "platform/db/TDataSet.h"

class TDatabase;

class TDBDataSet : public TDataSet {
public:
    explicit TDBDataSet(TComponent* AOwner = nullptr);
    ~TDBDataSet() override;
    QString ClassName() const override { return QStringLiteral("TDBDataSet"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    const QString& DatabaseName() const { return FDatabaseName; }
    // Closes the data set first.
    void SetDatabaseName(const QString& AName);
    // The database the data set is open on; nullptr while closed.
    TDatabase* Database() const { return FDatabase; }

protected:
    // Finds and connects the database and registers the data set with it.
    TDatabase& OpenDatabase();
    // Unregisters from the database (at close).
    void ReleaseDatabase();
    // The database of DatabaseName, connected, without registering.
    TDatabase& FindDatabase();

private:
    QString FDatabaseName;
    TDatabase* FDatabase = nullptr;  // while open, not owned
    TDatabase* FPrivate = nullptr;   // owned (a child component), for a directory name
};
