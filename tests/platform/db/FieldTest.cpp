// Field kinds: conversions and shown texts, as a table of cases.
#include "platform/components/Exception.h"
#include "platform/db/TDbValue.h"
#include "platform/db/TField.h"

#include "support/ExpectError.h"
#include "support/QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Feeds variants to fields made by TField::Create and checks either the text the converted value
// shows or the message of the refusal. Each row takes one of the two paths, chosen by whether
// Shown is set. Two further tests check that the factory gives the matching class for a type and
// that type names translate to values and back.
struct TConversion {
    TFieldType Type;
    QVariant Input;
    const char* Shown; // DisplayText of the converted value; nullptr: EConvertError
    // Read only when Shown is null; an empty Shown still means success, as for the empty text in
    // an integer field, which converts and shows nothing.
    const char* Error;
};

class Conversions : public ::testing::TestWithParam<TConversion> {};

TEST_P(Conversions, ConvertOrRefuseWithTheirMessage)
{
    std::unique_ptr<TField> F(TField::Create(GetParam().Type));
    // Range messages quote the field's name, so the expected texts contain 'F'.
    F->SetFieldName("F");
    if (GetParam().Shown) {
        // The converted value goes straight to TextOf, so the field needs no dataset or current
        // record.
        EXPECT_EQ(F->TextOf(F->Convert(GetParam().Input)), QString::fromUtf8(GetParam().Shown));
        return;
    }
    EXPECT_ERROR(F->Convert(GetParam().Input), Exception, QString::fromUtf8(GetParam().Error));
}

// Two kinds of refusal are told apart: "4.5" is no integer at all, while "-32769" is one but lies
// just below the smallint range. "0,25" shows that a decimal comma is accepted and then shown as a
// point.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Conversions,
    ::testing::Values(
        TConversion{ftSmallint, "  42 ", "42", nullptr},
        TConversion{ftSmallint, "4.5", nullptr, "'4.5' is not a valid integer value"},
        TConversion{ftSmallint, "-32769", nullptr, "-32769 is not a valid value for field 'F'. The allowed range is -32768 to 32767"},
        TConversion{ftWord, "-1", nullptr, "-1 is not a valid value for field 'F'. The allowed range is 0 to 65535"},
        TConversion{ftInteger, "", "", nullptr},
        TConversion{ftFloat, "1234.5", "1234.5", nullptr},
        TConversion{ftFloat, "0,25", "0.25", nullptr},
        TConversion{ftFloat, "x", nullptr, "'x' is not a valid floating point value"},
        TConversion{ftCurrency, 10, "10.00", nullptr},
        TConversion{ftDate, "31/12/2024", "31/12/2024", nullptr},
        TConversion{ftDate, "2024-12-31", "31/12/2024", nullptr},
        TConversion{ftDate, "31/02/2024", nullptr, "'31/02/2024' is not a valid date"},
        TConversion{ftTime, "9:05", "09:05:00", nullptr},
        TConversion{ftBoolean, "Da", "True", nullptr},
        TConversion{ftBoolean, "poate", nullptr, "'poate' is not a valid boolean value"},
        TConversion{ftString, 12, "12", nullptr}));

TEST(Fields, KindsByType)
{
    const std::pair<TFieldType, const char*> Kinds[] = {
        {ftString, "TStringField"}, {ftSmallint, "TSmallintField"}, {ftInteger, "TIntegerField"},
        {ftWord, "TWordField"}, {ftAutoInc, "TAutoIncField"}, {ftFloat, "TFloatField"},
        {ftCurrency, "TCurrencyField"}, {ftBCD, "TBCDField"}, {ftBoolean, "TBooleanField"},
        {ftDate, "TDateField"}, {ftTime, "TTimeField"}, {ftDateTime, "TDateTimeField"},
        {ftMemo, "TMemoField"}, {ftBlob, "TBlobField"}, {ftGraphic, "TGraphicField"}, {ftBytes, "TBytesField"}};
    for (const auto& [Type, Name] : Kinds) {
        std::unique_ptr<TField> F(TField::Create(Type));
        EXPECT_EQ(F->ClassName(), Name);
        EXPECT_EQ(F->DataType(), Type);
    }
}

TEST(Fields, TypeNamesBothWays)
{
    // Starts as a different value, so a lookup that reports success without storing a type fails
    // the next check.
    TFieldType T = ftUnknown;
    ASSERT_TRUE(FieldTypeFromName("ftFmtMemo", T));
    EXPECT_EQ(T, ftFmtMemo);
    EXPECT_EQ(FieldTypeName(ftGraphic), "ftGraphic");
    EXPECT_FALSE(FieldTypeFromName("ftNothing", T));
    TParamType P = ptUnknown;
    ASSERT_TRUE(ParamTypeFromName("ptInput", P));
    EXPECT_EQ(P, ptInput);
}

} // namespace
