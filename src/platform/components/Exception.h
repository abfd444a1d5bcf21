#pragma once
// The few error classes of the add-on. Every failure inside the add-on is one
// of these, raised with a message a user can act on; flows catch them where
// they answer in their own words, and the entry points and event handlers
// hand the rest to the application's error display.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString AMessage);
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8; // FMessage in UTF-8, kept for what()
};

// The message a user is shown for any error: an Exception's Message, "Out
// of memory" for a failed allocation, else what() read as UTF-8.
QString ExceptionMessage(const std::exception& AError);

// The silent abort: unwinds a flow without any message being shown.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A file could not be opened, read, written or renamed.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Malformed component text or definition file.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A value that does not convert to the type asked for ("'12a' is not a valid integer value").
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Every failure of the database engine and its table codec: a missing table
// or directory, a bad statement, a key violation, a bad conversion, a corrupt
// table file.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
