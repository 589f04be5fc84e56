#pragma once

// What the toolbox keeps of its look between runs (window size, splitter, column widths, the generator's
// language), and column widths that fit their captions.

#include <QString>
#include <QVariant>

#include <string>

namespace nuv
{

class TnuvVirtualTreeview;

/// The toolbox's settings file: <roaming folder>/TARN/Codebench.ini; empty when the roaming folder cannot
/// be determined (then nothing is kept).
std::string DTBSettingsFileName();
/// The stored value of AKey ("Group/Name"), or AFallback when there is none or no settings file.
QVariant DTBReadSetting(const QString& AKey, const QVariant& AFallback = {});
/// Stores AValue under AKey; without a settings file nothing happens. Never throws: the look of the
/// window is not worth an error message.
void DTBWriteSetting(const QString& AKey, const QVariant& AValue) noexcept;

/// Widens every column of the grid that is narrower than its caption needs.
void DTBFitColumnsToCaptions(TnuvVirtualTreeview& AGrid);
/// Widens column AColumn so that ASample, a widest cell text, fits.
void DTBFitColumnToText(TnuvVirtualTreeview& AGrid, int AColumn, const QString& ASample);
/// The width the grid needs to show all its columns side by side, frame and vertical scroll bar included.
int DTBGridWidthForColumns(const TnuvVirtualTreeview& AGrid);
/// Stores the grid's column widths under AKey.
void DTBSaveColumnWidths(const TnuvVirtualTreeview& AGrid, const QString& AKey) noexcept;
/// Sets the column widths stored under AKey; a stored list with another number of columns is ignored.
void DTBRestoreColumnWidths(TnuvVirtualTreeview& AGrid, const QString& AKey);

} // namespace nuv
