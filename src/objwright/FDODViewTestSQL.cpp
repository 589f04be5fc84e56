#include "objwright/FDODViewTestSQL.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace nuv
{

void SetupSQLMemo(QPlainTextEdit& AMemo)
{
    // The system's fixed font, asked for a fixed pitch as well: "Courier New" is rarely installed here, and
    // some monospaced fonts (Noto Sans Mono) do not declare their pitch, so the font match alone may miss it.
    QFont LFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    LFont.setFixedPitch(true);
    LFont.setPixelSize(13);
    AMemo.setFont(LFont);
    AMemo.setLineWrapMode(QPlainTextEdit::NoWrap);
    // The statement is there to be read and copied; what is typed here would reach nothing.
    AMemo.setReadOnly(true);
    AMemo.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

TfrmDODViewTestSQL::TfrmDODViewTestSQL(QWidget* AOwner) : TfrmCommon(AOwner)
{
    setWindowTitle(QStringLiteral("View SQL"));
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    pnlTop = new QWidget(pnlFormMain);
    pnlTop->setFixedHeight(41);
    auto* LTopLayout = new QVBoxLayout(pnlTop);
    tbMain = new QToolBar(pnlTop);
    LTopLayout->addWidget(tbMain);
    LLayout->addWidget(pnlTop);
    pnlMain = new QWidget(pnlFormMain);
    auto* LMainLayout = new QVBoxLayout(pnlMain);
    LMainLayout->setContentsMargins(0, 0, 0, 0);
    lblError = new QLabel(pnlMain);
    lblError->setWordWrap(true);
    lblError->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblError->setMargin(4);
    QPalette LPalette = lblError->palette();
    LPalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    lblError->setPalette(LPalette);
    lblError->hide();
    LMainLayout->addWidget(lblError);
    txtSQL = new QPlainTextEdit(pnlMain);
    SetupSQLMemo(*txtSQL);
    txtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LMainLayout->addWidget(txtSQL);
    LLayout->addWidget(pnlMain, 1);
}

void TfrmDODViewTestSQL::SetSQL(const std::string& ASQL)
{
    txtSQL->setPlainText(ToQt(ASQL));
}

void TfrmDODViewTestSQL::SetErrorMessage(const std::string& AMessage)
{
    lblError->setText(ToQt(AMessage));
    lblError->setVisible(!AMessage.empty());
}

std::string TfrmDODViewTestSQL::GetErrorMessage() const
{
    return FromQt(lblError->text());
}

std::string TfrmDODViewTestSQL::GetSQL() const
{
    // The memo keeps lines apart by LF; the statement's own breaks are CR LF.
    return FromQt(txtSQL->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewTestSQL>();
} // namespace

} // namespace nuv
