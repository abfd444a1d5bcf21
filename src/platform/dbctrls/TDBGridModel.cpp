/*
 * Presents a data set as a read-only table and ties the view's current row to the data set's
 * current record. Rebuild caches the column fields and the row count, and data set events trigger
 * it again or move the selection. A row chosen in the view goes to SetRecNo, and a move of the
 * data set comes back through SyncView. FSyncing is held during both, so that neither direction
 * sets off the other.
 */
#include "platform/dbctrls/TDBGridModel.h"

#include "platform/components/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

TDBGridModel::TDBGridModel(TDataSource* ASource, QObject* AParent) : QAbstractTableModel(AParent), FSource(ASource)
{
    if (FSource)
        FListener = FSource->AddListener([this](TDataEvent E, TField*) { OnDataEvent(E); });
    Rebuild();
}

TDBGridModel::~TDBGridModel()
{
    if (FSource)
        FSource->RemoveListener(FListener);
}

void TDBGridModel::SetColumns(const QStringList& AFieldNames)
{
    beginResetModel();
    FColumnNames = AFieldNames;
    Rebuild();
    endResetModel();
}

// Must run inside a model reset once a view is attached, since columns and rows may both change.
// With a closed data set the model is left empty. Names without a matching field are skipped.
void TDBGridModel::Rebuild()
{
    FFields.clear();
    FRows = 0;
    TDataSet* D = FSource ? FSource->DataSet() : nullptr;
    if (!D || !D->Active())
        return;
    if (FColumnNames.isEmpty()) {
        for (TField* F : D->Fields().List())
            if (F->Visible())
                FFields.append(F);
    } else
        for (const QString& N : FColumnNames)
            if (TField* F = D->FindField(N))
                FFields.append(F);
    // A record being inserted is not in the count yet and gets a row of its own.
    FRows = D->State() == dsInsert ? D->RecordCount() + 1 : D->RecordCount();
}

TField* TDBGridModel::ColumnField(int AColumn) const { return FFields.value(AColumn); }

// RecNo counts from 1, rows from 0; -1 means there is no open data set.
int TDBGridModel::CurrentRow() const
{
    TDataSet* D = FSource ? FSource->DataSet() : nullptr;
    return D && D->Active() ? D->RecNo() - 1 : -1;
}

void TDBGridModel::OnDataEvent(TDataEvent AEvent)
{
    switch (AEvent) {
    case TDataEvent::DataSetChange:
    case TDataEvent::StateChange:
        beginResetModel();
        Rebuild();
        endResetModel();
        // A model reset clears the view's current row, so it is selected again from the data set.
        SyncView();
        break;
    case TDataEvent::RecordChange: {
        const int Row = CurrentRow();
        if (Row >= 0 && Row < FRows)
            emit dataChanged(index(Row, 0), index(Row, qMax(0, int(FFields.size()) - 1)));
        break;
    }
    case TDataEvent::Scroll:
        SyncView();
        emit CurrentRowChanged(CurrentRow());
        break;
    }
}

void TDBGridModel::AttachView(QAbstractItemView* AView)
{
    FView = AView;
    AView->setModel(this);
    AView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AView->setSelectionBehavior(QAbstractItemView::SelectRows);
    AView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected after setModel, which gives the view the selection model used here.
    connect(AView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) {
                if (FSyncing || !Current.isValid())
                    return;
                TDataSet* D = FSource ? FSource->DataSet() : nullptr;
                // Already on that record, so there is no move that could force a post.
                if (!D || !D->Active() || D->RecNo() == Current.row() + 1)
                    return;
                FSyncing = true;
                try {
                    D->SetRecNo(Current.row() + 1);
                } catch (const Exception&) {
                    // A record that cannot be left (a post refused): the grid
                    // goes back to the data set's row.
                }
                // Released before SyncView, which would otherwise return at once and leave a
                // refused row selected.
                FSyncing = false;
                SyncView();
            });
    SyncView();
}

void TDBGridModel::SyncView()
{
    if (!FView || FSyncing)
        return;
    const int Row = CurrentRow();
    FSyncing = true;
    if (Row >= 0 && Row < FRows) {
        // Keeps the current column, or takes column 0 when the view has no current cell.
        const QModelIndex I = index(Row, qMax(0, FView->currentIndex().column()));
        FView->selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else
        FView->selectionModel()->clear();
    FSyncing = false;
}

// Cells have no children, so any valid parent has no rows.
int TDBGridModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRows; }

int TDBGridModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : int(FFields.size()); }

QVariant TDBGridModel::data(const QModelIndex& AIndex, int ARole) const
{
    TField* F = FFields.value(AIndex.column());
    TDataSet* D = FSource ? FSource->DataSet() : nullptr;
    // The view may still ask about cells after the data set has closed; they come back empty until
    // the next rebuild.
    if (!F || !D || !D->Active() || AIndex.row() >= FRows)
        return {};
    if (ARole == Qt::DisplayRole) {
        try {
            // Reads the value of the given row without moving the current record; a value that
            // cannot be shown leaves the cell blank.
            return F->TextOf(D->ValueAt(AIndex.row(), F));
        } catch (const Exception&) {
            return {};
        }
    }
    if (ARole == Qt::TextAlignmentRole) {
        const TFieldType T = F->DataType();
        const bool Number = IsIntegerType(T) || IsFloatType(T);
        return QVariant::fromValue(Qt::Alignment((Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

QVariant TDBGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
        if (TField* F = FFields.value(ASection))
            return F->DisplayLabel();
    if (AOrientation == Qt::Vertical && ARole == Qt::DisplayRole)
        return {};
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& AIndex) const
{
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
