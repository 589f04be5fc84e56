/*
 * Moves values between a field and its dataset and turns them into text and back. A read goes
 * through AsVariant to the owning dataset, and AsString and DisplayText pass any non-null value to
 * the virtual FormatValue, with ADisplay false or true. A write comes from a typed setter or from
 * SetAsString, which parses the text by data type, and ends in SetAsVariant. SetAsVariant checks
 * the dataset and the read-only flag and runs the virtual ConvertValue before the dataset stores
 * anything. CreateField and CloneFieldDefinition build fields of the class that matches a data
 * type.
 */
#include "dataset/nuvField.h"
#include "foundation/nuvString.h"

#include "dataset/nuvDataSet.h"
#include "dataset/nuvDataSetConsts.h"
#include "dataset/nuvDisplayFormat.h"
#include "foundation/nuvException.h"

#include <charconv>
#include <cmath>

namespace nuv
{

namespace
{

// Gives the value's text for error messages, so that building a message for a value that cannot
// become text does not itself throw.
std::string ValueText(const TVariant& AValue)
{
    try
    {
        return AValue.AsString();
    }
    catch (const Exception&)
    {
        return "?";
    }
}

/// Runs AConvert and turns a failed variant conversion into the conversion error naming the
/// value and the field.
template <class TFunc> TVariant Converted(const TField& AField, const TVariant& AValue, TFunc AConvert)
{
    // Only the variant cast error and EConvertError are caught and renamed; ERangeError and any
    // other exception from AConvert pass through unchanged, which ConvertedCurrency relies on.
    try
    {
        return AConvert();
    }
    catch (const EVariantTypeCastError&)
    {
        throw EConvertError(nuvFormat(SFieldValueError, {ValueText(AValue), AField.FieldName()}));
    }
    catch (const EConvertError&)
    {
        throw EConvertError(nuvFormat(SFieldValueError, {ValueText(AValue), AField.FieldName()}));
    }
}

/// AValue as currency, exactly (texts digit by digit); a value beyond the currency range raises the
/// range error naming the value, the field and the range.
TVariant ConvertedCurrency(const TField& AField, const TVariant& AValue)
{
    try
    {
        return Converted(AField, AValue, [&] { return TVariant::FromCurrencyScaled(AValue.AsCurrencyScaled()); });
    }
    catch (const ERangeError&)
    {
        // Replaces the range error with one that names the field; the bounds are the 64-bit
        // integer range scaled to four decimals.
        throw ERangeError(nuvFormat(SFieldRangeError, {ValueText(AValue), AField.FieldName(), "-922337203685477.5808",
                                                       "922337203685477.5807"}));
    }
}

/// A number typed in the display settings' form ("1.234,5") in the neutral form ("1234.5").
std::string NeutralNumberText(std::string_view AText, const TFormatSettings& ASettings)
{
    // Example with the German defaults: "1.234,5" drops the '.' and turns ',' into '.', giving
    // "1234.5". The decimal separator is tested first, and any other character (a currency sign,
    // say) is kept, so the later parse rejects it.
    std::string Result;
    for (const char C : AText)
        if (C == ASettings.DecimalSeparator)
            Result += '.';
        else if (C != ASettings.ThousandSeparator)
            Result += C;
    return Result;
}

} // namespace

// ---- TField ----

int TField::Index() const
{
    // The position is looked up in the dataset's field list on each call, not stored.
    return FDataSet ? FDataSet->Fields().IndexOf(this) : -1;
}

TVariant TField::AsVariant() const
{
    if (!FDataSet)
        return TVariant::Null();
    return FDataSet->GetFieldValue(*this);
}

void TField::SetAsVariant(const TVariant& AValue)
{
    // Checks the dataset before the read-only flag, so a field without a dataset always reports
    // the missing dataset.
    if (!FDataSet)
        throw EDatabaseError(nuvFormat(SFieldNoDataSet, {FFieldName}));
    if (FReadOnly)
        throw EDatabaseError(nuvFormat(SFieldReadOnly, {FFieldName}));
    // Null and Empty bypass ConvertValue, which needs a value. The conversion runs before
    // SetFieldValue, so a failed conversion throws before the dataset is touched.
    if (AValue.IsNull() || AValue.IsEmpty())
        FDataSet->SetFieldValue(*this, TVariant::Null());
    else
        FDataSet->SetFieldValue(*this, ConvertValue(AValue));
}

bool TField::IsNull() const
{
    const TVariant Value = AsVariant();
    // An Empty variant counts as Null here, as it does in AsString and DisplayText.
    return Value.IsNull() || Value.IsEmpty();
}

void TField::Clear()
{
    // Goes through SetAsVariant, so clearing raises the same errors as writing: no dataset, or
    // read-only.
    SetAsVariant(TVariant::Null());
}

TVariant TField::ConvertValue(const TVariant& AValue) const
{
    // The base keeps the value as it is; subclasses override it to coerce and range-check.
    return AValue;
}

std::string TField::AsString() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() || Value.IsEmpty() ? std::string() : FormatValue(Value, false);
}

