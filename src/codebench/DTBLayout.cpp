/*
 * Reads and writes the toolbox's look in an INI file under the user's roaming folder, and sizes
 * grid columns to captions or sample text. Without a roaming folder every read returns its
 * fallback and every write does nothing.
 */
#include "codebench/DTBLayout.h"

#include "codebench/DTBConsts.h"

#include "app/nuvAppServiceProvider.h"
#include "forms/nuvFSupport.h"
#include "forms/nuvVirtualTreeview.h"
#include "foundation/nuvOSProcedures.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace nuv
{

namespace
{
// Turns both an empty name and a thrown exception into nullopt, so callers have only one case to
// handle.
std::optional<QString> SettingsFile()
{
    try
    {
        const std::string LFileName = DTBSettingsFileName();
        if (!LFileName.empty())
            return ToQt(LFileName);
    }
    catch (const std::exception&)
    {
        // No roaming folder: nothing is kept.
    }
    return std::nullopt;
}
} // namespace

std::string DTBSettingsFileName()
{
    const std::string LRoaming = GetUserAppDataRoaming();
    if (LRoaming.empty())
        return {};
    return IncludeTrailingPathDelimiter(LRoaming) + SDTBRecentListFolder + "/" + SDTBSettingsFileName;
}

QVariant DTBReadSetting(const QString& AKey, const QVariant& AFallback)
{
    const std::optional<QString> LFile = SettingsFile();
    if (!LFile)
        return AFallback;
    // A QSettings object is opened for each call; AFallback comes back when the key is absent.
    return QSettings(*LFile, QSettings::IniFormat).value(AKey, AFallback);
}

void DTBWriteSetting(const QString& AKey, const QVariant& AValue) noexcept
{
    try
    {
        if (const std::optional<QString> LFile = SettingsFile())
            QSettings(*LFile, QSettings::IniFormat).setValue(AKey, AValue);
    }
    catch (...)
    {
        // See the declaration: a lost window size is no reason to bother the user.
    }
}

void DTBFitColumnsToCaptions(TnuvVirtualTreeview& AGrid)
{
    // Columns are only ever widened, never narrowed below their current width.
    for (int I = 0; I < AGrid.ColumnCount(); ++I)
        AGrid.SetColumnWidth(I, std::max(AGrid.ColumnWidth(I), AGrid.header()->sectionSizeHint(I)));
}

void DTBFitColumnToText(TnuvVirtualTreeview& AGrid, int AColumn, const QString& ASample)
{
    // The item view draws a cell's text inside a margin on either side, and the grid line takes a pixel.
    const int LMargin = AGrid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &AGrid) + 1;
    // With a margin metric of 2, LMargin is 3, and a sample 100 pixels wide needs 100 + 6 + 2 =
    // 108.
    const int LNeeded = AGrid.fontMetrics().horizontalAdvance(ASample) + 2 * LMargin + 2;
    AGrid.SetColumnWidth(AColumn, std::max(AGrid.ColumnWidth(AColumn), LNeeded));
}

int DTBGridWidthForColumns(const TnuvVirtualTreeview& AGrid)
{
    int LWidth = 0;
    for (int I = 0; I < AGrid.ColumnCount(); ++I)
        LWidth += AGrid.ColumnWidth(I);
    // The frame is counted on both sides, and the scroll bar's width is added even when the bar is
    // hidden.
    return LWidth + 2 * AGrid.frameWidth() + AGrid.verticalScrollBar()->sizeHint().width();
}

void DTBSaveColumnWidths(const TnuvVirtualTreeview& AGrid, const QString& AKey) noexcept
{
    QStringList LWidths;
    for (int I = 0; I < AGrid.ColumnCount(); ++I)
        LWidths << QString::number(AGrid.ColumnWidth(I));
    DTBWriteSetting(AKey, LWidths.join(QLatin1Char(',')));
}

void DTBRestoreColumnWidths(TnuvVirtualTreeview& AGrid, const QString& AKey)
{
    // Widths are stored as a comma-joined list, such as "120,80,200"; empty parts are skipped
    // before the count is compared.
    const QStringList LWidths = DTBReadSetting(AKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (LWidths.size() != AGrid.ColumnCount())
        return;
    for (int I = 0; I < AGrid.ColumnCount(); ++I)
    {
        bool LValid = false;
        const int LWidth = LWidths[I].toInt(&LValid);
        // Entries that are not numbers, zero or negative leave that column as it is.
        if (LValid && LWidth > 0)
            AGrid.SetColumnWidth(I, LWidth);
    }
}

} // namespace nuv
