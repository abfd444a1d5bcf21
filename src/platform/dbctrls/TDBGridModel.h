#pragma once
// TDBGridModel: a read-only Qt item model over the data set of a data
// source, for the grids: one row per record, one column per field (the
// fields named in Columns, or every visible field), headers from the
// fields' DisplayLabel, cells from the fields' shown text.
//
// The grid's current row and the data set's cursor follow each other: with
// a view attached (AttachView), a move of the data set selects its row in the
// view, and a current row chosen in the view moves the data set there. The
// model follows every change of the data set (open, close, posts, deletes).
// It does not own the data source; the data source must outlive it or be
// freed after the model is (the model leaves it on destruction).
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;
class TDataSource;
class TField;
enum class TDataEvent;

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(TDataSource* ASource, QObject* AParent = nullptr);
    ~TDBGridModel() override;

    // Field names of the columns, in order; empty for every visible field.
    void SetColumns(const QStringList& AFieldNames);
    TField* ColumnField(int AColumn) const;

    // Makes AView show this model, read-only, whole rows selected, its
    // current row in step with the data set's cursor.
    void AttachView(QAbstractItemView* AView);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

signals:
    // The data set's current record moved to ARow (0-based; -1 when none).
    void CurrentRowChanged(int ARow);

private:
    void OnDataEvent(TDataEvent AEvent);
    void Rebuild();
    void SyncView();
    int CurrentRow() const;

    TDataSource* FSource;
    int FListener = 0;
    QStringList FColumnNames;
    QList<TField*> FFields; // the columns' fields while the data set is open
    int FRows = 0;
    QPointer<QAbstractItemView> FView;
    bool FSyncing = false;
};