std::string TField::DisplayText() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() || Value.IsEmpty() ? std::string() : FormatValue(Value, true);
}

// The base formatting ignores ADisplay, so AsString and DisplayText give the same text unless a
// subclass overrides it.
std::string TField::FormatValue(const TVariant& AValue, bool) const
{
    return AValue.AsString();
}

void TField::SetAsString(std::string_view AValue)
{
    // Blank or all-space text clears the field. TStringField overrides this method, so a text
    // field keeps its empty text.
    const std::string_view Text = TrimSpaces(AValue);
    if (Text.empty())
    {
        Clear();
        return;
    }
    if (IsIntegerFieldType(FDataType))
    {
        std::int64_t Number = 0;
        // from_chars must consume the whole text, so "12a" fails, and so does "+5", because
        // from_chars takes no leading '+'. An overflow past 64 bits also fails. The range of the
        // field's own type is checked later in ConvertValue.
        const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
        if (Error != std::errc() || Ptr != Text.data() + Text.size())
            throw EConvertError(nuvFormat(SFieldValueError, {AValue, FFieldName}));
        SetAsVariant(TVariant(Number));
        return;
    }
    if (IsExactDecimalFieldType(FDataType))
    {
        // Money typed as text keeps every digit; a text in another form (with a currency sign) is read below.
        // A decimal out of range goes on to the conversion, which names the field in its error.
        const std::string Neutral = NeutralNumberText(Text, DisplayFormatSettings());
        std::int64_t Scaled = 0;
        bool IsDecimal = true;
        // IsDecimal starts true, so when the scaled parse throws a range error the neutral text is
        // still stored. ConvertValue then raises the range error that names the field. A false
        // return (e.g. "5 €") falls through to the float parse below.
        try
        {
            IsDecimal = TryDecimalTextToCurrencyScaled(Neutral, Scaled);
        }
        catch (const ERangeError&)
        {
        }
        if (IsDecimal)
        {
            // The neutral text, e.g. "1234.56", is stored as a string so that ConvertValue can
            // read it digit by digit instead of through a double.
            SetAsVariant(TVariant(Neutral));
            return;
        }
    }
    if (IsNumericFieldType(FDataType))
    {
        double Number = 0;
        // Parses the trimmed text itself, not the neutral form, so thousands separators are
        // rejected here, unlike in the exact-decimal branch.
        if (!TryTextToFloat(Text, Number, DisplayFormatSettings()))
            throw EConvertError(nuvFormat(SFieldValueError, {AValue, FFieldName}));
        SetAsVariant(TVariant(Number));
        return;
    }
    // Every other type receives the text as given, untrimmed; its ConvertValue decides how to read
    // it.
    SetAsVariant(TVariant(std::string(AValue)));
}

