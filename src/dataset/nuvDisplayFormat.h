#pragma once

#include "foundation/nuvTypes.h"

#include <array>
#include <string>
#include <string_view>

namespace nuv
{

/// The settings by which fields turn numbers and dates into display text and back: separators, date and
/// time formats, currency, month and day names. The program's user interface is German, so the
/// defaults are the German ones ("1.234,5", "31.12.2024", "13:45:00", "1.234,50 €").
struct TFormatSettings
{
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongDateFormat = "dddd, d. mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "vorm.";
    std::string TimePMString = "nachm.";
    std::string CurrencyString = "€";
    int CurrencyDecimals = 2;
    /// The currency formats by number: 3 = "1,00 €" and 8 = "-1,00 €".
    int CurrencyFormat = 3;
    int NegCurrFormat = 8;
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                                "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    std::array<std::string, 12> LongMonthNames{"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    /// Sunday first.
    std::array<std::string, 7> ShortDayNames{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    std::array<std::string, 7> LongDayNames{"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                            "Donnerstag", "Freitag", "Samstag"};
};

/// The process-wide settings used by the fields' texts; user-interface thread only.
TFormatSettings& DisplayFormatSettings();

/// Formats AValue with a number mask: "0" digit, "#" optional digit, "." decimal point,
/// "," thousands grouping, texts in quotes and any other character taken literally before or after the
/// number, up to three sections "positive;negative;zero". The number is rounded half away from zero on
/// its 15-digit decimal form. An empty mask gives the general format.
std::string FormatFloat(std::string_view AFormat, double AValue, const TFormatSettings& ASettings);
/// The shortest text with up to APrecision significant digits, the exponent form ("1,5E20") only where
/// the number is too large or too small for plain digits.
std::string FloatToStrGeneral(double AValue, int APrecision, const TFormatSettings& ASettings);
/// The shortest text that reads back as the same single-precision value ("0,05"), in the form of
/// FloatToStrGeneral.
std::string SingleToStrGeneral(float AValue, const TFormatSettings& ASettings);
/// The amount with thousands grouping, CurrencyDecimals decimals and CurrencyString placed as the
/// currency formats say.
std::string FormatCurrencyText(double AValue, const TFormatSettings& ASettings);
/// Formats AValue with a date-time mask: c, d, dd, ddd, dddd, ddddd, dddddd, m, mm, mmm,
/// mmmm (m after h is minutes), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, "/" and ":"
/// for the separators, quoted texts; letters are case-insensitive. An empty mask means "c".
std::string FormatDateTime(std::string_view AFormat, TDateTime AValue, const TFormatSettings& ASettings);

/// Reads a number written with either "." or the decimal separator (thousands separators are not
/// accepted); false for anything else.
bool TryTextToFloat(std::string_view AText, double& AResult, const TFormatSettings& ASettings);
/// Reads "d.m.yyyy" (the date separator of the settings), "yyyy-mm-dd", either followed by a time, or a
/// time "h:n[:s]" alone; false for anything else.
bool TryTextToDateTime(std::string_view AText, TDateTime& AResult, const TFormatSettings& ASettings);

} // namespace nuv
