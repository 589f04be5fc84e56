#include "objwright/FDODProblemList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dataobject/nuvDODVerifier.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "forms/nuvFCommon.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODEditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace nuv
{

namespace
{
/// The delay after a change before the checks run: a burst of notifications from one edit runs them once.
constexpr int RefreshDelayMs = 150;

/// The verifier's findings on ADefinition in a read-only transaction, which is rolled back: checking writes
/// nothing.
void VerifyReadOnly(TnuvDALConnection& AConnection, TnuvDataObjectDefinition& ADefinition,
                    std::vector<TDODFinding>& AFindings)
{
    AConnection.TranStartReadOnly();
    try
    {
        TDODVerifier(AConnection).VerifyDefinition(ADefinition, {}, AFindings);
    }
    catch (...)
    {
        AConnection.TranRollback();
        throw;
    }
    AConnection.TranRollback();
}

QString SeverityText(TDODFindingSeverity ASeverity)
{
    return ToQt(ASeverity == TDODFindingSeverity::fsWarning ? SDODProblemWarning : SDODProblemError);
}

/// "Feld KD_Nr, Zeile 12, Spalte 5": what the finding concerns and where it stands in the file.
QString PlaceText(const TDODFinding& AFinding)
{
    std::string LText = AFinding.Subject;
    if (AFinding.Position.IsKnown())
        LText += nuvFormat(SDODProblemPosition,
                           {std::to_string(AFinding.Position.Line), std::to_string(AFinding.Position.Column)});
    return ToQt(LText);
}
} // namespace

TfrmDODProblemList::TfrmDODProblemList(TfrmDODEditor& AEditor, QWidget* AParent)
    : QDockWidget(ToQt(SDODProblemsCaption), AParent), FEditor(AEditor)
{
    setObjectName(QStringLiteral("dckProblems"));
    auto* LClient = new QWidget(this);
    auto* LLayout = new QVBoxLayout(LClient);
    LLayout->setContentsMargins(2, 2, 2, 2);
    auto* LTop = new QHBoxLayout();
    lblStatus = new QLabel(LClient);
    cmdCheckDatabase = new QPushButton(ToQt(SDODProblemCheckDatabase), LClient);
    LTop->addWidget(lblStatus, 1);
    LTop->addWidget(cmdCheckDatabase);
    LLayout->addLayout(LTop);
    grdProblems = new QTreeWidget(LClient);
    grdProblems->setRootIsDecorated(false);
    grdProblems->setHeaderLabels(
        {ToQt(SDODProblemColSeverity), ToQt(SDODProblemColMessage), ToQt(SDODProblemColPlace)});
    grdProblems->header()->setStretchLastSection(false);
    grdProblems->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdProblems->setColumnWidth(0, 70);
    grdProblems->setColumnWidth(2, 220);
    LLayout->addWidget(grdProblems);
    setWidget(LClient);

    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(RefreshDelayMs);
    connect(FRefreshTimer, &QTimer::timeout, this, [this] { nuvRunGuarded([this] { RefreshProblems(); }); });
    connect(&FEditor, &TfrmDODEditor::DefinitionChanged, this, [this] { DefinitionChanged(); });
    connect(&FEditor, &TfrmDODEditor::DefinitionStored, this, [this] { nuvRunGuarded([this] { CheckDatabase(); }); });
    connect(cmdCheckDatabase, &QPushButton::clicked, this, [this] { nuvRunGuarded([this] { CheckDatabase(); }); });
    connect(grdProblems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
        nuvRunGuarded([this, AItem] { OpenProblem(grdProblems->indexOfTopLevelItem(AItem)); });
    });
    RefreshProblems();
}

void TfrmDODProblemList::DefinitionChanged()
{
    // Findings of the database concern the definition as it was; the next check finds them anew.
    FDatabaseFindings.clear();
    FDatabaseChecked = false;
    FRefreshTimer->start();
}

void TfrmDODProblemList::RefreshProblems()
{
    FRefreshTimer->stop();
    FStaticFindings = FEditor.DODMain().CheckProblems();
    ShowProblems();
}

void TfrmDODProblemList::CheckDatabase()
{
    const TnuvAppServiceProviderDB* LASP = RetrieveASPDB();
    TnuvDALConnection* LConnection = LASP ? LASP->Connection() : nullptr;
    if (!LConnection)
        return;
    RefreshProblems();
    TnuvHourglass LHourglass;
    TnuvDataObjectDefinition LDefinition;
    std::vector<TDODFinding> LFindings;
    try
    {
        FEditor.DODMain().AssignToDefinition(LDefinition);
    }
    catch (const Exception&)
    {
        return; // the checks without a database show why the definition cannot be built
    }
    try
    {
        VerifyReadOnly(*LConnection, LDefinition, LFindings);
    }
    catch (const std::exception& E)
    {
        // The check also runs unasked, after each open and save: a failing connection is said here, not in a box.
        ShowProblems();
        lblStatus->setText(ToQt(SDODProblemDatabaseFailed + FindingOneLine(E.what())));
        return;
    }
    FDatabaseFindings = std::move(LFindings);
    FDatabaseChecked = true;
    ShowProblems();
}

void TfrmDODProblemList::ShowProblems()
{
    FShown = FStaticFindings;
    FShown.insert(FShown.end(), FDatabaseFindings.begin(), FDatabaseFindings.end());
    grdProblems->clear();
    for (const TDODFinding& LFinding : FShown)
        new QTreeWidgetItem(grdProblems,
                            {SeverityText(LFinding.Severity), ToQt(LFinding.Message), PlaceText(LFinding)});
    std::string LStatus =
        FShown.empty() ? SDODProblemNone : nuvFormat(SDODProblemCount, {std::to_string(FShown.size())});
    if (FDatabaseChecked)
        LStatus += SDODProblemDatabaseChecked;
    lblStatus->setText(ToQt(LStatus));
    cmdCheckDatabase->setEnabled(RetrieveASPDB() && RetrieveASPDB()->Connection());
}

void TfrmDODProblemList::OpenProblem(int ARow)
{
    if (ARow < 0 || ARow >= static_cast<int>(FShown.size()))
        return;
    // A copy: opening a dialog may change the definition, and the list with it.
    const TDODFinding LFinding = FShown[static_cast<std::size_t>(ARow)];
    FEditor.OpenPlace(LFinding);
}

} // namespace nuv
