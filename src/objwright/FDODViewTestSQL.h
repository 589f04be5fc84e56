#pragma once

#include "forms/nuvFCommon.h"

class QLabel;
class QPlainTextEdit;
class QToolBar;

namespace nuv
{

/// Makes AMemo a statement's view: fixed-width font, no wrapping, read-only but selectable and copyable.
void SetupSQLMemo(QPlainTextEdit& AMemo);

/// The SQL page of a view test ("View SQL"): the statement in a fixed-width, selectable, copyable memo.
class TfrmDODViewTestSQL : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TfrmDODViewTestSQL(QWidget* AOwner = nullptr);

    void SetSQL(const std::string& ASQL);
    std::string GetSQL() const;
    /// Shows the message of the statement that failed above it; an empty text hides it.
    void SetErrorMessage(const std::string& AMessage);
    std::string GetErrorMessage() const;

    QWidget* pnlTop = nullptr;
    QToolBar* tbMain = nullptr;
    QWidget* pnlMain = nullptr;
    QPlainTextEdit* txtSQL = nullptr;
    QLabel* lblError = nullptr;
};

} // namespace nuv
