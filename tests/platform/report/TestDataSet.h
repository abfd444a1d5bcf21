/*
 * Answers the base class's requests for rows and values from a list, handing over the column
 * definitions at each open.
 */
#pragma once
// A data set over rows held in memory, for the report's tests.
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QList>
#include <QVariant>

class TTestDataSet : public TDataSet {
public:
    TTestDataSet(TFieldDefs AColumns, QList<QVariantList> ARows)
        : Rows(std::move(ARows)), FDefs(std::move(AColumns)) {}
    // Closes while this class's overrides can still be called; in the base destructor they no
    // longer could.
    ~TTestDataSet() override { Close(); }
    QList<QVariantList> Rows;

protected:
    void InternalOpen() override { SetColumns(FDefs); }
    void InternalClose() override {}
    bool InternalHasRecord(int ARow) override { return ARow >= 0 && ARow < Rows.size(); }
    int InternalRecordCount() override { return int(Rows.size()); }
    // Both indexes must exist, as at() does not accept others.
    QVariant InternalValue(int ARow, int AColumn) const override { return Rows.at(ARow).at(AColumn); }

private:
    TFieldDefs FDefs;
};

inline TFieldDefs TestColumns(std::initializer_list<std::pair<const char*, TFieldType>> Columns)
{
    TFieldDefs Defs;
    for (const auto& [Name, Type] : Columns)
        Defs.Add(QString::fromUtf8(Name), Type, Type == ftString ? 40 : 0);
    return Defs;
}
