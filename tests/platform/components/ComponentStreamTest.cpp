// Components through their declared properties: what is written and what is
// left out, reading back, references, unknown properties kept, the class
// registry, and the errors of reading.
#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TGenericComponent.h"
#include "platform/components/TPropertyDefs.h"

#include "support/ExpectError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The values are positions in the name list that TTestBand declares for BandType: btDetail is 1
// and is written as rbDetail. Both lists must keep the same order.
enum TTestBandType { btTitle, btDetail, btSummary };

// An object without a name or owner of its own, streamed as part of the component that holds it.
// Its properties appear there under dotted names such as Frame.Color.
class TTestFrame : public TPersistent {
public:
    QString ClassName() const override { return QStringLiteral("TTestFrame"); }
    void DefineProperties(TPropertyDefs& Defs) override
    {
        // Always writes the property even at its default, which is why the labels in the expected
        // texts below carry both Frame lines, including those whose input had none.
        Defs.Color(QStringLiteral("Color"), Color).Always();
        Defs.Boolean(QStringLiteral("DrawTop"), DrawTop).Always();
    }
    TColor Color = clBlack;
    bool DrawTop = false;
};

// A collection item needs no base class here, just a DefineProperties that the collection can call
// for each item.
struct TTestParam {
    QString Name;
    int DataType = 0;
    void DefineProperties(TPropertyDefs& Defs)
    {
        // DataType is a plain int that holds the position of the name in this list, so ftString is
        // read as 1.
        Defs.Enum(QStringLiteral("DataType"), DataType,
                  {QStringLiteral("ftUnknown"), QStringLiteral("ftString"), QStringLiteral("ftInteger")})
            .Always();
        Defs.String(QStringLiteral("Name"), Name).Always();
    }
};

// The component that labels refer to through DataSet. It also covers string lists, a collection
// and an event, which is kept as the name of its handler.
class TTestQuery : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TTestQuery"); }
    void DefineProperties(TPropertyDefs& Defs) override
    {
        TComponent::DefineProperties(Defs);
        Defs.String(QStringLiteral("DatabaseName"), DatabaseName);
        Defs.Strings(QStringLiteral("SQL"), SQL);
        // The condition keeps an empty collection out of the text; without Params there is no
        // ParamData entry.
        Defs.Collection(QStringLiteral("ParamData"), Params).Stored([this] { return !Params.isEmpty(); });
        Defs.Event(QStringLiteral("AfterScroll"), AfterScroll);
    }
    QString DatabaseName;
    QStringList SQL;
    QList<TTestParam> Params;
    QString AfterScroll;
};

