#pragma once
// A small catalogue and host data directory, written with the codec in a
// temporary folder: the designer's catalogue "KVL_CST_REP.DB" and link table
// "KV_Link.DB", the host's "Clienti.DB", "Facturi.DB" and "FIRM.DB" (upper
// case on purpose), and the databases BuilderDB and CustomRepDB on them.
#include "platform/db/TDatabase.h"
#include "platform/db/paradox/TParadox.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TQuery;
class TTable;

TPxFieldDef PxField(const QString& AName, TPxFieldType AType, int ASize = 0);
void WritePx(const QString& APath, const QList<TPxFieldDef>& AFields, const QList<TPxRecord>& ARecords,
             int AKeyFields = 0);
// Every record of an open query, each field as AsString, fields joined by "|".
QStringList Rows(TQuery& AQuery);

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString Data() const { return FData.path(); }
    QString Catalogue() const { return FCatalogue.path(); }
    // A query on a database with the statement's lines (not opened).
    std::unique_ptr<TQuery> Query(const QString& ADatabase, const QStringList& ALines);
    // The designer's template table "KVL_CST_TPL.DB" on BuilderDB with its
    // field and index definitions, browsing by FieldStr (not created).
    static std::unique_ptr<TTable> TemplateTable();
    // A template row for a qualified field ("Clienti.Nume"), caption and width.
    static QVariantList TemplateRow(const QString& AFieldStr, const QString& ACaption = QString(), int AWidth = 100);

    QTemporaryDir FData;
    QTemporaryDir FCatalogue;
    std::unique_ptr<TDatabase> FCustom;
    std::unique_ptr<TDatabase> FBuilder;
};
