#pragma once
// The designer's test fixture: a copy of the demo catalogue in a temporary
// folder (the designer writes its template table there), the demo data as
// "CustomRepDB", a registry file of the test's own (CALVORO_REGISTRY) whose
// key path names the catalogue as "Database Lovation", and a scripted
// interaction service that fails the test on any prompt it does not expect.
#include "designer/KV_RptDldr.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/registry/AddOnKeyPath.h"
#include "platform/registry/TRegistry.h"
#include "platform/ui/TScriptedInteraction.h"

#include "support/QtPrinters.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class TDesignerFixture : public ::testing::Test {
protected:
    static QString DemoData() { return QStringLiteral(CALVORO_BINARY_DIR "/examples/data"); }
    static QString DemoCatalogue() { return QStringLiteral(CALVORO_BINARY_DIR "/examples/catalog"); }
    static QString KeyPath() { return QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\"); }

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SavedRegistry = qgetenv("CALVORO_REGISTRY");
        qputenv("CALVORO_REGISTRY", Dir.filePath(QStringLiteral("registry.reg")).toUtf8());
        ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("catalog")));
        for (const char* Name : {"KVL_CST_REP.DB", "KV_Link.DB"})
            ASSERT_TRUE(QFile::copy(DemoCatalogue() + QLatin1Char('/') + QLatin1String(Name),
                                    Catalogue() + QLatin1String(Name)));
        SetCatalogueValue(Catalogue());
        SavedKeyPath = AddOnKeyPath;
        AddOnKeyPath = KeyPath();
        DesignerKeyPath = KeyPath();
        Data = std::make_unique<TDatabase>();
        Data->SetDatabaseName(QStringLiteral("CustomRepDB"));
        Data->Params().append(QStringLiteral("PATH=") + DemoData());
        Data->Open();
    }
    void TearDown() override
    {
        Data.reset();
        AddOnKeyPath = SavedKeyPath;
        qputenv("CALVORO_REGISTRY", SavedRegistry);
    }

    // The catalogue folder, ending in "/".
    QString Catalogue() const { return Dir.filePath(QStringLiteral("catalog")) + QLatin1Char('/'); }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    static void SetCatalogueValue(const QString& ADirectory)
    {
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(KeyPath(), true));
        Reg.WriteString(QStringLiteral("Database Lovation"), ADirectory);
    }
    static QString RegistryValue(const QString& AKey, const QString& AName)
    {
        TRegistry Reg;
        return Reg.OpenKeyReadOnly(AKey) ? Reg.ReadString(AName) : QString();
    }

    // Makes the row of a grid whose first column reads AText current, as a
    // click on it does.
    static bool SelectRow(QTableView* AGrid, const QString& AText)
    {
        QAbstractItemModel* M = AGrid->model();
        for (int R = 0; R < M->rowCount(); ++R) {
            if (M->data(M->index(R, 0)).toString() == AText) {
                AGrid->setCurrentIndex(M->index(R, 0));
                return true;
            }
        }
        ADD_FAILURE() << "no row " << AText.toStdString() << " in " << AGrid->objectName().toStdString();
        return false;
    }
    static void Click(QAbstractButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }
    static void Enter(QWidget* AWidget)
    {
        QFocusEvent In(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(AWidget, &In);
    }
    static void Leave(QWidget* AWidget)
    {
        QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(AWidget, &Out);
    }
    // Types AText into a bound edit box of the designer, replacing its text, then leaves it.
    static void TypeInto(QLineEdit* AEdit, const QString& AText)
    {
        Enter(AEdit);
        AEdit->selectAll();
        QTest::keyClick(AEdit, Qt::Key_Delete);
        QTest::keyClicks(AEdit, AText);
        Leave(AEdit);
    }
    // Adds the field AField of the category ACategory as a column.
    static void AddColumn(TFormRepBldr& F, const QString& ACategory, const QString& AField)
    {
        F.PageControlDefs->setCurrentWidget(F.TabSheetFields);
        SelectRow(F.DBGridCateg, ACategory);
        SelectRow(F.DBGridFields, AField);
        Click(F.BitBtnAdd);
    }
    // The values of one field over the template table's rows, in browse order.
    static QStringList TemplateColumn(TFormRepBldr& F, const QString& AField)
    {
        QStringList Values;
        TField* Field = F.TableTemplate->FieldByName(AField);
        for (int R = 0; R < F.TableTemplate->RecordCount(); ++R)
            Values.append(F.TableTemplate->ValueAt(R, Field).toString());
        return Values;
    }

    QTemporaryDir Dir;
    QByteArray SavedRegistry;
    QString SavedKeyPath;
    std::unique_ptr<TDatabase> Data;
    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
};
