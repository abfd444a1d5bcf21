#pragma once
// A private PostgreSQL server for the tests: initdb in a temporary folder, a
// unix socket in that folder only (no TCP), run as an unprivileged user
// (postgres, through runuser, when the tests run as root). Stopped when the
// object goes. Where it cannot start, Why() says so and the tests skip.
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TPgServer {
public:
    TPgServer();
    ~TPgServer();
    TPgServer(const TPgServer&) = delete;
    TPgServer& operator=(const TPgServer&) = delete;

    bool Running() const { return FRunning; }
    const QString& Why() const { return FWhy; }
    // Key=value connection string to a database (as the superuser).
    QString ConnInfo(const QString& ADatabase = QStringLiteral("postgres")) const;
    QString SocketDir() const { return FDir->path(); }
    static constexpr int Port = 5432;
    // Runs psql -c ASql on ADatabase; its output (-At), or empty with AOk false.
    QString Psql(const QString& ASql, bool* AOk = nullptr, const QString& ADatabase = QStringLiteral("postgres")) const;

private:
    bool Run(const QString& AProgram, const QStringList& AArgs, QString* AOut = nullptr) const;
    std::unique_ptr<QTemporaryDir> FDir;
    QString FBin;
    bool FAsPostgres = false;
    bool FRunning = false;
    QString FWhy;
};