// Has a property of most simple kinds, besides a nested object, a font and a reference. The order
// of the declarations is the order in which they are written, so moving one changes the expected
// texts.
class TTestLabel : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TTestLabel"); }
    void DefineProperties(TPropertyDefs& Defs) override
    {
        TComponent::DefineProperties(Defs);
        Defs.Integer(QStringLiteral("Left"), Left);
        Defs.Integer(QStringLiteral("Top"), Top);
        Defs.Persistent(QStringLiteral("Frame"), Frame);
        // The dots belong to the name: one double is declared under it, with no Size or Values
        // object behind it.
        Defs.Float(QStringLiteral("Size.Values.Width"), Width);
        Defs.Enum(QStringLiteral("Alignment"), Alignment,
                  {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"), QStringLiteral("taCenter")});
        // The third argument is the default and must equal the member's initial value. A true
        // AutoSize is left out of the text, and reading then relies on the constructor to have set
        // it.
        Defs.Boolean(QStringLiteral("AutoSize"), AutoSize, true);
        // Goes through a getter and a setter instead of a variable, and counts the calls of the
        // setter so that a test can tell one assignment from two.
        Defs.String(QStringLiteral("Caption"), [this] { return Caption; },
                    [this](const QString& V) { Caption = V; ++CaptionSets; });
        Defs.Font(QStringLiteral("Font"), Font);
        Defs.Component(QStringLiteral("DataSet"), DataSet);
    }
    int Left = 0, Top = 0;
    TTestFrame Frame;
    double Width = 0;
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true;
    QString Caption;
    int CaptionSets = 0;
    TFont Font;
    TTestQuery* DataSet = nullptr;
};

// The parent in these tests: it holds children and covers sets, single-precision floats, lists
// with their own reader and writer, and binary data.
class TTestBand : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TTestBand"); }
    void DefineProperties(TPropertyDefs& Defs) override
    {
        TComponent::DefineProperties(Defs);
        Defs.Enum(QStringLiteral("BandType"), BandType,
                  {QStringLiteral("rbTitle"), QStringLiteral("rbDetail"), QStringLiteral("rbSummary")}, btTitle);
        // Each name stands for one bit, in order: FirstPageHeader is 1 and LastPageFooter is 2, so
        // 3 writes both and [LastPageFooter] alone reads as 2.
        Defs.Set(QStringLiteral("Options"), Options, {QStringLiteral("FirstPageHeader"), QStringLiteral("LastPageFooter")});
        // The value is held as a double but streamed as a Single, which the text marks with an s,
        // as in 75s. The default of 100 is not written.
        Defs.Float(QStringLiteral("Zoom"), Zoom, 100, TValueKind::Single);
        // The three functions give the values to write, take the values read, and decide whether
        // the list is written.
        Defs.DefineList(
            QStringLiteral("ColLines"),
            [this] {
                std::vector<TStreamValue> V;
                for (int L : Lines)
                    V.push_back(TStreamValue::Integer(L));
                return V;
            },
            [this](const std::vector<TStreamValue>& V) {
                // Values read replace the old ones; without the clear they would be added to lines
                // already there.
                Lines.clear();
                for (const TStreamValue& I : V)
                    Lines.append(int(I.Int));
            },
            [this] { return !Lines.isEmpty(); });
        Defs.DefineBinary(
            QStringLiteral("Picture.Data"), [this] { return Picture; }, [this](const QByteArray& B) { Picture = B; },
            [this] { return !Picture.isEmpty(); });
    }
    // Children decides what is written as a nested object and in which order. It does not own
    // anything: a component's lifetime follows the owner given to its constructor.
    QList<TComponent*> GetChildren() const override { return Children; }
    void ReadChild(TComponent* Child) override { Children.append(Child); }
    void Loaded() override { ++LoadedCalls; }
    TTestBandType BandType = btTitle;
    int Options = 0;
    double Zoom = 100;
    QList<int> Lines;
    QByteArray Picture;
    QList<TComponent*> Children;
    int LoadedCalls = 0;
};

class ComponentStream : public testing::Test {
protected:
    void SetUp() override
    {
        // The registry outlives a single test, and this runs before each one. That works because
        // registering a name again has no effect, as a test below checks.
        RegisterClass<TTestLabel>(QStringLiteral("TTestLabel"));
        RegisterClass<TTestBand>(QStringLiteral("TTestBand"));
        RegisterClass<TTestQuery>(QStringLiteral("TTestQuery"));
    }
};

TEST_F(ComponentStream, WritesDeclaredPropertiesThatDifferFromTheirDefaults)
{
    TTestBand Band;
    Band.SetName(QStringLiteral("DetailBand1"));
    Band.BandType = btDetail;
    Band.Options = 3;
    Band.Lines = {50, 150};
    auto* Label = new TTestLabel(&Band);
    // Having Band as owner does not make the label a child; it has to be in Children as well to be
    // written.
    Band.Children.append(Label);
    Label->SetName(QStringLiteral("QRLabel1"));
    Label->Left = 4;
    Label->Caption = QStringLiteral("Nr CRT");
    Label->Width = 187.854166666667;
    Label->Font.SetHeight(-13);
    Label->Font.Style = fsBold;
    // Owned by Band but not put into Children, so the text names it in the label's DataSet without
    // containing an object for it.
    auto* Query = new TTestQuery(&Band);
    Query->SetName(QStringLiteral("QueryData"));
    Label->DataSet = Query;
    // Properties at their defaults are missing here: Zoom, Top, Alignment and AutoSize have no
    // line, nor has the empty picture. The font is written with all five of its parts although its
    // height of -13 is also the default.
    EXPECT_EQ(TComponentStream::ComponentToText(Band),
              QByteArray("object DetailBand1: TTestBand\r\n"
                         "  BandType = rbDetail\r\n"
                         "  Options = [FirstPageHeader, LastPageFooter]\r\n"
                         "  ColLines = (\r\n"
                         "    50\r\n"
                         "    150)\r\n"
                         "  object QRLabel1: TTestLabel\r\n"
                         "    Left = 4\r\n"
                         "    Frame.Color = clBlack\r\n"
                         "    Frame.DrawTop = False\r\n"
                         "    Size.Values.Width = 187.854166666667\r\n"
                         "    Caption = 'Nr CRT'\r\n"
                         "    Font.Charset = DEFAULT_CHARSET\r\n"
                         "    Font.Color = clBlack\r\n"
                         "    Font.Height = -13\r\n"
                         "    Font.Name = 'Arial'\r\n"
                         "    Font.Style = [fsBold]\r\n"
                         "    DataSet = QueryData\r\n"
                         "  end\r\n"
                         "end\r\n"));
}