// Null reads as 0 (false for AsBoolean); any other value goes through the variant conversion,
// which may throw.
std::int32_t TField::AsInteger() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() ? 0 : Value.AsInteger();
}

std::int64_t TField::AsLargeInt() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() ? 0 : Value.AsInt64();
}

double TField::AsFloat() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() ? 0.0 : Value.AsDouble();
}

bool TField::AsBoolean() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() ? false : Value.AsBoolean();
}

TDateTime TField::AsDateTime() const
{
    const TVariant Value = AsVariant();
    return Value.IsNull() ? 0.0 : Value.AsDateTime();
}

// ---- text fields ----

void TStringField::SetFixedChar(bool AFixedChar)
{
    // Switches the data type only within its own family: wide text with true becomes
    // ftFixedWideChar. Other types, such as ftGuid, keep their data type and only store the flag.
    FFixedChar = AFixedChar;
    const bool Wide = DataType() == TFieldType::ftWideString || DataType() == TFieldType::ftFixedWideChar;
    if (Wide)
        SetDataType(AFixedChar ? TFieldType::ftFixedWideChar : TFieldType::ftWideString);
    else if (DataType() == TFieldType::ftString || DataType() == TFieldType::ftFixedChar)
        SetDataType(AFixedChar ? TFieldType::ftFixedChar : TFieldType::ftString);
}

TVariant TStringField::ConvertValue(const TVariant& AValue) const
{
    return Converted(*this, AValue, [&] { return TVariant(AValue.AsString()); });
}

// No trimming and no Null for "": "  " is stored as two spaces.
void TStringField::SetAsString(std::string_view AValue)
{
    // The empty text is a value of a text field, not Null.
    SetAsVariant(TVariant(std::string(AValue)));
}

// ---- numbers ----

std::string TNumericField::FormatValue(const TVariant& AValue, bool ADisplay) const
{
    // Without a display format, or for AsString, the value is shown as a whole number through
    // AsInt64. Float and BCD fields override this method.
    if (ADisplay && !FDisplayFormat.empty())
        return FormatFloat(FDisplayFormat, AValue.AsDouble(), DisplayFormatSettings());
    return std::to_string(AValue.AsInt64());
}

TVariant TIntegerField::ConvertValue(const TVariant& AValue) const
{
    // Converts to 64 bits first, then checks the type's range: 300 in a TByteField raises
    // ERangeError with "300", the name, "0" and "255". That error is raised outside Converted, so
    // it is not renamed.
    const TVariant Value = Converted(*this, AValue, [&] { return TVariant(AValue.AsInt64()); });
    const std::int64_t Number = Value.AsInt64();
    if (Number < FMinRange || Number > FMaxRange)
        throw ERangeError(nuvFormat(SFieldRangeError, {std::to_string(Number), FieldName(), std::to_string(FMinRange),
                                                       std::to_string(FMaxRange)}));
    // The stored variant takes the variant type that belongs to the field's data type.
    return TVariant::FromInteger(Number, FieldTypeTraits(DataType()).VarType);
}

TVariant TLargeintField::ConvertValue(const TVariant& AValue) const
{
    return Converted(*this, AValue, [&] { return TVariant(AValue.AsInt64()); });
}

TVariant TFloatField::ConvertValue(const TVariant& AValue) const
{
    return Converted(*this, AValue, [&] { return TVariant(AValue.AsDouble()); });
}

std::string TFloatField::FormatValue(const TVariant& AValue, bool ADisplay) const
{
    // Order of precedence: display format, then currency, then the single-precision form, then
    // Precision digits. AsString (ADisplay false) of a currency field therefore gives the general
    // form.
    const TFormatSettings& Settings = DisplayFormatSettings();
    if (ADisplay && !DisplayFormat().empty())
        return FormatFloat(DisplayFormat(), AValue.AsDouble(), Settings);
    if (ADisplay && FCurrency)
        return FormatCurrencyText(AValue.AsDouble(), Settings);
    if (FSinglePrecision)
        return SingleToStrGeneral(static_cast<float>(AValue.AsDouble()), Settings);
    return FloatToStrGeneral(AValue.AsDouble(), FPrecision, Settings);
}

