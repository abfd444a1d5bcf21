// The grid model and the edit box binding, on real widgets offscreen.
#include "support/DbFixture.h"

#include "platform/components/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"
#include "platform/dbctrls/TDBEditLink.h"
#include "platform/dbctrls/TDBGridModel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// Three records are appended out of order and browsed by FieldStr as Clienti.Nume (100),
// Clienti.Oras (120), Facturi.Total (80). Each test starts on Clienti.Nume, and the expected rows
// below rest on this order.
class GridAndEdit : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        Table = TemplateTable();
        Table->CreateTable();
        Table->Open();
        Table->AppendRecord(TemplateRow("Facturi.Total", "Total", 80));
        Table->AppendRecord(TemplateRow("Clienti.Nume", "Nume", 100));
        Table->AppendRecord(TemplateRow("Clienti.Oras", "Oras", 120));
        Table->First();
        Source.SetDataSet(Table.get());
    }
    void TearDown() override
    {
        // Source is a member and outlives the table destroyed on the next line, so it has to let
        // go of the data set first.
        Source.SetDataSet(nullptr);
        Table.reset();
        DbFixture::TearDown();
    }
    // Delivers the focus event straight to the edit box, so leaving it can be tested without a
    // window that really holds the focus.
    static void Leave(QLineEdit& AEdit)
    {
        QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&AEdit, &Out);
    }
    std::unique_ptr<TTable> Table;
    TDataSource Source;
};

TEST_F(GridAndEdit, GridShowsFieldsAsColumnsInBrowseOrder)
{
    TDBGridModel Model(&Source);
    Model.SetColumns({"FieldStr", "Width"});
    ASSERT_EQ(Model.rowCount(), 3);
    ASSERT_EQ(Model.columnCount(), 2);
    EXPECT_EQ(Model.headerData(0, Qt::Horizontal).toString(), "FieldStr");
    EXPECT_EQ(Model.data(Model.index(0, 0)).toString(), "Clienti.Nume");
    // Row 2, column 1 is the Width of Facturi.Total, which was appended first but sorts last.
    EXPECT_EQ(Model.data(Model.index(2, 1)).toString(), "80");
    EXPECT_FALSE(Model.flags(Model.index(0, 0)) & Qt::ItemIsEditable);
    // The model is not told of the append. It must notice through the data source and show the new
    // record at the top, where the index places it.
    Table->AppendRecord(TemplateRow("Clienti.Cod", "Cod", 50));
    EXPECT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Model.data(Model.index(0, 0)).toString(), "Clienti.Cod");
    Table->Close();
    EXPECT_EQ(Model.rowCount(), 0);
}

TEST_F(GridAndEdit, GridRowAndCursorFollowEachOther)
{
    QTableView View;
    TDBGridModel Model(&Source);
    Model.AttachView(&View);
    // Shown before any clicking, because the click position below is computed from the laid-out
    // cells.
    View.show();
    EXPECT_EQ(View.editTriggers(), QAbstractItemView::NoEditTriggers);
    Table->Last();
    EXPECT_EQ(View.currentIndex().row(), 2);
    int Scrolls = 0;
    // Attached after Last, so only the click counts. Exactly one scroll means that the view's own
    // update does not move the data set a second time.
    Table->AfterScroll = [&](TDataSet*) { ++Scrolls; };
    // A click on the first row moves the data set.
    const QRect Cell = View.visualRect(Model.index(0, 1));
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, Cell.center());
    // RecNo counts from 1, grid rows from 0.
    EXPECT_EQ(Table->RecNo(), 1);
    EXPECT_EQ(Scrolls, 1);
    EXPECT_EQ(Table->FieldByName("FieldStr")->AsString(), "Clienti.Nume");
    View.setCurrentIndex(Model.index(1, 0));
    EXPECT_EQ(Table->FieldByName("FieldStr")->AsString(), "Clienti.Oras");
}

