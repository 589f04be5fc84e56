#pragma once

// Rows as CSV text (RFC 4180, UTF-8, CR LF line ends) with the values in locale-independent forms, so
// that every program writes the same bytes for the same rows.

#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvVariant.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace nuv
{

class TField;
class TnuvDataObjectField;

/// One CSV field: quoted (with inner quotes doubled) when it contains a comma, a quote, CR or LF.
std::string CsvField(const std::string& AText);
/// Writes the fields as one CSV record, comma-separated and ended by CR LF.
void WriteCsvRecord(std::ostream& AOut, const std::vector<std::string>& AFields);

/// A value in its locale-independent text form: numbers with "." as decimal separator, currency exact
/// without trailing zeros, dates yyyy-mm-dd, times hh:nn:ss, date-times yyyy-mm-ddThh:nn:ss (which of the
/// three follows ADataType), booleans true/false, Null and empty as an empty text. AColumn, where given,
/// is the field the value was read from: the value of a single-precision float column gets the shortest
/// text of the single ("0.05", not its widening 0.0500000007450581).
std::string DataObjectValueText(const TVariant& AValue, TnuvDODefDataType ADataType, const TField* AColumn = nullptr);
/// DataObjectValueText of the field's current value, in the form of its view field's data type.
std::string DataObjectFieldText(const TnuvDataObjectField& AField);
/// The data type of the field's view field; dodtString for a field without one.
TnuvDODefDataType DataObjectFieldDataType(const TnuvDataObjectField& AField);

} // namespace nuv
