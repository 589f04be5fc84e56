#include "objwright/FDODViewTestSQL.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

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
    txtSQL = new QPlainTextEdit(pnlMain);
    // The system's fixed font, asked for a fixed pitch as well: "Courier New" is rarely installed here, and
    // some monospaced fonts (Noto Sans Mono) do not declare their pitch, so the font match alone may miss it.
    QFont LFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    LFont.setFixedPitch(true);
    LFont.setPixelSize(13);
    txtSQL->setFont(LFont);
    txtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The statement is there to be read and copied; what is typed here would reach nothing.
    txtSQL->setReadOnly(true);
    txtSQL->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LMainLayout->addWidget(txtSQL);
    LLayout->addWidget(pnlMain, 1);
}

void TfrmDODViewTestSQL::SetSQL(const std::string& ASQL)
{
    txtSQL->setPlainText(ToQt(ASQL));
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
