#pragma once
// TParams: an ordered list of parameters, found by position or by name
// (case-insensitive). A free list (designer conditions) is built with
// CreateParam / AddParam / RemoveParam; a query's list is rebuilt from its
// statement. Assign copies, into every parameter that has a namesake in the
// other list, that one's type, parameter type and value; parameters without a
// namesake stay as they are and none is added or removed.
#include "platform/db/TParam.h"

#include <QList>
#include <QStringList>

class TParams {
public:
    int Count() const { return int(FItems.size()); }
    TParam& Items(int Index) { return FItems[Index]; }
    const TParam& Items(int Index) const { return FItems.at(Index); }
    TParam& operator[](int Index) { return FItems[Index]; }
    const TParam& operator[](int Index) const { return FItems.at(Index); }

    TParam& CreateParam(TFieldType AType, const QString& AName, TParamType AParamType);
    void AddParam(const TParam& AParam) { FItems.append(AParam); }
    // Removes the parameter at Index (no-op when out of range).
    void RemoveParam(int Index);
    void RemoveParam(const QString& AName);
    void Clear() { FItems.clear(); }

    TParam* FindParam(const QString& AName);
    const TParam* FindParam(const QString& AName) const;
    // EDatabaseError "Parameter 'X' not found" when there is none.
    TParam& ParamByName(const QString& AName);
    const TParam& ParamByName(const QString& AName) const;

    void Assign(const TParams& AOther);
    void AssignValues(const TParams& AOther) { Assign(AOther); }

    // The names of the ":NAME" tokens of a statement, once each, in order of
    // appearance (quoted texts and comments are skipped).
    static QStringList ParseNames(const QString& AStatement);

    bool operator==(const TParams&) const = default;

private:
    QList<TParam> FItems;
};
