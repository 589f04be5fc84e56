#pragma once

#include "forms/nuvFCommonList.h"

class QToolBar;

namespace nuv
{

/// A list with a tool bar: tbMain (height 29) in the top panel, which is shown. The derived list adds its
/// buttons (actions) to tbMain.
class TlibFrmCommonList : public TnuvFrmCommonList
{
    Q_OBJECT

  public:
    explicit TlibFrmCommonList(QWidget* AOwner = nullptr);

    QToolBar* tbMain = nullptr;
};

} // namespace nuv