TEST_F(GridAndEdit, EditShowsTheCurrentRecordAndWritesOnLeave)
{
    QLineEdit Edit;
    auto* Link = new TDBEditLink(&Edit, &Source, "FieldAs");
    EXPECT_EQ(Edit.text(), "Nume");
    EXPECT_EQ(Edit.maxLength(), 50);
    int Exits = 0;
    Link->OnExit = [&] { ++Exits; };
    Table->Next();
    EXPECT_EQ(Edit.text(), "Oras");
    // The keys land after the existing text, "Oras" plus "ul", and typing alone puts the data set
    // into edit.
    QTest::keyClicks(&Edit, "ul");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit.text(), "Orasul");
    // Leaving writes the text to the field and then reports the exit, but does not post.
    Leave(Edit);
    EXPECT_EQ(Exits, 1);
    EXPECT_EQ(Table->FieldByName("FieldAs")->AsString(), "Orasul");
    EXPECT_EQ(Table->State(), dsEdit) << "the form's exit handler posts or cancels";
    Table->Post();
    TTable Other;
    Other.SetDatabaseName("BuilderDB");
    Other.SetTableName("KVL_CST_TPL.DB");
    // Sets the browse order of this second instance, so that one Next from the first record
    // reaches Clienti.Oras.
    Other.SetIndexFieldNames("FieldStr");
    Other.Open();
    Other.Next();
    EXPECT_EQ(Other.FieldByName("FieldAs")->AsString(), "Orasul");
}

TEST_F(GridAndEdit, WidthThatDoesNotFitKeepsTheRecordInEdit)
{
    QLineEdit Edit;
    auto* Link = new TDBEditLink(&Edit, &Source, "Width");
    QString Error;
    int Exits = 0;
    // A refused value is reported here in place of OnExit, so an exit handler that posts never
    // runs with a bad width. The typed text stays in the box for correction.
    Link->OnError = [&](const Exception& E) { Error = E.Message(); };
    Link->OnExit = [&] { ++Exits; };
    EXPECT_EQ(Edit.text(), "100");
    Edit.selectAll();
    QTest::keyClicks(&Edit, "1x0");
    Leave(Edit);
    EXPECT_EQ(Error, "'1x0' is not a valid integer value");
    EXPECT_EQ(Exits, 0);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit.text(), "1x0");
    Edit.selectAll();
    // A number this time, but beyond 16 bits, so the range message replaces the conversion one.
    QTest::keyClicks(&Edit, "99999");
    Leave(Edit);
    EXPECT_EQ(Error, "99999 is not a valid value for field 'Width'. The allowed range is -32768 to 32767");
    Table->Cancel();
    EXPECT_EQ(Edit.text(), "100");
}

TEST_F(GridAndEdit, EditOnAClosedDataSetIsEmptyAndReadOnly)
{
    Table->Close();
    QLineEdit Edit;
    new TDBEditLink(&Edit, &Source, "FieldAs");
    EXPECT_EQ(Edit.text(), "");
    EXPECT_TRUE(Edit.isReadOnly());
    // The link was created on a closed set and must fill itself and allow typing once the set
    // opens, with no further call.
    Table->Open();
    EXPECT_EQ(Edit.text(), "Nume");
    EXPECT_FALSE(Edit.isReadOnly());
}

TEST_F(GridAndEdit, ControlsOutliveTheirDataSource)
{
    auto Own = std::make_unique<TDataSource>();
    Own->SetDataSet(Table.get());
    QLineEdit Edit;
    new TDBEditLink(&Edit, Own.get(), "FieldAs");
    TDBGridModel Model(Own.get());
    EXPECT_EQ(Model.rowCount(), 3);
    // Destroyed while the link, the model and the table are all still alive. The controls fall
    // back to showing nothing, and the table must not call into the dead source on the next move.
    Own.reset();
    EXPECT_EQ(Model.rowCount(), 0);
    EXPECT_EQ(Edit.text(), "");
    Table->Next(); // nothing listens any more
}

} // namespace

// The platform variable must be set before QApplication is constructed, since that is when Qt
// picks its platform plugin. A value already in the environment wins, so the tests can also be run
// on a real display.
int main(int argc, char** argv)
{
    // Listing the cases at build time runs this without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
