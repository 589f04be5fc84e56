#pragma once

#include "forms/nuvFCommon.h"

namespace nuv
{

class TfrmDTBDODNavgator;

/// The toolbox's content: a hidden top panel and the navigator in the client panel.
class TfrmDODDevToolbox : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TfrmDODDevToolbox(QWidget* AOwner = nullptr);

    TfrmDTBDODNavgator* FrmDODNavigator() const noexcept { return FFrmDODNavigator; }

    QWidget* pnlMainTop = nullptr;
    QWidget* pnlMainClient = nullptr;

  protected:
    void FormCreate() override;

  private:
    TfrmDTBDODNavgator* FFrmDODNavigator = nullptr;
};

} // namespace nuv