bool IsSinglePrecisionField(const TField& AField) noexcept
{
    // Subclasses match too. TSingleField only sets Precision to 7, so it counts here only once
    // SetSinglePrecision(true) is called.
    const auto* Float = dynamic_cast<const TFloatField*>(&AField);
    return Float && Float->SinglePrecision();
}

TVariant TCurrencyField::ConvertValue(const TVariant& AValue) const
{
    return ConvertedCurrency(*this, AValue);
}

TVariant TBCDField::ConvertValue(const TVariant& AValue) const
{
    // BCD values take the same four-decimal currency path as currency fields; Size plays no part
    // in the conversion.
    return ConvertedCurrency(*this, AValue);
}

std::string TBCDField::FormatValue(const TVariant& AValue, bool ADisplay) const
{
    const TFormatSettings& Settings = DisplayFormatSettings();
    if (ADisplay && !DisplayFormat().empty())
        return FormatFloat(DisplayFormat(), AValue.AsDouble(), Settings);
    if (ADisplay && FCurrency)
        return FormatCurrencyText(AValue.AsDouble(), Settings);
    // Falls back to a fixed 15 significant digits.
    return FloatToStrGeneral(AValue.AsDouble(), 15, Settings);
}

// ---- dates and times ----

TVariant TDateTimeField::ConvertValue(const TVariant& AValue) const
{
    return Converted(*this, AValue, [&] {
        TDateTime Value = 0;
        if (AValue.IsString())
        {
            // A failed parse throws the bare text; Converted replaces it with the message that
            // names the field.
            if (!TryTextToDateTime(AValue.AsString(), Value, DisplayFormatSettings()))
                throw EConvertError(AValue.AsString());
        }
        else
            Value = AValue.AsDateTime();
        return TVariant::FromDateTime(Value);
    });
}

void TDateTimeField::SetAsString(std::string_view AValue)
{
    // Non-blank text is passed untrimmed, to be parsed by ConvertValue through SetAsVariant.
    if (TrimSpaces(AValue).empty())
        Clear();
    else
        SetAsVariant(TVariant(std::string(AValue)));
}

std::string TDateTimeField::FormatValue(const TVariant& AValue, bool ADisplay) const
{
    const TFormatSettings& Settings = DisplayFormatSettings();
    // Without a format, a date falls back to the short date and a time to the long time, for
    // AsString as well. A date-time keeps the empty mask, which FormatDateTime reads as "c".
    std::string_view Format = ADisplay ? std::string_view(FDisplayFormat) : std::string_view();
    if (Format.empty() && DataType() == TFieldType::ftDate)
        Format = Settings.ShortDateFormat;
    else if (Format.empty() && DataType() == TFieldType::ftTime)
        Format = Settings.LongTimeFormat;
    return FormatDateTime(Format, AValue.AsDateTime(), Settings);
}

TVariant TDateField::ConvertValue(const TVariant& AValue) const
{
    // std::trunc rounds toward zero, so 45000.75 becomes 45000.
    return TVariant::FromDateTime(std::trunc(TDateTimeField::ConvertValue(AValue).AsDateTime()));
}

TVariant TTimeField::ConvertValue(const TVariant& AValue) const
{
    const TDateTime Value = TDateTimeField::ConvertValue(AValue).AsDateTime();
    // Keeps the fraction of the day; fabs makes a negative value's fraction positive, so -1.25
    // gives 0.25.
    return TVariant::FromDateTime(std::fabs(Value - std::trunc(Value)));
}

// ---- booleans ----