TEST_F(ComponentStream, ReadsBackEveryKind)
{
    // Properties stand in the order of their declarations and with values that differ from the
    // defaults, apart from those written regardless. This lets the last check of the test demand
    // exactly the same text.
    const QByteArray Text = "object Band: TTestBand\r\n"
                            "  BandType = rbSummary\r\n"
                            "  Options = [LastPageFooter]\r\n"
                            "  Zoom = 75s\r\n"
                            "  ColLines = (\r\n"
                            "    5\r\n"
                            "    718)\r\n"
                            "  Picture.Data = {0102FF}\r\n"
                            "  object Label1: TTestLabel\r\n"
                            "    Left = -3\r\n"
                            "    Frame.Color = clRed\r\n"
                            "    Frame.DrawTop = True\r\n"
                            "    Alignment = taRightJustify\r\n"
                            "    AutoSize = False\r\n"
                            "    Caption = 'Pag. '\r\n"
                            "    Font.Charset = EASTEUROPE_CHARSET\r\n"
                            "    Font.Color = 12345\r\n"
                            "    Font.Height = -14\r\n"
                            "    Font.Name = 'Arial'\r\n"
                            "    Font.Style = [fsItalic]\r\n"
                            "    DataSet = Query1\r\n"
                            "  end\r\n"
                            "  object Query1: TTestQuery\r\n"
                            "    DatabaseName = 'CustomRepDB'\r\n"
                            "    SQL.Strings = (\r\n"
                            "      'SELECT * FROM \"Firm.DB\"'\r\n"
                            "      'WHERE Field = :F')\r\n"
                            "    ParamData = <\r\n"
                            "      item\r\n"
                            "        DataType = ftString\r\n"
                            "        Name = 'F'\r\n"
                            "      end>\r\n"
                            "    AfterScroll = Query1AfterScroll\r\n"
                            "  end\r\n"
                            "end\r\n";
    // Read without an owner, the top object belongs to the caller. Deleting it through Root also
    // frees the label and the query, which it owns.
    std::unique_ptr<TComponent> Root(TComponentStream::TextToComponent(Text));
    auto* Band = dynamic_cast<TTestBand*>(Root.get());
    ASSERT_TRUE(Band);
    EXPECT_EQ(Band->Owner(), nullptr);
    EXPECT_EQ(Band->BandType, btSummary);
    EXPECT_EQ(Band->Options, 2);
    EXPECT_DOUBLE_EQ(Band->Zoom, 75);
    EXPECT_EQ(Band->Lines, (QList<int>{5, 718}));
    EXPECT_EQ(Band->Picture, QByteArray("\x01\x02\xFF", 3));
    // Loaded is expected once for the whole read, not once for each child.
    EXPECT_EQ(Band->LoadedCalls, 1);
    // Stops the test if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(Band->Children.size(), 2);
    auto* Label = dynamic_cast<TTestLabel*>(Band->Children[0]);
    auto* Query = dynamic_cast<TTestQuery*>(Band->Children[1]);
    ASSERT_TRUE(Label && Query);
    EXPECT_EQ(Label->Owner(), Band); // everything read belongs to the top object
    EXPECT_EQ(Query->Owner(), Band);
    EXPECT_EQ(Label->Left, -3);
    EXPECT_EQ(Label->Frame.Color, clRed);
    EXPECT_TRUE(Label->Frame.DrawTop);
    EXPECT_EQ(Label->Alignment, taRightJustify);
    EXPECT_FALSE(Label->AutoSize);
    EXPECT_EQ(Label->Caption, QStringLiteral("Pag. "));
    // The caption is assigned once, with the final value; a reader that first set an empty text
    // would count 2.
    EXPECT_EQ(Label->CaptionSets, 1);
    // EASTEUROPE_CHARSET is the Windows constant 238. The colour below shows the other form, a
    // plain number without a name.
    EXPECT_EQ(Label->Font.Charset, 238);
    EXPECT_EQ(Label->Font.Color, 12345);
    EXPECT_EQ(Label->Font.Height(), -14);
    EXPECT_EQ(Label->Font.Style, fsItalic);
    EXPECT_EQ(Label->DataSet, Query); // resolved although Query1 comes later
    EXPECT_EQ(Query->DatabaseName, QStringLiteral("CustomRepDB"));
    EXPECT_EQ(Query->SQL, (QStringList{QStringLiteral("SELECT * FROM \"Firm.DB\""), QStringLiteral("WHERE Field = :F")}));
    ASSERT_EQ(Query->Params.size(), 1);
    EXPECT_EQ(Query->Params[0].Name, QStringLiteral("F"));
    EXPECT_EQ(Query->Params[0].DataType, 1);
    EXPECT_EQ(Query->AfterScroll, QStringLiteral("Query1AfterScroll"));
    // Writing the object again checks the other direction, including what must stay out: Top and
    // Size.Values.Width were not in the text and are still zero.
    EXPECT_EQ(TComponentStream::ComponentToText(*Band), Text);
}

