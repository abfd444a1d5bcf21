#pragma once
// The runner's test fixture: a temporary data directory served as
// "CustomRepDB", Paradox tables written by our own codec, the library's
// format settings restored after each test, and a scripted interaction
// service that fails the test on any prompt it does not expect.
#include "platform/db/TDatabase.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/report/TFormatSettings.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TRunnerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SavedFormat = FormatSettings();
        FormatSettings().DecimalSeparator = QLatin1Char(',');
        FormatSettings().ThousandSeparator = QLatin1Char('.');
        FormatSettings().ShortDateFormat = QStringLiteral("MM-dd-yy"); // the runner sets its own
        Database = std::make_unique<TDatabase>();
        Database->SetDatabaseName(QStringLiteral("CustomRepDB"));
        Database->Params().append(QStringLiteral("PATH=") + Dir.path());
        Database->Open();
    }
    void TearDown() override
    {
        Database.reset();
        FormatSettings() = SavedFormat;
    }

    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    void WriteTable(const QString& Name, const QList<TPxFieldDef>& Fields, const QList<TPxRecord>& Records)
    {
        TPxTableInfo Info;
        Info.Fields = Fields;
        PxWriteTable(Path(Name), Info, Records);
    }

    // Clienti: Nume (A20), Judet (A10), Suma (N), Numar (I), Data (D), Activ (L), Pret ($).
    void WriteClienti()
    {
        WriteTable(QStringLiteral("Clienti.DB"),
                   {{QStringLiteral("Nume"), TPxFieldType::Alpha, 20},
                    {QStringLiteral("Judet"), TPxFieldType::Alpha, 10},
                    {QStringLiteral("Suma"), TPxFieldType::Number, 8},
                    {QStringLiteral("Numar"), TPxFieldType::Long, 4},
                    {QStringLiteral("Data"), TPxFieldType::Date, 4},
                    {QStringLiteral("Activ"), TPxFieldType::Logical, 1},
                    {QStringLiteral("Pret"), TPxFieldType::Money, 8}},
                   {{QStringLiteral("Ana"), QStringLiteral("Cluj"), 1234.5, 1, QDate(2024, 1, 31), true, 10.0},
                    {QStringLiteral("Bogdan"), QStringLiteral("Alba"), 20.25, 2, QDate(2024, 2, 15), false, 5.5},
                    {QStringLiteral("Carmen"), QStringLiteral("Cluj"), 0.5, 3, QDate(2023, 12, 1), true, 1.0}});
    }

    QTemporaryDir Dir;
    TFormatSettings SavedFormat;
    std::unique_ptr<TDatabase> Database;
    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
};
