/*
 * Checks the CSV helpers of data objects. CsvField leaves a field as it is unless it holds a
 * comma, a double quote or a line break (CR LF or a bare LF); then it wraps the field in quotes
 * and doubles each inner quote. WriteCsvRecord joins fields with commas and ends the record with
 * CRLF. DataObjectValueText renders each data type in a neutral, locale-free form.
 */
#include "dataobject/nuvDataObjectCSV.h"

#include "foundation/nuvDateTime.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace nuv;

namespace
{

TEST(DataObjectCSVTest, CsvFieldQuotesOnlyWhatRfc4180Requires)
{
    const struct
    {
        const char* Text;
        const char* Field;
    } Cases[] = {
        {"", ""},
        {"Schraube M8", "Schraube M8"},
        {"Größe; Maß", "Größe; Maß"},
        {"Farben, Lacke", "\"Farben, Lacke\""},
        {"Rohrbogen 3/4\"", "\"Rohrbogen 3/4\"\"\""},
        {"Zeile 1\r\nZeile 2", "\"Zeile 1\r\nZeile 2\""},
        {"nur\nLF", "\"nur\nLF\""},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(CsvField(Case.Text), Case.Field);
    }
    std::ostringstream LOut;
    // Three fields give two commas, so the empty last field leaves the record ending in a comma
    // just before CRLF.
    WriteCsvRecord(LOut, {"a", "b,c", ""});
    EXPECT_EQ(LOut.str(), "a,\"b,c\",\r\n");
}

TEST(DataObjectCSVTest, ValuesInTheirNeutralForms)
{
    using enum TnuvDODefDataType;
    // 29 February 2024 plus half a day is noon, so one moment yields the date, time and date-time
    // texts 2024-02-29, 12:00:00 and 2024-02-29T12:00:00.
    const TDateTime LMoment = EncodeDate(2024, 2, 29) + 0.5;
    // Money is scaled by 10000 and trailing zeros are dropped: -12345 gives -1.2345 and 1230000
    // gives 123. Null gives an empty text.
    const struct
    {
        TVariant Value;
        TnuvDODefDataType DataType;
        const char* Text;
    } Cases[] = {
        {TVariant::Null(), dodtString, ""},
        {TVariant(std::string("Müller & Söhne")), dodtString, "Müller & Söhne"},
        {TVariant(42), dodtInteger, "42"},
        {TVariant(2.5), dodFloat, "2.5"},
        {TVariant::FromCurrencyScaled(-12345), dodtMoney, "-1.2345"},
        {TVariant::FromCurrencyScaled(1230000), dodtMoney, "123"},
        {TVariant(true), dodtBoolean, "true"},
        {TVariant::FromDateTime(LMoment), dodtDate, "2024-02-29"},
        {TVariant::FromDateTime(LMoment), dodtTime, "12:00:00"},
        {TVariant::FromDateTime(LMoment), dodtDateTime, "2024-02-29T12:00:00"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(DataObjectValueText(Case.Value, Case.DataType), Case.Text);
    }
}

} // namespace