TEST_F(ComponentStream, UnknownPropertiesSurviveARoundTrip)
{
    // Mixes unknown properties between declared ones. FontSize is among the unknown ones although
    // it resembles the declared Font, and Functions.DATA shows that a whole list is kept too.
    const QByteArray Text = "object L: TTestLabel\r\n"
                            "  Transparent = False\r\n"
                            "  Left = 8\r\n"
                            "  FontSize = 8\r\n"
                            "  DataSource = DataModule1.DS\r\n"
                            "  Functions.DATA = (\r\n"
                            "    '0'\r\n"
                            "    #39#39)\r\n"
                            "  Frame.Color = clBlack\r\n"
                            "  Frame.DrawTop = False\r\n"
                            "  Caption = 'x'\r\n"
                            "  Font.Charset = DEFAULT_CHARSET\r\n"
                            "  Font.Color = clWindowText\r\n"
                            "  Font.Height = -11\r\n"
                            "  Font.Name = 'MS Sans Serif'\r\n"
                            "  Font.Style = []\r\n"
                            "  DataSet = DataModule1.Table1\r\n"
                            "  Expression = 'SUM(QueryData.Total)'\r\n"
                            "end\r\n";
    std::unique_ptr<TComponent> L(TComponentStream::TextToComponent(Text));
    // Five of the six are names the label does not declare. The sixth is DataSet, which is
    // declared but refers to DataModule1.Table1, an object not found here, so the reference is
    // kept as text.
    EXPECT_EQ(L->StreamExtras().size(), 6u);
    EXPECT_EQ(TComponentStream::ComponentToText(*L), Text);
    // A second pass checks that the text just written can be read again with nothing lost, so kept
    // properties do not wear away over repeated saves.
    std::unique_ptr<TComponent> Again(TComponentStream::TextToComponent(TComponentStream::ComponentToText(*L)));
    EXPECT_EQ(TComponentStream::ComponentToText(*Again), Text);
}

TEST_F(ComponentStream, RepeatedUnknownPropertiesKeepTheirPlaces)
{
    // X occurs three times with declared properties between, so extras can neither be looked up by
    // name alone nor be gathered at the end. X = 3 and Y = 4 follow each other directly, which
    // also tests the order of neighbours.
    const QByteArray Text = "object L: TTestLabel\r\n"
                            "  X = 1\r\n"
                            "  Left = 2\r\n"
                            "  X = 3\r\n"
                            "  Y = 4\r\n"
                            "  Frame.Color = clBlack\r\n"
                            "  Frame.DrawTop = False\r\n"
                            "  X = 5\r\n"
                            "  Font.Charset = DEFAULT_CHARSET\r\n"
                            "  Font.Color = clBlack\r\n"
                            "  Font.Height = -13\r\n"
                            "  Font.Name = 'Arial'\r\n"
                            "  Font.Style = []\r\n"
                            "end\r\n";
    std::unique_ptr<TComponent> L(TComponentStream::TextToComponent(Text));
    EXPECT_EQ(TComponentStream::ComponentToText(*L), Text);
}

