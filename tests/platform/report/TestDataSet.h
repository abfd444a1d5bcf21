#pragma once
// A data set of rows held in memory, for the report's tests.
#include "platform/report/TQRDataAccess.h"

#include <QDateTime>
#include <QList>
#include <QVariant>

class TTestDataSet : public TDataSet, public TQRRecordSource {
public:
    struct TColumn {
        QString Name;
        TQRFieldKind Kind;
    };
    TTestDataSet(QList<TColumn> AColumns, QList<QVariantList> ARows)
        : Columns(std::move(AColumns)), Rows(std::move(ARows)) {}

    QList<TColumn> Columns;
    QList<QVariantList> Rows;
    int Current = 0;

    bool Active() const override { return true; }
    void Close() override {}
    void RSFirst() override { Current = 0; }
    void RSNext() override { ++Current; }
    bool RSEof() const override { return Current >= Rows.size(); }
    int RSRecordCount() const override { return int(Rows.size()); }
    int RSFieldCount() const override { return int(Columns.size()); }
    QString RSFieldName(int I) const override { return Columns.at(I).Name; }
    TQRFieldKind RSFieldKind(int I) const override { return Columns.at(I).Kind; }
    bool RSIsNull(int I) const override { return Rows.at(Current).at(I).isNull(); }
    QString RSText(int I) const override { return Rows.at(Current).at(I).toString(); }
    double RSFloat(int I) const override { return Rows.at(Current).at(I).toDouble(); }
    QDateTime RSDateTime(int I) const override { return Rows.at(Current).at(I).toDateTime(); }
};