void TBooleanField::SetDisplayValues(std::string AValues)
{
    FDisplayValues = std::move(AValues);
    if (FDisplayValues.empty())
    {
        FTrueText = "True";
        FFalseText = "False";
        return;
    }
    // Splits only at the first ';': "Ja;Nein" gives "Ja" and "Nein", "Ja" gives "Ja" and "", and
    // "Ja;Nein;X" gives the false text "Nein;X".
    const auto Semicolon = FDisplayValues.find(';');
    FTrueText = FDisplayValues.substr(0, Semicolon);
    FFalseText = Semicolon == std::string::npos ? std::string() : FDisplayValues.substr(Semicolon + 1);
}

TVariant TBooleanField::ConvertValue(const TVariant& AValue) const
{
    if (AValue.IsString())
    {
        const std::string Text(TrimSpaces(AValue.AsString()));
        // Matching is on the trimmed text and ignores case. An empty text never matches, so with
        // "Ja" alone every other text goes to the variant conversion.
        if (!FTrueText.empty() && SameText(Text, FTrueText))
            return TVariant(true);
        if (!FFalseText.empty() && SameText(Text, FFalseText))
            return TVariant(false);
    }
    return Converted(*this, AValue, [&] { return TVariant(AValue.AsBoolean()); });
}

std::string TBooleanField::FormatValue(const TVariant& AValue, bool) const
{
    // AsString also goes through this method, so both texts use the display values.
    return AValue.AsBoolean() ? FTrueText : FFalseText;
}

// ---- blobs and bytes ----

void TBlobField::SetBlobType(TFieldType AType)
{
    // Types outside the blob family are ignored and the data type stays as it was.
    if (IsBlobFieldType(AType))
        SetDataType(AType);
}

TVariant TBlobField::ConvertValue(const TVariant& AValue) const
{
    return Converted(*this, AValue, [&] { return TVariant(AValue.AsString()); });
}

std::string TBlobField::FormatValue(const TVariant& AValue, bool ADisplay) const
{
    // The display text is a placeholder; AsString gives the raw bytes.
    return ADisplay ? std::string("(BLOB)") : AValue.AsString();
}

std::string TMemoField::FormatValue(const TVariant& AValue, bool) const
{
    // Overrides the blob placeholder, so a memo displays its text.
    return AValue.AsString();
}

TVariant TBytesField::ConvertValue(const TVariant& AValue) const
{
    return Converted(*this, AValue, [&] { return TVariant(AValue.AsString()); });
}

std::string TBytesField::FormatValue(const TVariant& AValue, bool ADisplay) const
{
    return ADisplay ? std::string("(BYTES)") : AValue.AsString();
}

// ---- factory ----

namespace
{

template <class T> std::unique_ptr<TField> Make()
{
    return std::make_unique<T>();
}

std::unique_ptr<TField> MakeBlob(TFieldType AType)
{
    // The blob class keeps the requested type as its data type, e.g. ftOraClob.
    auto Field = std::make_unique<TBlobField>();
    Field->SetBlobType(AType);
    return Field;
}

/// Applies ACopy when both fields are of class T.
template <class T, class TCopy> void CopyDisplaySettings(const TField& ASource, TField& ADest, TCopy ACopy)
{
    // Both casts must succeed; a source and a target of different classes get no display settings
    // copied.
    const auto* Source = dynamic_cast<const T*>(&ASource);
    auto* Dest = dynamic_cast<T*>(&ADest);
    if (Source && Dest)
        ACopy(*Dest, *Source);
}

std::unique_ptr<TField> MakeFixed(std::unique_ptr<TStringField> AField)
{
    // Switches the new field's data type to the fixed-width one of its family.
    AField->SetFixedChar(true);
    return AField;
}

} // namespace

