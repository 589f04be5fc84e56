/*
 * Supplies the toolbar pictures: each index picks a theme icon or a style fallback, drawn onto a
 * 16 x 16 image. TdmMainGui builds three such lists, for normal, disabled and hot states, and
 * records itself in a module-wide pointer through which nuvImage and dmMainGui reach it.
 */
#include "forms/modMainGui.h"

#include "forms/nuvFSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QStyle>

namespace nuv
{

namespace
{
// Null before any TdmMainGui exists and after the registered one is destroyed; nuvImage then
// returns an empty icon.
TdmMainGui* GMainModule = nullptr;

struct TImageSource
{
    const char* ThemeName;
    QStyle::StandardPixmap Fallback;
};

// In the order of TnuvImageIndex.
constexpr TImageSource ImageSources[iiImageCount] = {
    {"view-refresh", QStyle::SP_BrowserReload},
    {"document-properties", QStyle::SP_FileDialogContentsView},
    {"document-new", QStyle::SP_FileIcon},
    {"edit-delete", QStyle::SP_TrashIcon},
    {"document-open", QStyle::SP_DialogOpenButton},
    {"document-save", QStyle::SP_DialogSaveButton},
    {"edit-copy", QStyle::SP_FileLinkIcon},
    {"edit-select-all", QStyle::SP_DialogApplyButton},
    {"view-list-details", QStyle::SP_FileDialogListView},
    {"edit-select-invert", QStyle::SP_DialogResetButton},
    {"edit-clear", QStyle::SP_DialogCancelButton},
    {"media-playback-start", QStyle::SP_MediaPlay},
};

// The theme's icon when the theme has one under that name, otherwise the current style's standard
// icon.
QIcon SourceIcon(int AIndex)
{
    const TImageSource& LSource = ImageSources[AIndex];
    return QIcon::fromTheme(QString::fromLatin1(LSource.ThemeName),
                            QApplication::style()->standardIcon(LSource.Fallback));
}
} // namespace

TnuvImageList nuvBuildImageList(QIcon::Mode AMode)
{
    TnuvImageList LList;
    for (int I = 0; I < iiImageCount; ++I)
    {
        // Some pictures keep their aspect ratio and come out narrower: centre them on a 16 x 16 canvas.
        const QPixmap LSource = SourceIcon(I).pixmap(QSize(16, 16), AMode);
        QPixmap LPicture(16, 16);
        LPicture.fill(Qt::transparent);
        QPainter LPainter(&LPicture);
        // A 12 x 16 source, say, is drawn at x = (16 - 12) / 2 = 2, y = 0.
        LPainter.drawPixmap((16 - LSource.width()) / 2, (16 - LSource.height()) / 2, LSource);
        LPainter.end();
        LList.append(QIcon(LPicture));
    }
    return LList;
}

TdmMainGui::TdmMainGui(QObject* AOwner)
    : TdmMainCommon(AOwner), ilEnabled(nuvBuildImageList(QIcon::Normal)),
      ilDisabled(nuvBuildImageList(QIcon::Disabled)), ilHot(nuvBuildImageList(QIcon::Active))
{
    // The most recently constructed module becomes the one that nuvImage and dmMainGui use.
    GMainModule = this;
}

TdmMainGui::~TdmMainGui()
{
    // Only the registered instance clears the pointer; destroying any other instance leaves it in
    // place.
    if (GMainModule == this)
        GMainModule = nullptr;
}

std::string TdmMainGui::RetrieveApplicationExeName()
{
    return FromQt(QCoreApplication::applicationFilePath());
}

TdmMainGui* dmMainGui() noexcept
{
    return GMainModule;
}

QIcon nuvImage(TnuvImageIndex AIndex)
{
    // Out-of-range indices and a missing main module give a null icon rather than failing.
    if (!GMainModule || AIndex < 0 || AIndex >= GMainModule->ilEnabled.size())
        return {};
    // The disabled and hot pictures go with the normal one, so that buttons draw them in those states.
    QIcon LIcon = GMainModule->ilEnabled.at(AIndex);
    LIcon.addPixmap(GMainModule->ilDisabled.at(AIndex).pixmap(16, 16), QIcon::Disabled);
    LIcon.addPixmap(GMainModule->ilHot.at(AIndex).pixmap(16, 16), QIcon::Active);
    return LIcon;
}

} // namespace nuv
