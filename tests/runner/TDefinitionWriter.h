/*
 * Builds a report definition file from a set of plain values and reads parts of it back. A test
 * changes the TDefinition fields it cares about, and Write streams freshly made components into
 * named sections, saving them at the end with Close. The flags leave sections out or put a
 * component of another class in them, so that readers can be tried on incomplete definitions.
 * FileBytes gives the raw file, and ReadSection gives one section as a component the caller owns.
 */
#pragma once
// Writes report definition files for the runner's tests, through the
// persistence manager, with the sections the designer writes.
#include "platform/components/TGenericComponent.h"
#include "platform/db/TQuery.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQuickRep.h"
#include "storage/TPersistenceManager.h"

#include <QFile>

#include <memory>

struct TDefinition {
    bool HasReport = true;
    QString Title = QStringLiteral("Lista clientilor");
    TPrinterOrientation Orientation = poPortrait;
    bool HasQuery = true;
    QString Sql = QStringLiteral("SELECT Nume, Judet FROM Clienti");
    QList<QPair<TFieldType, QString>> Params;
    QList<int> Lines = {50, 300};
    int GridWidth = 718;
    bool HasGrids = true;
    bool HeaderGridIsLabel = false; // a section holding a component of the wrong class
    QString SummaryDescr;           // empty: no "TheSummaryDescr"
    bool SummaryDescrIsQuery = false; // "TheSummaryDescr" holds a query, not an edit box
    QStringList Totals;             // "Summ" sections

    // An existing file at Path is loaded first, so its sections that are not put again stay in it;
    // a test that wants just these sections needs a new path.
    void Write(const QString& Path) const
    {
        TPersistenceManager Manager(Path);
        if (HasReport) {
            TQuickRep Report;
            Report.SetName(QStringLiteral("QuickRepTmpl"));
            Report.ReportTitle = Title;
            Report.Page.SetOrientation(Orientation);
            Manager.PutObject(QStringLiteral("TheReport"), Report);
        }
        if (HasQuery) {
            TQuery Query;
            Query.SetName(QStringLiteral("QueryTest"));
            Query.SetDatabaseName(QStringLiteral("CustomRepDB"));
            Query.SetParamCheck(false);
            Query.SetSQLText(Sql);
            for (const auto& P : Params)
                Query.Params().CreateParam(P.first, P.second, ptInput);
            Manager.PutObject(QStringLiteral("TheQuery"), Query);
        }
        if (HasGrids) {
            TQRPrintableGrid Grid;
            Grid.SetName(QStringLiteral("QRPrintableGrid1"));
            Grid.Width = GridWidth;
            for (int L : Lines)
                Grid.AddColLine(L);
            if (HeaderGridIsLabel) {
                TQRLabel Label;
                Manager.PutObject(QStringLiteral("TheGridHeader"), Label);
            } else {
                Manager.PutObject(QStringLiteral("TheGridHeader"), Grid);
            }
            Manager.PutObject(QStringLiteral("TheGridDetail"), Grid);
        }
        // The flag wins over the text, so a query section is put even when SummaryDescr is empty.
        if (SummaryDescrIsQuery) {
            TQuery Query;
            Query.SetSQLText(SummaryDescr);
            Manager.PutObject(QStringLiteral("TheSummaryDescr"), Query);
        } else if (!SummaryDescr.isEmpty()) {
            TGenericComponent Edit(QStringLiteral("TEdit"));
            Edit.SetName(QStringLiteral("EditSummLabel"));
            Edit.StreamExtras().push_back(
                {QString(), TStreamProperty{QStringLiteral("Text"), TStreamValue::String(SummaryDescr), 0}});
            Manager.PutObject(QStringLiteral("TheSummaryDescr"), Edit);
        }
        // One unnamed component serves every total, since only the section name differs: a total
        // "Pret" gives the section SummPret.
        TQRDBCalc Calc;
        for (const QString& T : Totals)
            Manager.PutObject(QStringLiteral("Summ") + T, Calc);
        Manager.Close();
    }
};

// An unreadable file and an empty one both give an empty array.
inline QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The component of a section of a definition file, of class T; nullptr when
// the section is missing or holds another class.
template <class T>
std::unique_ptr<T> ReadSection(const QString& Path, const QString& Name)
{
    TPersistenceManager Manager(Path);
    TComponent* Read = nullptr;
    if (!Manager.GetObject(Name, Read))
        return nullptr;
    // Holder owns the component before its class is checked, so one of the wrong class is freed on
    // the early return.
    std::unique_ptr<TComponent> Holder(Read);
    if (!dynamic_cast<T*>(Read))
        return nullptr;
    Holder.release();
    return std::unique_ptr<T>(static_cast<T*>(Read));
}
