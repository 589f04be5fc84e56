#pragma once

#include "forms/nuvFCommonEditHost.h"

class QPushButton;

namespace nuv
{

/// The edit host of the programs: the edit form in pnlMain, "OK" and "Abbruch" buttons at the bottom
/// right; Esc presses "Abbruch".
class TlibFrmCommonEditHost : public TnuvFrmCommonEditHost
{
    Q_OBJECT

  public:
    explicit TlibFrmCommonEditHost(QWidget* AOwner = nullptr);

    QWidget* pnlTop = nullptr;
    QWidget* pnlMain = nullptr;
    QWidget* pnlBottom = nullptr;
    QWidget* pnlBottomButtons = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

  protected:
    QWidget* RetrieveEditFormContainer() override;
    int RetrieveFormClientWidth() override;
    int RetrieveFormClientHeight() override;
};

} // namespace nuv
