/*
 * Keeps a searchable summary of definition files, read on a worker thread so the owning thread
 * never waits for a load. Request watches a file and its folder and queues the file. Run takes
 * queued names one by one and hashes each file; a hash equal to the stored one ends there,
 * anything else is loaded and summarized. Results are posted back to the owner thread, where
 * StoreResult files them in FIndexed and restarts a single-shot timer, so a burst of results
 * produces one OnIndexed call. FMutex guards the queue, FPending, FStop and FStoredHashes;
 * FIndexed and the watcher belong to the owner thread alone.
 */
#include "codebench/DTBDefinitionIndex.h"

#include "codebench/DTBConsts.h"
#include "codebench/nuvFileHash.h"

#include "dod/nuvDataObjectDefinition.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace nuv
{

namespace
{
/// Results that arrive together are handed on together, after this many milliseconds.
constexpr int IndexNotifyDelay = 50;

// Puts ", " only between entries, so the list never starts with a separator: "" plus "A" gives
// "A", then plus "B" gives "A, B".
void AddReason(std::string& AReasons, const std::string& AReason)
{
    if (!AReasons.empty())
        AReasons += ", ";
    AReasons += AReason;
}

// A null view, which FindView returns for an unknown name, adds nothing.
void AddFieldReasons(std::string& AReasons, const TDTBIndexedView* AView, const QString& AFilter)
{
    if (!AView)
        return;
    for (const std::string& LField : AView->FieldNames)
        if (ToQt(LField).contains(AFilter, Qt::CaseInsensitive))
            AddReason(AReasons, nuvFormat(SDTBMatchField, {LField}));
}
} // namespace

// Linear search; the first view whose name matches wins.
const TDTBIndexedView* TDTBIndexedDefinition::FindView(const std::string& AName) const
{
    for (const TDTBIndexedView& LView : Views)
        if (SameText(LView.Name, AName))
            return &LView;
    return nullptr;
}

// Copies only names out of the loaded definition, so the definition itself can be dropped
// afterwards.
TDTBIndexedDefinition DTBSummarizeDefinition(const TnuvDataObjectDefinition& ADefinition, const std::string& AFileName,
                                             const std::string& AHash)
{
    TDTBIndexedDefinition LResult;
    LResult.FileName = AFileName;
    LResult.Hash = AHash;
    LResult.MainViewName = ADefinition.GetMainViewName();
    for (int I = 0; I < ADefinition.GetViewCount(); ++I)
    {
        const TnuvDODefView& LView = ADefinition.GetView(I);
        TDTBIndexedView& LIndexed = LResult.Views.emplace_back(TDTBIndexedView{LView.GetName(), {}});
        for (int F = 0; F < LView.GetFieldCount(); ++F)
            LIndexed.FieldNames.push_back(LView.GetField(F).GetFieldName());
    }
    for (int I = 0; I < ADefinition.GetTableCount(); ++I)
    {
        LResult.Tables.push_back(ADefinition.GetTable(I).GetName());
        // The alias is added only when it differs from the name, letter case ignored, so a table
        // aliased by its own name is listed once.
        if (!SameText(ADefinition.GetTable(I).GetAlias(), ADefinition.GetTable(I).GetName()))
            LResult.Tables.push_back(ADefinition.GetTable(I).GetAlias());
    }
    return LResult;
}

std::string DTBMatchReason(const TDTBIndexedDefinition& ADefinition, const std::string& ADefinitionName,
                           const std::string& AViewName, const QString& AFilter)
{
    const auto LContains = [&AFilter](const std::string& AText) {
        return ToQt(AText).contains(AFilter, Qt::CaseInsensitive);
    };
    std::string LReasons;
    // A view node is matched only by its own name and fields; the definition's name, file and
    // tables are not checked for it.
    if (!AViewName.empty())
    {
        if (LContains(AViewName))
            AddReason(LReasons, SDTBMatchView);
        AddFieldReasons(LReasons, ADefinition.FindView(AViewName), AFilter);
        return LReasons;
    }
    if (LContains(ADefinitionName))
        AddReason(LReasons, SDTBMatchName);
    // Only the file name is tested, not its folder, so a filter that matches the folder does not
    // match every file in it.
    if (LContains(std::filesystem::path(ADefinition.FileName).filename().string()))
        AddReason(LReasons, SDTBMatchFile);
    for (const std::string& LTable : ADefinition.Tables)
        if (LContains(LTable))
            AddReason(LReasons, nuvFormat(SDTBMatchTable, {LTable}));
    // If MainViewName names no view, FindView gives nullptr and no field reasons are added.
    AddFieldReasons(LReasons, ADefinition.FindView(ADefinition.MainViewName), AFilter);
    return LReasons;
}

// The watcher and timer are created before the thread starts.
TDTBDefinitionIndex::TDTBDefinitionIndex(QObject* AOwner) : QObject(AOwner)
{
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, &TDTBDefinitionIndex::FileChanged);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, &TDTBDefinitionIndex::FolderChanged);
    FNotifyTimer = new QTimer(this);
    FNotifyTimer->setSingleShot(true);
    FNotifyTimer->setInterval(IndexNotifyDelay);
    // Each stored result restarts this single-shot timer, so OnIndexed runs once, IndexNotifyDelay
    // after the last result of a burst.
    connect(FNotifyTimer, &QTimer::timeout, this, [this] {
        if (OnIndexed)
            nuvRunGuarded(OnIndexed);
    });
    FThread = std::thread([this] { Run(); });
}

