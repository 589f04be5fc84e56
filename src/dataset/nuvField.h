#pragma once

#include "dataset/nuvFieldType.h"
#include "foundation/nuvTypes.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace nuv
{

class TDataSet;

/// Horizontal alignment of a field's text in grids: numbers are right-aligned, everything else left.
enum class TAlignment : std::uint8_t
{
    taLeftJustify,
    taRightJustify,
    taCenter
};

/// One column of a dataset. A field holds no value of its own: every read asks its dataset for the value
/// in the current row (or in the row being edited), every write hands the converted value to the
/// dataset, which must then be in edit or insert mode. A field belongs to at most one dataset, which owns
/// it (TDataSet::AddField); a field without a dataset reads as Null and cannot be written.
class TField
{
  public:
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TFieldType DataType() const noexcept { return FDataType; }
    /// The dataset the field belongs to, or nullptr; borrowed.
    TDataSet* DataSet() const noexcept { return FDataSet; }
    /// Position among the dataset's fields, -1 without dataset.
    int Index() const;
    /// Column of the dataset's row source the field reads from (set when the dataset opens), -1 before.
    int FieldNo() const noexcept { return FFieldNo; }

    const std::string& FieldName() const noexcept { return FFieldName; }
    void SetFieldName(std::string AName) { FFieldName = std::move(AName); }
    /// The label given, or the field name while no label is set.
    const std::string& DisplayLabel() const noexcept { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(std::string ALabel) { FDisplayLabel = std::move(ALabel); }
    /// For text fields the width in characters, for BCD fields the decimals, 0 for the other types.
    int Size() const noexcept { return FSize; }
    void SetSize(int ASize) { FSize = ASize; }
    bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool AVisible) { FVisible = AVisible; }
    bool Required() const noexcept { return FRequired; }
    void SetRequired(bool ARequired) { FRequired = ARequired; }
    bool ReadOnly() const noexcept { return FReadOnly; }
    void SetReadOnly(bool AReadOnly) { FReadOnly = AReadOnly; }
    TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TAlignment AAlignment) { FAlignment = AAlignment; }

    /// The value of the current row; Null when the dataset has no current row or the field no dataset.
    TVariant AsVariant() const;
    /// Stores AValue in the row being edited after converting it to the field's type: empty and Null
    /// clear the field; a value the field cannot hold raises EConvertError (or ERangeError for a number
    /// outside the type's range) and leaves the row unchanged. The dataset must be in edit or insert mode.
    void SetAsVariant(const TVariant& AValue);
    bool IsNull() const;
    /// Sets the field to Null.
    void Clear();

    /// The value as text without display format; "" for Null. Booleans give their display values,
    /// numbers and dates the text of the display settings (DisplayFormatSettings).
    virtual std::string AsString() const;
    /// Texts are parsed as the field's type; the empty text clears a field that is not a text field.
    virtual void SetAsString(std::string_view AValue);
    std::int32_t AsInteger() const;
    void SetAsInteger(std::int32_t AValue) { SetAsVariant(TVariant(AValue)); }
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t AValue) { SetAsVariant(TVariant(AValue)); }
    double AsFloat() const;
    void SetAsFloat(double AValue) { SetAsVariant(TVariant(AValue)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue) { SetAsVariant(TVariant(AValue)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime AValue) { SetAsVariant(TVariant::FromDateTime(AValue)); }

    /// The text a grid shows: the value formatted with the display format (numbers, dates) or the display
    /// values (booleans); "" for Null.
    std::string DisplayText() const;

    /// Converts a value to the kind the field stores (used by SetAsVariant and by row sources that want
    /// the field's own representation). AValue must have a value; raises as SetAsVariant does.
    virtual TVariant ConvertValue(const TVariant& AValue) const;

  protected:
    explicit TField(TFieldType ADataType, int ASize = 0) : FDataType(ADataType), FSize(ASize) {}
    /// Formats a non-null value; ADisplay selects the display format over the plain text.
    virtual std::string FormatValue(const TVariant& AValue, bool ADisplay) const;
    void SetDataType(TFieldType ADataType) noexcept { FDataType = ADataType; }

  private:
    friend class TDataSet;

    TFieldType FDataType;
    TDataSet* FDataSet = nullptr;
    int FFieldNo = -1;
    std::string FFieldName;
    std::string FDisplayLabel;
    int FSize = 0;
    bool FVisible = true;
    bool FRequired = false;
    bool FReadOnly = false;
    TAlignment FAlignment = TAlignment::taLeftJustify;
};

/// Text of up to Size characters (the width is descriptive: longer texts are kept whole, never cut).
class TStringField : public TField
{
  public:
    TStringField() : TField(TFieldType::ftString, 20) {}
    /// Fixed-width text: the data type becomes ftFixedChar (ftFixedWideChar for wide strings).
    bool FixedChar() const noexcept { return FFixedChar; }
    void SetFixedChar(bool AFixedChar);
    TVariant ConvertValue(const TVariant& AValue) const override;
    void SetAsString(std::string_view AValue) override;

  protected:
    explicit TStringField(TFieldType ADataType, int ASize = 20) : TField(ADataType, ASize) {}

  private:
    bool FFixedChar = false;
};

class TWideStringField : public TStringField
{
  public:
    TWideStringField() : TStringField(TFieldType::ftWideString) {}
};

/// A text field created fixed-width (ftFixedChar).
class TFixedCharField : public TStringField
{
  public:
    TFixedCharField() { SetFixedChar(true); }
};

/// A GUID in its text form "{xxxxxxxx-...}".
class TGuidField : public TStringField
{
  public:
    TGuidField() : TStringField(TFieldType::ftGuid, 38) {}
};

/// Base of the number fields: right-aligned, with a display format in the number mask of FormatFloat
/// ("#,##0.00", "0.0 %;-0.0 %;-", ...) and an edit format.
class TNumericField : public TField
{
  public:
    const std::string& DisplayFormat() const noexcept { return FDisplayFormat; }
    void SetDisplayFormat(std::string AFormat) { FDisplayFormat = std::move(AFormat); }
    const std::string& EditFormat() const noexcept { return FEditFormat; }
    void SetEditFormat(std::string AFormat) { FEditFormat = std::move(AFormat); }

  protected:
    explicit TNumericField(TFieldType ADataType, int ASize = 0) : TField(ADataType, ASize)
    {
        SetAlignment(TAlignment::taRightJustify);
    }
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;

  private:
    std::string FDisplayFormat;
    std::string FEditFormat;
};

/// A whole number within [MinValue, MaxValue] of its type; a value outside raises ERangeError.
class TIntegerField : public TNumericField
{
  public:
    TIntegerField() : TIntegerField(TFieldType::ftInteger, INT32_MIN, INT32_MAX) {}
    TVariant ConvertValue(const TVariant& AValue) const override;

  protected:
    TIntegerField(TFieldType ADataType, std::int64_t AMin, std::int64_t AMax)
        : TNumericField(ADataType), FMinRange(AMin), FMaxRange(AMax)
    {
    }

  private:
    std::int64_t FMinRange;
    std::int64_t FMaxRange;
};

class TSmallintField : public TIntegerField
{
  public:
    TSmallintField() : TIntegerField(TFieldType::ftSmallint, INT16_MIN, INT16_MAX) {}
};

class TShortintField : public TIntegerField
{
  public:
    TShortintField() : TIntegerField(TFieldType::ftShortint, INT8_MIN, INT8_MAX) {}
};

class TByteField : public TIntegerField
{
  public:
    TByteField() : TIntegerField(TFieldType::ftByte, 0, UINT8_MAX) {}
};

class TWordField : public TIntegerField
{
  public:
    TWordField() : TIntegerField(TFieldType::ftWord, 0, UINT16_MAX) {}
};

class TLongWordField : public TIntegerField
{
  public:
    TLongWordField() : TIntegerField(TFieldType::ftLongWord, 0, UINT32_MAX) {}
};

/// An integer key that the database assigns; still writable here (copies and edit tables need it).
class TAutoIncField : public TIntegerField
{
  public:
    TAutoIncField() : TIntegerField(TFieldType::ftAutoInc, INT32_MIN, INT32_MAX) {}
};

class TLargeintField : public TNumericField
{
  public:
    TLargeintField() : TNumericField(TFieldType::ftLargeint) {}
    TVariant ConvertValue(const TVariant& AValue) const override;
};

/// A double. Without display format it shows up to Precision significant digits; a currency field
/// shows the currency format of the display settings.
class TFloatField : public TNumericField
{
  public:
    TFloatField() : TNumericField(TFieldType::ftFloat) {}
    bool Currency() const noexcept { return FCurrency; }
    void SetCurrency(bool ACurrency) { FCurrency = ACurrency; }
    int Precision() const noexcept { return FPrecision; }
    void SetPrecision(int APrecision) { FPrecision = APrecision; }
    /// Whether the values come from a single-precision column. Its texts without display format are
    /// then the shortest that read back as the same single ("0.05", not the widened 0.0500000007450581);
    /// the value itself, and every calculation with it, stays the double.
    bool SinglePrecision() const noexcept { return FSinglePrecision; }
    void SetSinglePrecision(bool ASinglePrecision) { FSinglePrecision = ASinglePrecision; }
    TVariant ConvertValue(const TVariant& AValue) const override;

  protected:
    explicit TFloatField(TFieldType ADataType) : TNumericField(ADataType) {}
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;

  private:
    bool FCurrency = false;
    int FPrecision = 15;
    bool FSinglePrecision = false;
};

/// Whether AField is a float field of a single-precision column (TFloatField::SinglePrecision).
bool IsSinglePrecisionField(const TField& AField) noexcept;

/// A money amount: a float field with the currency flag; its value is a currency variant (4 decimals).
class TCurrencyField : public TFloatField
{
  public:
    TCurrencyField() : TFloatField(TFieldType::ftCurrency) { SetCurrency(true); }
    TVariant ConvertValue(const TVariant& AValue) const override;
};

class TExtendedField : public TFloatField
{
  public:
    TExtendedField() : TFloatField(TFieldType::ftExtended) {}
};

class TSingleField : public TFloatField
{
  public:
    TSingleField() : TFloatField(TFieldType::ftSingle) { SetPrecision(7); }
};

/// A fixed-point number held as a currency variant (4 decimals); Size is the number of decimals.
class TBCDField : public TNumericField
{
  public:
    TBCDField() : TBCDField(TFieldType::ftBCD) {}
    bool Currency() const noexcept { return FCurrency; }
    void SetCurrency(bool ACurrency) { FCurrency = ACurrency; }
    int Precision() const noexcept { return FPrecision; }
    void SetPrecision(int APrecision) { FPrecision = APrecision; }
    TVariant ConvertValue(const TVariant& AValue) const override;

  protected:
    explicit TBCDField(TFieldType ADataType) : TNumericField(ADataType, 4) {}
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;

  private:
    bool FCurrency = false;
    int FPrecision = 0;
};

class TFMTBCDField : public TBCDField
{
  public:
    TFMTBCDField() : TBCDField(TFieldType::ftFMTBcd) {}
};

/// A date and time of day. The display format uses the date-time mask of FormatDateTime ("dd.mm.yyyy hh:nn");
/// without one a date shows the short date, a time the long time, a date-time both (the time only when
/// it is not midnight).
class TDateTimeField : public TField
{
  public:
    TDateTimeField() : TField(TFieldType::ftDateTime) {}
    const std::string& DisplayFormat() const noexcept { return FDisplayFormat; }
    void SetDisplayFormat(std::string AFormat) { FDisplayFormat = std::move(AFormat); }
    TVariant ConvertValue(const TVariant& AValue) const override;
    void SetAsString(std::string_view AValue) override;

  protected:
    explicit TDateTimeField(TFieldType ADataType) : TField(ADataType) {}
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;

  private:
    std::string FDisplayFormat;
};

/// A date without time of day: assigned values lose their time.
class TDateField : public TDateTimeField
{
  public:
    TDateField() : TDateTimeField(TFieldType::ftDate) {}
    TVariant ConvertValue(const TVariant& AValue) const override;
};

/// A time of day without date: assigned values lose their date.
class TTimeField : public TDateTimeField
{
  public:
    TTimeField() : TDateTimeField(TFieldType::ftTime) {}
    TVariant ConvertValue(const TVariant& AValue) const override;
};

/// The database's time stamp, handled as a date-time.
class TSQLTimeStampField : public TDateTimeField
{
  public:
    TSQLTimeStampField() : TDateTimeField(TFieldType::ftTimeStamp) {}
};

/// A boolean whose texts come from DisplayValues "true text;false text" (a text without ";" is the true
/// text and the false text is empty); without display values the texts are "True" and "False".
/// Assigned texts are matched against both texts without regard to case.
class TBooleanField : public TField
{
  public:
    TBooleanField() : TField(TFieldType::ftBoolean) {}
    const std::string& DisplayValues() const noexcept { return FDisplayValues; }
    void SetDisplayValues(std::string AValues);
    const std::string& TrueText() const noexcept { return FTrueText; }
    const std::string& FalseText() const noexcept { return FFalseText; }
    TVariant ConvertValue(const TVariant& AValue) const override;

  protected:
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;

  private:
    std::string FDisplayValues;
    std::string FTrueText = "True";
    std::string FFalseText = "False";
};

/// Binary or long data held as a byte string; BlobType tells which kind (ftBlob, ftGraphic, ...).
class TBlobField : public TField
{
  public:
    TBlobField() : TField(TFieldType::ftBlob) {}
    TFieldType BlobType() const noexcept { return DataType(); }
    /// Any blob or memo type.
    void SetBlobType(TFieldType AType);
    TVariant ConvertValue(const TVariant& AValue) const override;

  protected:
    explicit TBlobField(TFieldType ADataType) : TField(ADataType) {}
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;
};

/// Long text; its display text is the text itself.
class TMemoField : public TBlobField
{
  public:
    TMemoField() : TBlobField(TFieldType::ftMemo) {}

  protected:
    explicit TMemoField(TFieldType ADataType) : TBlobField(ADataType) {}
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;
};

class TWideMemoField : public TMemoField
{
  public:
    TWideMemoField() : TMemoField(TFieldType::ftWideMemo) {}
};

class TGraphicField : public TBlobField
{
  public:
    TGraphicField() : TBlobField(TFieldType::ftGraphic) {}
};

/// Fixed (ftBytes) or variable (ftVarBytes) binary of up to Size bytes, held as a byte string.
class TBytesField : public TField
{
  public:
    TBytesField() : TField(TFieldType::ftBytes, 16) {}
    TVariant ConvertValue(const TVariant& AValue) const override;

  protected:
    explicit TBytesField(TFieldType ADataType) : TField(ADataType, 16) {}
    std::string FormatValue(const TVariant& AValue, bool ADisplay) const override;
};

class TVarBytesField : public TBytesField
{
  public:
    TVarBytesField() : TBytesField(TFieldType::ftVarBytes) {}
};

/// Holds any variant unchanged.
class TVariantField : public TField
{
  public:
    TVariantField() : TField(TFieldType::ftVariant) {}
    TVariant ConvertValue(const TVariant& AValue) const override { return AValue; }
};

/// A new field of the class for AType (TStringField for ftString, TIntegerField for ftInteger,
/// TDateField for ftDate, ...); the field's DataType() is AType. Raises EDatabaseError for the types no
/// field class exists for (ftUnknown, ftCursor, ftADT, ftArray, ftReference, ftDataSet, ftInterface,
/// ftIDispatch, ftOraInterval, ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject).
std::unique_ptr<TField> CreateField(TFieldType AType);

/// A new field of the same class and data type as ASource, with its name, label, size, visibility,
/// alignment, required flag and display settings (format, display values); it belongs to no dataset.
std::unique_ptr<TField> CloneFieldDefinition(const TField& ASource);

} // namespace nuv