TEST_F(ComponentStream, KeptReferenceGivesWayWhenTheReferenceIsSet)
{
    std::unique_ptr<TComponent> L(
        TComponentStream::TextToComponent("object L: TTestLabel\r\n  DataSet = DataModule1.Table1\r\nend\r\n"));
    TTestQuery Query;
    Query.SetName(QStringLiteral("QueryData"));
    // The cast holds because the text names TTestLabel, which SetUp registered. From here on the
    // declared property has a value of its own, next to the unresolved name kept from reading.
    static_cast<TTestLabel*>(L.get())->DataSet = &Query;
    // There must be one DataSet line, with the new name. Writing the kept text as well would give
    // the property twice. The Frame and Font lines were not in the input and come from the label's
    // defaults.
    EXPECT_EQ(TComponentStream::ComponentToText(*L), QByteArray("object L: TTestLabel\r\n"
                                                                "  Frame.Color = clBlack\r\n"
                                                                "  Frame.DrawTop = False\r\n"
                                                                "  Font.Charset = DEFAULT_CHARSET\r\n"
                                                                "  Font.Color = clBlack\r\n"
                                                                "  Font.Height = -13\r\n"
                                                                "  Font.Name = 'Arial'\r\n"
                                                                "  Font.Style = []\r\n"
                                                                "  DataSet = QueryData\r\n"
                                                                "end\r\n"));
}

TEST_F(ComponentStream, GenericComponentsKeepPropertiesAndChildren)
{
    RegisterGenericClasses({QStringLiteral("TForm"), QStringLiteral("TEdit")});
    const QByteArray Text = "object FormX: TForm\r\n"
                            "  Caption = 'Definitie'\r\n"
                            "  Icon.Data = {0000}\r\n"
                            "  object EditSummLabel: TEdit\r\n"
                            "    Text = 'Total general'\r\n"
                            "  end\r\n"
                            "  object L: TTestLabel\r\n"
                            "    Left = 1\r\n"
                            "    Frame.Color = clBlack\r\n"
                            "    Frame.DrawTop = False\r\n"
                            "    Font.Charset = DEFAULT_CHARSET\r\n"
                            "    Font.Color = clBlack\r\n"
                            "    Font.Height = -13\r\n"
                            "    Font.Name = 'Arial'\r\n"
                            "    Font.Style = []\r\n"
                            "  end\r\n"
                            "end\r\n";
    std::unique_ptr<TComponent> Form(TComponentStream::TextToComponent(Text));
    auto* Generic = dynamic_cast<TGenericComponent*>(Form.get());
    ASSERT_TRUE(Generic);
    EXPECT_EQ(Generic->ClassName(), QStringLiteral("TForm"));
    ASSERT_EQ(Generic->GetChildren().size(), 2);
    EXPECT_TRUE(dynamic_cast<TTestLabel*>(Generic->GetChildren()[1]));
    // The name is looked up without regard to case: the text spells it EditSummLabel.
    auto* Edit = dynamic_cast<TGenericComponent*>(Generic->FindComponent(QStringLiteral("editsummlabel")));
    ASSERT_TRUE(Edit);
    EXPECT_EQ(Edit->FindProperty(QStringLiteral("Text"))->Value.Text, QStringLiteral("Total general"));
    EXPECT_EQ(TComponentStream::ComponentToText(*Form), Text);
}

