#pragma once

#include "app/modMainCommon.h"

#include <QIcon>
#include <QList>

#include <string>

class QObject;

namespace nuv
{

/// An image list: icons of 16 x 16 pixels, addressed by index (the constants below).
using TnuvImageList = QList<QIcon>;

/// Indexes into the image lists of the main data module; the same index names the same picture in
/// ilEnabled, ilDisabled and ilHot.
enum TnuvImageIndex : int
{
    iiRefresh,
    iiEdit,
    iiNew,
    iiDelete,
    iiOpen,
    iiSave,
    iiCopy,
    iiSelectAll,
    iiSelectAlias,
    iiSelectInvert,
    iiSelectClear,
    iiRun,
    iiImageCount
};

/// The main data module of the desktop programs: the GUI-free start-up of TdmMainCommon, the program file
/// as Qt reports it, and the three image lists the actions and tool bars take their pictures from. One
/// exists per program run (created by nuvRunProgram); dmMainGui() returns it while it lives.
class TdmMainGui : public TdmMainCommon
{
  public:
    /// Builds the image lists from the style's standard pictures; needs the application object.
    explicit TdmMainGui(QObject* AOwner = nullptr);
    ~TdmMainGui() override;

    /// The normal pictures (also the ones actions show).
    TnuvImageList ilEnabled;
    /// The same pictures drawn greyed, as for disabled buttons.
    TnuvImageList ilDisabled;
    /// The same pictures drawn as under the mouse.
    TnuvImageList ilHot;

  protected:
    /// The running program's full file name (QCoreApplication::applicationFilePath()).
    std::string RetrieveApplicationExeName() override;
};

/// The main data module while one lives, else nullptr.
TdmMainGui* dmMainGui() noexcept;

/// The picture AIndex of the main data module's ilEnabled; an empty icon when no data module lives (tests).
QIcon nuvImage(TnuvImageIndex AIndex);

/// Builds the twelve 16 x 16 pictures in the given mode (theme icons where the desktop has them, else the
/// style's standard pixmaps).
TnuvImageList nuvBuildImageList(QIcon::Mode AMode);

} // namespace nuv
