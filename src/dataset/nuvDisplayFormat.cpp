/*
 * Formats numbers and date-times for display according to a TFormatSettings, and reads such texts
 * back. A double is first turned into 15 significant decimal digits with a point position
 * (TDecimal). It is then rounded and laid out by a mask of up to three ';'-separated sections
 * (positive, negative, zero), giving prefix and suffix text, padded integer digits, optional and
 * required decimals and grouping. Dates go through TDateTimeWriter, which decodes the value once
 * and expands a format string run by run. The 'c', 't' and long 'd' tokens expand recursively into
 * the settings' own formats, at most two levels deep. The readers accept only the separators of
 * the settings passed in.
 */
#include "dataset/nuvDisplayFormat.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvString.h"
#include "foundation/nuvVariant.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nuv
{

// One instance shared by every caller, created on the first call; a change made through the
// returned reference is seen by all later callers.
TFormatSettings& DisplayFormatSettings()
{
    static TFormatSettings Settings;
    return Settings;
}

namespace
{

// ---- numbers ----

/// A non-negative number as decimal digits: value = 0.Digits * 10^IntLen.
struct TDecimal
{
    // Example: 123.45 gives Digits "123450000000000" and IntLen 3; an empty Digits stands for
    // zero.
    std::string Digits;
    int IntLen = 0;
};

TDecimal ToDecimal(double AAbsValue)
{
    char Buffer[64];
    // "%.14e" writes one digit before the point and 14 after it, so Digits always gets 15 digits.
    std::snprintf(Buffer, sizeof Buffer, "%.14e", AAbsValue); // 15 significant digits, as the platform
    TDecimal Result;
    const char* P = Buffer;
    for (; *P && *P != 'e'; ++P)
        if (std::isdigit(static_cast<unsigned char>(*P)))
            Result.Digits += *P;
    // The exponent plus one moves the point in front of the first digit: 0.05 is "5.00…e-02", so
    // IntLen is -1.
    Result.IntLen = (*P == 'e' ? std::atoi(P + 1) : 0) + 1;
    return Result;
}

/// Rounds half away from zero, keeping ADecimals digits after the point.
void RoundDecimal(TDecimal& AValue, int ADecimals)
{
    // Keep counts the digits that remain. Example: 9.995 with 2 decimals has Digits "9995…" and
    // IntLen 1, so Keep is 3. The fourth digit '5' rounds up, and the carry through "999" gives
    // "000". A '1' is then put in front and IntLen becomes 2, which reads as 10.00.
    const int Keep = AValue.IntLen + ADecimals;
    if (Keep >= static_cast<int>(AValue.Digits.size()))
        return;
    // Even the first digit lies beyond the kept places, so the value is below half a unit and
    // becomes zero.
    if (Keep < 0)
    {
        AValue.Digits.clear();
        return;
    }
    const bool Up = AValue.Digits[Keep] >= '5';
    AValue.Digits.resize(Keep);
    if (!Up)
        return;
    int I = Keep - 1;
    while (I >= 0 && AValue.Digits[I] == '9')
        AValue.Digits[I--] = '0';
    if (I >= 0)
        ++AValue.Digits[I];
    else
    {
        AValue.Digits.insert(AValue.Digits.begin(), '1');
        ++AValue.IntLen;
    }
}

bool IsZero(const TDecimal& AValue)
{
    // An empty Digits also counts as zero, because no non-'0' character is found.
    return AValue.Digits.find_first_not_of('0') == std::string::npos;
}

// Missing digits up to IntLen are filled with '0'. For example, Digits "1" with IntLen 2 gives
// "10". Leading zeros are stripped, so a value below 1 gives an empty string.
std::string IntegerDigits(const TDecimal& AValue)
{
    std::string Result;
    for (int I = 0; I < AValue.IntLen; ++I)
        Result += I < static_cast<int>(AValue.Digits.size()) ? AValue.Digits[I] : '0';
    const auto First = Result.find_first_not_of('0');
    return First == std::string::npos ? std::string() : Result.substr(First);
}

// Positions before the first digit (negative IntLen) and after the last one read as '0'. For
// example, 0.05 with ACount 2 gives "05".
std::string FractionDigits(const TDecimal& AValue, int ACount)
{
    std::string Result;
    for (int I = 0; I < ACount; ++I)
    {
        const int Pos = AValue.IntLen + I;
        Result += Pos >= 0 && Pos < static_cast<int>(AValue.Digits.size()) ? AValue.Digits[Pos] : '0';
    }
    return Result;
}

std::string Group(const std::string& ADigits, char ASeparator)
{
    // A separator goes before each digit that still has a multiple of three digits after it. For
    // example, "1234567" becomes "1,234,567".
    std::string Result;
    const int Len = static_cast<int>(ADigits.size());
    for (int I = 0; I < Len; ++I)
    {
        if (I > 0 && (Len - I) % 3 == 0)
            Result += ASeparator;
        Result += ADigits[I];
    }
    return Result;
}

/// One section of a number mask, split into the text before the number, the number's shape and the text
/// after it.
struct TNumberMask
{
    std::string Prefix, Suffix;
    // MinInt counts the '0's before the point and MaxDec counts all placeholders after it. MinDec
    // is the position of the last '0' after the point, so "0.0#0" gives MinDec 3.
    int MinInt = 0, MinDec = 0, MaxDec = 0;
    bool Thousands = false, HasDigits = false;
};

// Example: "'Total: '#,##0.00 kg" gives Prefix "Total: ", Thousands set, MinInt 1, MinDec 2,
// MaxDec 2 and Suffix " kg". A ',' anywhere turns grouping on. Only the first '.' marks the
// decimals; any later '.' is kept as literal text.
TNumberMask ParseMask(std::string_view ASection)
{
    TNumberMask Mask;
    bool AfterPoint = false;
    for (std::size_t I = 0; I < ASection.size(); ++I)
    {
        const char C = ASection[I];
        // Literal text goes to the prefix until the first placeholder is seen, and to the suffix
        // after it.
        std::string& Literal = Mask.HasDigits ? Mask.Suffix : Mask.Prefix;
        if (C == '"' || C == '\'')
        {
            const auto End = ASection.find(C, I + 1);
            const auto Stop = End == std::string_view::npos ? ASection.size() : End;
            Literal.append(ASection.substr(I + 1, Stop - I - 1));
            // Stop is the closing quote, which the loop's increment then steps over; an unclosed
            // quote takes the rest of the section as text.
            I = Stop;
        }
        else if (C == '0' || C == '#')
        {
            Mask.HasDigits = true;
            Mask.Suffix.clear(); // texts between digit placeholders are not kept
            if (AfterPoint)
            {
                ++Mask.MaxDec;
                if (C == '0')
                    Mask.MinDec = Mask.MaxDec;
            }
            else if (C == '0')
                ++Mask.MinInt;
        }
        else if (C == '.' && !AfterPoint)
            AfterPoint = true;
        else if (C == ',')
            Mask.Thousands = true;
        else
            Literal += C;
    }
    return Mask;
}

std::vector<std::string_view> SplitSections(std::string_view AFormat)
{
    // A ';' inside quotes does not split. There is always at least one section, and "a;;b" yields
    // an empty middle section.
    std::vector<std::string_view> Result;
    std::size_t Start = 0;
    char Quote = 0;
    for (std::size_t I = 0; I < AFormat.size(); ++I)
    {
        const char C = AFormat[I];
        if (Quote)
            Quote = C == Quote ? 0 : Quote;
        else if (C == '"' || C == '\'')
            Quote = C;
        else if (C == ';')
        {
            Result.push_back(AFormat.substr(Start, I - Start));
            Start = I + 1;
        }
    }
    Result.push_back(AFormat.substr(Start));
    return Result;
}

// Example: mask "#,##0.0#" and -1234.5 give "1,234" and decimals "50". The decimals are trimmed to
// MinDec 1, and with ',' and '.' as separators the result is "-1,234.5". A mask without '0' before
// the point shows 0.5 as ".5".
std::string ApplyMask(const TNumberMask& AMask, TDecimal AValue, bool ANegative, const TFormatSettings& ASettings)
{
    RoundDecimal(AValue, AMask.MaxDec);
    std::string Int = IntegerDigits(AValue);
    if (static_cast<int>(Int.size()) < AMask.MinInt)
        Int.insert(0, AMask.MinInt - Int.size(), '0');
    if (AMask.Thousands)
        Int = Group(Int, ASettings.ThousandSeparator);
    std::string Dec = FractionDigits(AValue, AMask.MaxDec);
    while (static_cast<int>(Dec.size()) > AMask.MinDec && Dec.back() == '0')
        Dec.pop_back();
    std::string Number = Int;
    if (!Dec.empty())
        Number += ASettings.DecimalSeparator + Dec;
    // A negative value that rounds to zero, such as -0.001 under "0.00", is shown without a minus.
    // The minus goes in front of the prefix.
    const bool Minus = ANegative && !IsZero(AValue);
    return (Minus ? "-" : "") + AMask.Prefix + Number + AMask.Suffix;
}

// ---- dates ----

int CountRun(std::string_view AFormat, std::size_t APos, char ALower)
{
    // ALower must be lower case, because only the format's characters are lowered.
    int Count = 0;
    while (APos + Count < AFormat.size() && LowerCase(AFormat[APos + Count]) == ALower)
        ++Count;
    return Count;
}

std::string Pad2(int AValue)
{
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%02d", AValue);
    return Buffer;
}

bool StartsWithNoCase(std::string_view AText, std::size_t APos, std::string_view APrefix)
{
    if (AText.size() - APos < APrefix.size())
        return false;
    for (std::size_t I = 0; I < APrefix.size(); ++I)
        if (LowerCase(AText[APos + I]) != APrefix[I])
            return false;
    return true;
}

// A marker anywhere in the format switches every 'h' to 12-hour form, including those that come
// before the marker.
bool FormatHasAmPm(std::string_view AFormat)
{
    for (std::size_t I = 0; I < AFormat.size(); ++I)
        if (StartsWithNoCase(AFormat, I, "am/pm") || StartsWithNoCase(AFormat, I, "a/p"))
            return true;
    return false;
}

class TDateTimeWriter
{
  public:
    TDateTimeWriter(TDateTime AValue, const TFormatSettings& ASettings)
        : FValue(AValue), FSettings(ASettings), FDate(DecodeDate(AValue)), FTime(DecodeTime(AValue))
    {
    }

    // Quoted text is copied unchanged, and a run of one letter is handled as one token. Every
    // other character is handled on its own, with '/' and ':' replaced by the settings'
    // separators.
    std::string Write(std::string_view AFormat, int ADepth = 0)
    {
        std::string Out;
        const bool AmPm = FormatHasAmPm(AFormat);
        bool AfterHour = false;
        for (std::size_t I = 0; I < AFormat.size();)
        {
            const char C = AFormat[I];
            const char L = LowerCase(C);
            if (C == '"' || C == '\'')
            {
                const auto End = AFormat.find(C, I + 1);
                const auto Stop = End == std::string_view::npos ? AFormat.size() : End;
                Out.append(AFormat.substr(I + 1, Stop - I - 1));
                I = Stop + 1;
                continue;
            }
            if (StartsWithNoCase(AFormat, I, "am/pm") || StartsWithNoCase(AFormat, I, "a/p"))
            {
                const bool Long = StartsWithNoCase(AFormat, I, "am/pm");
                Out += FTime.Hour < 12 ? (Long ? "am" : "a") : (Long ? "pm" : "p");
                I += Long ? 5 : 3;
                continue;
            }
            const int Run = std::isalpha(static_cast<unsigned char>(C)) ? CountRun(AFormat, I, L) : 1;
            Out += Token(L, Run, C, AmPm, AfterHour, ADepth);
            // An 'm' reads as minutes only while AfterHour is set, so in "hh:mm" it means minutes
            // but in "mm/dd" it means the month. Any 'm', 'n', 'd' or 'y' clears the flag again.
            if (L == 'h')
                AfterHour = true;
            else if (L == 'm' || L == 'n' || L == 'd' || L == 'y')
                AfterHour = false;
            I += Run;
        }
        return Out;
    }

  private:
    std::string Token(char L, int Run, char C, bool AAmPm, bool AAfterHour, int ADepth)
    {
        // At depth 2, 'c', 't' and the 'd' runs of five or more letters give nothing. This keeps
        // settings formats that contain such tokens from recursing without end.
        switch (L)
        {
        case 'c':
            return ADepth > 1 ? "" : DateAndTime(ADepth);
        case 'd':
            return Day(Run, ADepth);
        case 'm':
            return AAfterHour ? Number(FTime.Minute, Run) : Month(Run);
        case 'y':
            // Runs of up to two letters give a two-digit year; longer runs give the full year.
            return Run <= 2 ? Pad2(FDate.Year % 100) : std::to_string(FDate.Year);
        case 'h':
            // In 12-hour form, hours 0 and 12 show as 12 and hour 13 shows as 1.
            return Number(AAmPm ? (FTime.Hour % 12 == 0 ? 12 : FTime.Hour % 12) : FTime.Hour, Run);
        case 'n':
            return Number(FTime.Minute, Run);
        case 's':
            return Number(FTime.Second, Run);
        case 'z':
            return Run >= 3 ? Pad3(FTime.Millisecond) : std::to_string(FTime.Millisecond);
        case 't':
            return ADepth > 1 ? "" : Write(Run >= 2 ? FSettings.LongTimeFormat : FSettings.ShortTimeFormat, ADepth + 1);
        case '/':
            return std::string(1, FSettings.DateSeparator);
        case ':':
            return std::string(1, FSettings.TimeSeparator);
        default:
            // A letter with no meaning is repeated in its own case, so "xx" stays "xx".
            return std::string(Run, C);
        }
    }

    std::string DateAndTime(int ADepth)
    {
        std::string Out = Write(FSettings.ShortDateFormat, ADepth + 1);
        // The time is added only when the value is not exactly midnight.
        if (FTime.Hour != 0 || FTime.Minute != 0 || FTime.Second != 0 || FTime.Millisecond != 0)
            Out += " " + Write(FSettings.LongTimeFormat, ADepth + 1);
        return Out;
    }

    std::string Day(int Run, int ADepth)
    {
        if (Run == 1)
            return std::to_string(FDate.Day);
        if (Run == 2)
            return Pad2(FDate.Day);
        // The day-name arrays are indexed by DayOfWeek's 1-based result minus one.
        if (Run == 3)
            return FSettings.ShortDayNames[DayOfWeek(FValue) - 1];
        if (Run == 4)
            return FSettings.LongDayNames[DayOfWeek(FValue) - 1];
        // A run of five letters writes ShortDateFormat, and six or more write LongDateFormat.
        if (ADepth > 1)
            return "";
        return Write(Run == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, ADepth + 1);
    }

    std::string Month(int Run)
    {
        if (Run == 1)
            return std::to_string(FDate.Month);
        if (Run == 2)
            return Pad2(FDate.Month);
        return Run == 3 ? FSettings.ShortMonthNames[FDate.Month - 1] : FSettings.LongMonthNames[FDate.Month - 1];
    }

    static std::string Number(int AValue, int Run) { return Run >= 2 ? Pad2(AValue) : std::to_string(AValue); }
    static std::string Pad3(int AValue)
    {
        char Buffer[16];
        std::snprintf(Buffer, sizeof Buffer, "%03d", AValue);
        return Buffer;
    }

    TDateTime FValue;
    const TFormatSettings& FSettings;
    TDateParts FDate;
    TTimeParts FTime;
};

// ---- reading ----

bool ReadInt(std::string_view AText, std::size_t& APos, int& AValue)
{
    const std::size_t Start = APos;
    AValue = 0;
    // Reading stops after 9 digits, so AValue stays below 10^9 and cannot overflow an int.
    while (APos < AText.size() && std::isdigit(static_cast<unsigned char>(AText[APos])) && APos - Start < 9)
        AValue = AValue * 10 + (AText[APos++] - '0');
    // False when there is no digit at APos; in either case APos is left after the digits read.
    return APos > Start;
}

// Reads hours and minutes, with seconds optional, so "14:30" gives 14, 30 and 0. Range checks are
// left to TryEncodeTime.
bool ReadTime(std::string_view AText, std::size_t& APos, char ASep, TDateTime& AResult)
{
    int H = 0, N = 0, S = 0;
    if (!ReadInt(AText, APos, H) || APos >= AText.size() || AText[APos] != ASep)
        return false;
    ++APos;
    if (!ReadInt(AText, APos, N))
        return false;
    if (APos < AText.size() && AText[APos] == ASep)
    {
        ++APos;
        if (!ReadInt(AText, APos, S))
            return false;
    }
    return TryEncodeTime(H, N, S, 0, AResult);
}

bool ReadDate(std::string_view AText, std::size_t& APos, char ASep, TDateTime& AResult)
{
    int A = 0, B = 0, C = 0;
    if (!ReadInt(AText, APos, A) || APos >= AText.size())
        return false;
    // The first separator found fixes the second one; it must be the settings' date separator or
    // '-'.
    const char Sep = AText[APos];
    if (Sep != ASep && Sep != '-')
        return false;
    ++APos;
    if (!ReadInt(AText, APos, B) || APos >= AText.size() || AText[APos] != Sep)
        return false;
    ++APos;
    if (!ReadInt(AText, APos, C))
        return false;
    // With '-', the three numbers are read as year, month and day; with the settings' separator,
    // as day, month and year.
    return Sep == '-' ? TryEncodeDate(A, B, C, AResult) : TryEncodeDate(C, B, A, AResult);
}

/// A neutral number text with the settings' decimal separator in place of ".".
std::string WithDecimalSeparator(std::string AText, const TFormatSettings& ASettings)
{
    for (char& C : AText)
        if (C == '.')
            C = ASettings.DecimalSeparator;
    return AText;
}

} // namespace

std::string FloatToStrGeneral(double AValue, int APrecision, const TFormatSettings& ASettings)
{
    double Value = AValue;
    // A precision of 1 to 14 rounds to that many significant digits through a round trip with
    // "%.*e". For example, 1234.5678 at precision 3 becomes 1230 before it is written out.
    if (APrecision > 0 && APrecision < 15 && std::isfinite(AValue))
    {
        char Buffer[64];
        std::snprintf(Buffer, sizeof Buffer, "%.*e", APrecision - 1, AValue);
        Value = std::strtod(Buffer, nullptr);
    }
    return WithDecimalSeparator(FloatToNeutralString(Value), ASettings);
}

std::string SingleToStrGeneral(float AValue, const TFormatSettings& ASettings)
{
    return WithDecimalSeparator(SingleToNeutralString(AValue), ASettings);
}

std::string FormatFloat(std::string_view AFormat, double AValue, const TFormatSettings& ASettings)
{
    // An empty format and NaN or infinities fall back to 15 significant digits.
    if (AFormat.empty() || !std::isfinite(AValue))
        return FloatToStrGeneral(AValue, 15, ASettings);
    const auto Sections = SplitSections(AFormat);
    const TDecimal Abs = ToDecimal(std::fabs(AValue));
    const TNumberMask Positive = ParseMask(Sections[0]);
    TDecimal Rounded = Abs;
    RoundDecimal(Rounded, Positive.MaxDec);
    // Whether the value counts as zero is decided under the positive mask's decimals, and this is
    // checked before the sign. So a negative value that rounds to zero also takes the zero
    // section.
    if (IsZero(Rounded) && Sections.size() >= 3 && !Sections[2].empty())
        return ApplyMask(ParseMask(Sections[2]), Abs, false, ASettings);
    // The negative section gets no automatic minus, so its own text must show the sign. Under
    // "0.00;(0.00)", -5 becomes "(5.00)".
    if (AValue < 0 && Sections.size() >= 2 && !Sections[1].empty())
        return ApplyMask(ParseMask(Sections[1]), Abs, false, ASettings);
    return ApplyMask(Positive, Abs, AValue < 0, ASettings);
}

std::string FormatCurrencyText(double AValue, const TFormatSettings& ASettings)
{
    std::string Mask = "#,##0";
    if (ASettings.CurrencyDecimals > 0)
        Mask += "." + std::string(ASettings.CurrencyDecimals, '0');
    const std::string N = FormatFloat(Mask, std::fabs(AValue), ASettings);
    const std::string& S = ASettings.CurrencyString;
    // A negative amount whose text holds nothing but '0', ',' and '.' uses a positive pattern.
    const bool Negative = AValue < 0 && N.find_first_not_of("0,.") != std::string::npos;
    static const char* const Pos[] = {"$n", "n$", "$ n", "n $"};
    static const char* const Neg[] = {"($n)", "-$n",  "$-n",  "$n-",  "(n$)", "-n$",  "n-$",   "n$-",
                                      "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)"};
    // The masks keep the settings' indexes inside the tables. For example, NegCurrFormat 8 picks
    // "-n $", which gives "-1,234.50 EUR" when the currency string is "EUR".
    const std::string_view Pattern = Negative ? Neg[ASettings.NegCurrFormat & 15] : Pos[ASettings.CurrencyFormat & 3];
    std::string Result;
    for (char C : Pattern)
        Result += C == '$' ? S : C == 'n' ? N : std::string(1, C);
    return Result;
}

std::string FormatDateTime(std::string_view AFormat, TDateTime AValue, const TFormatSettings& ASettings)
{
    TDateTimeWriter Writer(AValue, ASettings);
    // An empty format writes as "c".
    return Writer.Write(AFormat.empty() ? std::string_view("c") : AFormat);
}

bool TryTextToFloat(std::string_view AText, double& AResult, const TFormatSettings& ASettings)
{
    std::string Text(TrimSpaces(AText));
    if (Text.empty())
        return false;
    // Grouping separators are not turned back, so a text that has them fails the end check below.
    for (char& C : Text)
        if (C == ASettings.DecimalSeparator)
            C = '.';
    char* End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    // strtod must use up the whole text. Text with 'x' or 'n' in either case is refused, which
    // excludes hexadecimal, "nan", "inf" and "infinity".
    if (End != Text.c_str() + Text.size() || Text.find_first_of("xXnN") != std::string::npos)
        return false;
    AResult = Value;
    return true;
}

bool TryTextToDateTime(std::string_view AText, TDateTime& AResult, const TFormatSettings& ASettings)
{
    const std::string_view Text = TrimSpaces(AText);
    std::size_t Pos = 0;
    TDateTime Date = 0, Time = 0;
    // A time separator before any date separator or '-' marks a time-only text, for which the date
    // part stays 0. Empty text is not time-only and fails in ReadDate.
    const bool TimeOnly =
        Text.find(ASettings.TimeSeparator) != std::string_view::npos &&
        Text.find(ASettings.TimeSeparator) < Text.find_first_of(std::string{ASettings.DateSeparator, '-'});
    if (!TimeOnly)
    {
        if (!ReadDate(Text, Pos, ASettings.DateSeparator, Date))
            return false;
        // Spaces and a 'T' may stand between the date and the time.
        while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == 'T'))
            ++Pos;
    }
    if (Pos < Text.size() && !ReadTime(Text, Pos, ASettings.TimeSeparator, Time))
        return false;
    if (Pos != Text.size())
        return false;
    // For a negative date, the time is subtracted, so the fraction adds to the magnitude.
    AResult = Date < 0 ? Date - Time : Date + Time;
    return true;
}

} // namespace nuv
