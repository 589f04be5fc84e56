#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace nuv
{

class TnuvDataObjectDefinition;

/// A view of an indexed definition: its name and the names of its fields.
struct TDTBIndexedView
{
    std::string Name;
    std::vector<std::string> FieldNames;
};

/// What the index knows of one definition file: enough to list its views and to find it by name, file
/// name, view, field or table, without keeping the definition loaded.
struct TDTBIndexedDefinition
{
    std::string FileName;
    /// The file's SHA-256 hash when it was read; empty when it could not be read.
    std::string Hash;
    std::string MainViewName;
    std::vector<TDTBIndexedView> Views;
    /// Database names and aliases of the tables.
    std::vector<std::string> Tables;
    /// The message of a failed load; the lists above are empty then.
    std::string Error;

    /// The view of that name (letter case ignored), or nullptr.
    const TDTBIndexedView* FindView(const std::string& AName) const;
};

/// The summary of a loaded definition as the index keeps it.
TDTBIndexedDefinition DTBSummarizeDefinition(const TnuvDataObjectDefinition& ADefinition, const std::string& AFileName,
                                             const std::string& AHash);

/// Why a definition node or view node matches a filter text (contained, letter case ignored): "Name",
/// "Datei", "View", "Feld <name>", "Tabelle <name>", joined by ", "; empty when nothing matches. A definition
/// node (AViewName empty) is matched by the definition's name, its file name, its tables and the fields of
/// its main view; a view node by the view's name and its fields.
std::string DTBMatchReason(const TDTBIndexedDefinition& ADefinition, const std::string& ADefinitionName,
                           const std::string& AViewName, const QString& AFilter);

/// An index of definition files, read in a thread of its own so that the window never waits for it, and
/// kept current: every requested file is watched, and a file that changes (also one replaced by a rename)
/// is read again when its hash differs from the indexed one. Results are stored in the thread that owns the
/// index, which then hears of them through OnIndexed (several results at once at most every few
/// milliseconds, so that a long list does not rebuild the tree once per file).
class TDTBDefinitionIndex : public QObject
{
    Q_OBJECT

  public:
    explicit TDTBDefinitionIndex(QObject* AOwner = nullptr);
    /// Stops the reading thread (after the file it reads) and waits for it.
    ~TDTBDefinitionIndex() override;

    /// Queues the file for reading and watches it from now on.
    void Request(const std::string& AFileName);
    /// Forgets the file and stops watching it.
    void Forget(const std::string& AFileName);
    /// Stores the summary of a definition loaded elsewhere (it is current; no reading is needed).
    void Store(TDTBIndexedDefinition ADefinition);
    /// The indexed summary of the file, or nullptr while it has not been read. Owned by the index; valid
    /// until the next result of that file arrives.
    const TDTBIndexedDefinition* Find(const std::string& AFileName) const;
    /// True when no file waits for reading or is being read and every result has been stored.
    bool Idle() const;

    /// Called after results were stored; may be empty.
    std::function<void()> OnIndexed;

  private:
    void Run();
    /// The summary of the file when its hash differs from the stored one, else none.
    std::optional<TDTBIndexedDefinition> ReadWhenChanged(const std::string& AFileName);
    void StoreResult(TDTBIndexedDefinition ADefinition);
    void FileChanged(const QString& APath);
    void FolderChanged(const QString& APath);

    // Shared with the reading thread, under FMutex.
    mutable std::mutex FMutex;
    std::condition_variable FWakeUp;
    std::deque<std::string> FQueue;
    int FPending = 0; // queued, in reading or not yet stored
    bool FStop = false;
    /// The hash of each stored summary: a file whose hash has not changed is not read again.
    std::map<std::string, std::string> FStoredHashes;

    // The owning thread's.
    std::map<std::string, TDTBIndexedDefinition> FIndexed;
    QFileSystemWatcher* FWatcher = nullptr;
    QTimer* FNotifyTimer = nullptr;
    std::thread FThread; // started last: everything above exists when it runs
};

} // namespace nuv
