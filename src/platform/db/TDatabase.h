#pragma once
// TDatabase and TSession: a named connection to a directory of Paradox
// tables. Data sets name their database ("CustomRepDB", "BuilderDB") and the
// session finds it by that name. The "STANDARD" driver takes one parameter
// "PATH=" followed by the directory.
//
// A database does not own the data sets that are open on it; closing it
// closes them. Freeing a database takes it out of its session.
//
// While connected the database owns its SQL connection (TSqlConnection): the
// in-memory SQLite database into which queries load the tables they name.
// Disconnecting drops it.
#include "platform/components/TComponent.h"

#include <QStringList>

#include <memory>

class TDataSet;
class TPgConnection;
class TSqlConnection;

class TDatabase : public TComponent {
public:
    explicit TDatabase(TComponent* AOwner = nullptr);
    ~TDatabase() override;

    QString ClassName() const override { return QStringLiteral("TDatabase"); }
    // AliasName, DatabaseName, DriverName, Params.Strings, SessionName.
    // "Connected" is written True when connected or read so; reading it does
    // not connect.
    void DefineProperties(TPropertyDefs& Defs) override;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& AName);
    const QString& AliasName() const { return FAliasName; }
    void SetAliasName(const QString& AName) { FAliasName = AName; }
    const QString& DriverName() const { return FDriverName; }
    void SetDriverName(const QString& AName)
    {
        FDriverName = AName;
        FDriverNameSet = true;
    }
    const QString& SessionName() const { return FSessionName; }
    void SetSessionName(const QString& AName)
    {
        FSessionName = AName;
        FSessionNameSet = true;
    }
    // Connection parameters, one "NAME=value" a line.
    QStringList& Params() { return FParams; }
    const QStringList& Params() const { return FParams; }

    bool Connected() const { return FConnected; }
    void SetConnected(bool AValue);
    // Connects. Raises EDatabaseError when the directory does not exist or no
    // directory was given; the database then stays disconnected.
    void Open();
    // Closes every data set open on the database, then disconnects.
    void Close();

    // The directory of the tables: the value of "PATH=" (verbatim).
    QString Directory() const;

    // The SQL connection; raises EDatabaseError when not connected.
    TSqlConnection& SqlConnection();
    // A database whose "PATH=" is a PostgreSQL connection string: its
    // statements and tables are the server's (TPgConnection), read-only.
    bool IsServer() const;
    // The server connection, made on first use; raises EDatabaseError when
    // not connected or the server cannot be reached.
    TPgConnection& ServerConnection();
    // The full path of a table file in the directory (found whatever the
    // case of its name); empty when there is none.
    QString FindTableFile(const QString& AFileName) const;

    // Data sets tell their database when they open and close.
    void AttachDataSet(TDataSet* ADataSet);
    void DetachDataSet(TDataSet* ADataSet);
    const QList<TDataSet*>& DataSets() const { return FDataSets; }

protected:
    // Hooks for the SQL connection that lives with the database.
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}

private:
    QString FDatabaseName;
    QString FAliasName;
    QString FDriverName = QStringLiteral("STANDARD");
    QString FSessionName = QStringLiteral("Default");
    QStringList FParams;
    bool FConnected = false;
    bool FStreamedConnected = false;
    bool FDriverNameSet = false;
    bool FSessionNameSet = false;
    QList<TDataSet*> FDataSets; // open data sets, not owned
    std::unique_ptr<TSqlConnection> FSql; // while connected
    std::unique_ptr<TPgConnection> FServer; // while connected to a server
};

// The databases in use, found by name. When two databases carry the same
// name, the one named last is found.
class TSession {
public:
    static TSession& Default();
    TDatabase* FindDatabase(const QString& AName) const;
    void AddDatabase(TDatabase* ADatabase);
    void RemoveDatabase(TDatabase* ADatabase);

private:
    QList<TDatabase*> FDatabases; // not owned
};