TDTBDefinitionIndex::~TDTBDefinitionIndex()
{
    {
        // FStop is set under the lock so the wait predicate in Run cannot miss it; join then waits
        // until the file being read is done.
        const std::lock_guard LLock(FMutex);
        FStop = true;
    }
    FWakeUp.notify_all();
    FThread.join();
}

void TDTBDefinitionIndex::Request(const std::string& AFileName)
{
    const QString LPath = ToQt(AFileName);
    // Watches are added even when the file turns out to be queued already, so a file dropped from
    // the watcher after a rename is watched again.
    if (!FWatcher->files().contains(LPath))
        FWatcher->addPath(LPath);
    // An editor that saves by renaming a new file over the old one changes the folder, not the file.
    const QString LFolder = QFileInfo(LPath).absolutePath();
    if (!FWatcher->directories().contains(LFolder))
        FWatcher->addPath(LFolder);
    {
        const std::lock_guard LLock(FMutex);
        // A name already waiting is not queued twice and FPending is not raised again; a file
        // being read is no longer in the queue and can be queued anew.
        if (std::find(FQueue.begin(), FQueue.end(), AFileName) != FQueue.end())
            return;
        FQueue.push_back(AFileName);
        ++FPending;
    }
    FWakeUp.notify_one();
}

// Erasing the stored hash makes the next Request load the file even if its contents are unchanged.
void TDTBDefinitionIndex::Forget(const std::string& AFileName)
{
    FWatcher->removePath(ToQt(AFileName));
    FIndexed.erase(AFileName);
    const std::lock_guard LLock(FMutex);
    FStoredHashes.erase(AFileName);
}

void TDTBDefinitionIndex::Store(TDTBIndexedDefinition ADefinition)
{
    {
        const std::lock_guard LLock(FMutex);
        // The hash is recorded first, so a queued read of the same unchanged file is skipped by
        // ReadWhenChanged.
        FStoredHashes[ADefinition.FileName] = ADefinition.Hash;
    }
    const std::string LFileName = ADefinition.FileName;
    FIndexed.insert_or_assign(LFileName, std::move(ADefinition));
}

const TDTBIndexedDefinition* TDTBDefinitionIndex::Find(const std::string& AFileName) const
{
    const auto LAt = FIndexed.find(AFileName);
    return LAt == FIndexed.end() ? nullptr : &LAt->second;
}

bool TDTBDefinitionIndex::Idle() const
{
    const std::lock_guard LLock(FMutex);
    return FPending == 0;
}

void TDTBDefinitionIndex::Run()
{
    for (;;)
    {
        std::string LFileName;
        {
            std::unique_lock LLock(FMutex);
            // The predicate guards against spurious wakeups; FStop is tested before the queue, so
            // files still queued at destruction are not read.
            FWakeUp.wait(LLock, [this] { return FStop || !FQueue.empty(); });
            if (FStop)
                return;
            LFileName = std::move(FQueue.front());
            FQueue.pop_front();
        }
        // Reading runs outside the lock, so Request and Idle do not wait for a load.
        std::optional<TDTBIndexedDefinition> LResult = ReadWhenChanged(LFileName);
        // Without a result nothing reaches StoreResult, so FPending is counted down here instead.
        if (!LResult)
        {
            const std::lock_guard LLock(FMutex);
            --FPending;
            continue;
        }
        // Stored in the index's own thread; dropped when the index is gone by then.
        QMetaObject::invokeMethod(
            this, [this, LDefinition = std::move(*LResult)]() mutable { StoreResult(std::move(LDefinition)); },
            Qt::QueuedConnection);
    }
}

std::optional<TDTBIndexedDefinition> TDTBDefinitionIndex::ReadWhenChanged(const std::string& AFileName)
{
    TDTBIndexedDefinition LResult;
    LResult.FileName = AFileName;
    try
    {
        // Hashing comes before loading, so an unchanged file is never loaded.
        LResult.Hash = CalcFileDCPHash(AFileName, TDCPHashes::dcpSHA256).second;
        {
            const std::lock_guard LLock(FMutex);
            const auto LStored = FStoredHashes.find(AFileName);
            if (LStored != FStoredHashes.end() && LStored->second == LResult.Hash)
                return std::nullopt;
        }
        TnuvDataObjectDefinition LDefinition;
        LDefinition.InitDefinition(ExtractFileJustName(AFileName), AFileName);
        return DTBSummarizeDefinition(LDefinition, AFileName, LResult.Hash);
    }
    catch (const std::exception& E)
    {
        // Kept with its message: the file is listed all the same, and found by its names.
        LResult.Error = E.what();
        return LResult;
    }
}

void TDTBDefinitionIndex::StoreResult(TDTBIndexedDefinition ADefinition)
{
    Store(std::move(ADefinition));
    {
        const std::lock_guard LLock(FMutex);
        // FPending drops only after the summary is in FIndexed, so Idle never reports true while a
        // read result is still missing.
        --FPending;
    }
    FNotifyTimer->start();
}

void TDTBDefinitionIndex::FileChanged(const QString& APath)
{
    // A file replaced or removed drops out of the watcher; Request watches it again when it is back.
    if (FIndexed.count(FromQt(APath)))
        Request(FromQt(APath));
}

void TDTBDefinitionIndex::FolderChanged(const QString& APath)
{
    // Names are collected first because Request runs while FIndexed is being walked; unchanged
    // files are then dropped by the hash check.
    std::vector<std::string> LChanged;
    for (const auto& [LFileName, LDefinition] : FIndexed)
        if (QFileInfo(ToQt(LFileName)).absolutePath() == APath)
            LChanged.push_back(LFileName);
    for (const std::string& LFileName : LChanged)
        Request(LFileName);
}

} // namespace nuv
