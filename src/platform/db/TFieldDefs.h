#pragma once
// Field definitions: the structure of a table to create (TTable::FieldDefs)
// and the columns of an open data set. Plain data, copied freely.
#include "platform/db/TFieldType.h"

#include <QList>
#include <QString>

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;          // characters for ftString, bytes for ftBytes, digits after the point for ftBCD; else 0
    bool Required = false;
    bool operator==(const TFieldDef&) const = default;
};

class TFieldDefs {
public:
    int Count() const { return int(FItems.size()); }
    const TFieldDef& Items(int Index) const { return FItems.at(Index); }
    TFieldDef& Items(int Index) { return FItems[Index]; }
    void Add(const QString& AName, TFieldType AType, int ASize = 0, bool ARequired = false)
    {
        FItems.append(TFieldDef{AName, AType, ASize, ARequired});
    }
    void Add(const TFieldDef& ADef) { FItems.append(ADef); }
    void Clear() { FItems.clear(); }
    // Index of the definition of that name (case-insensitive); -1 when none.
    int IndexOf(const QString& AName) const
    {
        for (int I = 0; I < FItems.size(); ++I)
            if (FItems[I].Name.compare(AName, Qt::CaseInsensitive) == 0)
                return I;
        return -1;
    }
    const QList<TFieldDef>& List() const { return FItems; }
    bool operator==(const TFieldDefs&) const = default;

private:
    QList<TFieldDef> FItems;
};