TEST_F(ComponentStream, RegisteringTwiceHasNoEffectButARealClassReplacesAStandIn)
{
    RegisterGenericClass(QStringLiteral("TStandIn"));
    // Differs from the line before in case only and must count as the same name.
    RegisterGenericClass(QStringLiteral("TSTANDIN"));
    ASSERT_TRUE(FindClass(QStringLiteral("tstandin")));
    EXPECT_TRUE(FindClass(QStringLiteral("TStandIn"))->Generic);
    // A real class takes the place of a generic one, so Generic turns false.
    RegisterClass<TTestLabel>(QStringLiteral("TStandIn"));
    EXPECT_FALSE(FindClass(QStringLiteral("TStandIn"))->Generic);
    RegisterGenericClass(QStringLiteral("TStandIn"));
    RegisterClass<TTestBand>(QStringLiteral("TStandIn"));
    std::unique_ptr<TComponent> C(FindClass(QStringLiteral("TStandIn"))->Create(nullptr));
    EXPECT_TRUE(dynamic_cast<TTestLabel*>(C.get()));
    // Takes the name out again, as the registry is shared with the tests that run later in the
    // same process.
    UnregisterClass(QStringLiteral("TStandIn"));
    EXPECT_FALSE(FindClass(QStringLiteral("TStandIn")));
}

TEST_F(ComponentStream, ReadingIntoAnOwnerGivesItTheComponent)
{
    TComponent Owner;
    // The result is held by a plain pointer because Owner deletes it; a unique_ptr here would
    // delete it a second time.
    TComponent* C = TComponentStream::TextToComponent("object Q: TTestQuery\r\nend\r\n", &Owner);
    EXPECT_EQ(C->Owner(), &Owner);
    EXPECT_EQ(Owner.FindComponent(QStringLiteral("Q")), C);
}

// One faulty text and the full message expected for it. Title becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct TReadErrorCase {
    const char* Title;
    QByteArray Text;
    const char* Message;
};

// Lets the test framework print a case by its title instead of by the bytes of the struct.
std::ostream& operator<<(std::ostream& Out, const TReadErrorCase& C) { return Out << C.Title; }

// Derives from ComponentStream for its SetUp: without the registered classes each case would fail
// on its first line with the wrong error.
class ComponentStreamError : public ComponentStream, public testing::WithParamInterface<TReadErrorCase> {};

TEST_P(ComponentStreamError, RaisesReadError)
{
    TComponent Owner;
    EXPECT_ERROR(TComponentStream::TextToComponent(GetParam().Text, &Owner), EReadError,
                 QString::fromLatin1(GetParam().Message));
    EXPECT_EQ(Owner.ComponentCount(), 0); // nothing half-read is left behind
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentStreamError,
    testing::Values(
        TReadErrorCase{"UnregisteredClass", "object B: TTestBand\r\n  object X: TNoSuchClass\r\n  end\r\nend\r\n",
                       "Line 2: class 'TNoSuchClass' is not registered"},
        TReadErrorCase{"IntegerExpected", "object L: TTestLabel\r\n  Left = 'x'\r\nend\r\n",
                       "Line 2: invalid value for property 'Left': integer expected"},
        TReadErrorCase{"BooleanExpected", "object L: TTestLabel\r\n  AutoSize = 1\r\nend\r\n",
                       "Line 2: invalid value for property 'AutoSize': True or False expected"},
        TReadErrorCase{"UnknownEnumValue", "object L: TTestLabel\r\n  Alignment = taJustify\r\nend\r\n",
                       "Line 2: invalid value for property 'Alignment': one of taLeftJustify, taRightJustify, "
                       "taCenter expected"},
        TReadErrorCase{"UnknownSetMember", "object B: TTestBand\r\n  Options = [FirstPageHeader, Other]\r\nend\r\n",
                       "Line 2: invalid value for property 'Options': members of FirstPageHeader, LastPageFooter "
                       "expected"},
        TReadErrorCase{"UnknownColour", "object L: TTestLabel\r\n  Frame.Color = clPink\r\nend\r\n",
                       "Line 2: invalid value for property 'Frame.Color': colour expected"},
        TReadErrorCase{"ReferenceNotAName", "object L: TTestLabel\r\n  DataSet = 3\r\nend\r\n",
                       "Line 2: invalid value for property 'DataSet': component name expected"},
        TReadErrorCase{"ListExpected", "object Q: TTestQuery\r\n  SQL.Strings = 'x'\r\nend\r\n",
                       "Line 2: invalid value for property 'SQL.Strings': list of strings expected"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

} // namespace
