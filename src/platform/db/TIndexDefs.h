#pragma once
// Index definitions of a table: name, key fields ("A;B"), options. The
// primary index is on the leading fields of the table; the others are
// secondary indexes. Plain data, copied freely.
#include <QList>
#include <QString>
#include <QStringList>

enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8, ixExpression = 16 };
using TIndexOptions = int; // TIndexOption flags

struct TIndexDef {
    QString Name;
    QString Fields;        // key field names separated by ";"
    TIndexOptions Options = 0;

    QStringList FieldList() const { return Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts); }
    bool operator==(const TIndexDef&) const = default;
};

class TIndexDefs {
public:
    int Count() const { return int(FItems.size()); }
    const TIndexDef& Items(int Index) const { return FItems.at(Index); }
    TIndexDef& Items(int Index) { return FItems[Index]; }
    void Add(const QString& AName, const QString& AFields, TIndexOptions AOptions)
    {
        FItems.append(TIndexDef{AName, AFields, AOptions});
    }
    void Add(const TIndexDef& ADef) { FItems.append(ADef); }
    void Clear() { FItems.clear(); }
    const QList<TIndexDef>& List() const { return FItems; }
    bool operator==(const TIndexDefs&) const = default;

private:
    QList<TIndexDef> FItems;
};