std::unique_ptr<TField> CreateField(TFieldType AType)
{
    using enum TFieldType;
    // Has no default: types without a field class break out, and values outside the enumeration
    // skip every case, so both reach the throw. ftTimeStamp and ftOraTimeStamp both give a
    // TSQLTimeStampField.
    switch (AType)
    {
    case ftString:
        return Make<TStringField>();
    case ftFixedChar:
        return MakeFixed(std::make_unique<TStringField>());
    case ftWideString:
        return Make<TWideStringField>();
    case ftFixedWideChar:
        return MakeFixed(std::make_unique<TWideStringField>());
    case ftGuid:
        return Make<TGuidField>();
    case ftSmallint:
        return Make<TSmallintField>();
    case ftInteger:
        return Make<TIntegerField>();
    case ftWord:
        return Make<TWordField>();
    case ftAutoInc:
        return Make<TAutoIncField>();
    case ftShortint:
        return Make<TShortintField>();
    case ftByte:
        return Make<TByteField>();
    case ftLongWord:
        return Make<TLongWordField>();
    case ftLargeint:
        return Make<TLargeintField>();
    case ftFloat:
        return Make<TFloatField>();
    case ftCurrency:
        return Make<TCurrencyField>();
    case ftExtended:
        return Make<TExtendedField>();
    case ftSingle:
        return Make<TSingleField>();
    case ftBCD:
        return Make<TBCDField>();
    case ftFMTBcd:
        return Make<TFMTBCDField>();
    case ftDate:
        return Make<TDateField>();
    case ftTime:
        return Make<TTimeField>();
    case ftDateTime:
        return Make<TDateTimeField>();
    case ftTimeStamp:
    case ftOraTimeStamp:
        return Make<TSQLTimeStampField>();
    case ftBoolean:
        return Make<TBooleanField>();
    case ftMemo:
        return Make<TMemoField>();
    case ftWideMemo:
        return Make<TWideMemoField>();
    case ftGraphic:
        return Make<TGraphicField>();
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
        return MakeBlob(AType);
    case ftBytes:
        return Make<TBytesField>();
    case ftVarBytes:
        return Make<TVarBytesField>();
    case ftVariant:
        return Make<TVariantField>();
    case ftUnknown:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftInterface:
    case ftIDispatch:
    case ftOraInterval:
    case ftConnection:
    case ftParams:
    case ftStream:
    case ftTimeStampOffset:
    case ftObject:
        break;
    }
    // The types without a field class, and values outside the enumeration.
    throw EDatabaseError(nuvFormat(SFieldTypeNotSupported, {FieldTypeName(AType)}));
}

std::unique_ptr<TField> CloneFieldDefinition(const TField& ASource)
{
    // The class follows the source's data type, so a fixed-width text source comes back as a fixed
    // TStringField. Read-only, FieldNo and the dataset are not copied.
    auto Field = CreateField(ASource.DataType());
    Field->SetFieldName(ASource.FieldName());
    Field->SetDisplayLabel(ASource.DisplayLabel());
    Field->SetSize(ASource.Size());
    Field->SetVisible(ASource.Visible());
    Field->SetAlignment(ASource.Alignment());
    Field->SetRequired(ASource.Required());
    // Float and BCD fields are numeric fields too, so their formats are copied here, and the next
    // two calls add their own settings; a currency field takes the float branch.
    CopyDisplaySettings<TNumericField>(ASource, *Field, [](auto& D, const auto& S) {
        D.SetDisplayFormat(S.DisplayFormat());
        D.SetEditFormat(S.EditFormat());
    });
    CopyDisplaySettings<TFloatField>(ASource, *Field, [](auto& D, const auto& S) {
        D.SetCurrency(S.Currency());
        D.SetPrecision(S.Precision());
        D.SetSinglePrecision(S.SinglePrecision());
    });
    CopyDisplaySettings<TBCDField>(ASource, *Field, [](auto& D, const auto& S) {
        D.SetCurrency(S.Currency());
        D.SetPrecision(S.Precision());
    });
    CopyDisplaySettings<TDateTimeField>(ASource, *Field,
                                        [](auto& D, const auto& S) { D.SetDisplayFormat(S.DisplayFormat()); });
    CopyDisplaySettings<TBooleanField>(ASource, *Field,
                                       [](auto& D, const auto& S) { D.SetDisplayValues(S.DisplayValues()); });
    return Field;
}

} // namespace nuv
