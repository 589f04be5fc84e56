/*
 * Stores each document state whole in a vector with an index to the current one; Add cuts off the
 * redoable states and trims the oldest, while Undo and Redo only move the index.
 */
#include "dodedit/DODLibEditHistory.h"

namespace nuv
{

namespace
{
const std::string GNoState;
} // namespace

void TDODLibEditHistory::Reset(std::string AState)
{
    FStates.clear();
    FSaved = AState;
    FStates.push_back({std::string(), std::move(AState)});
    FCurrent = 0;
}

bool TDODLibEditHistory::Add(std::string AName, std::string AState)
{
    if (FStates.empty() || AState == Current())
        return false;
    // Drops every state after the current one, so a new step ends the redo path.
    FStates.erase(FStates.begin() + static_cast<std::ptrdiff_t>(FCurrent) + 1, FStates.end());
    FStates.push_back({std::move(AName), std::move(AState)});
    // Keeps the first state plus MaxSteps steps: with 200, at most 201 states stay.
    if (FStates.size() > MaxSteps + 1)
        FStates.erase(FStates.begin());
    FCurrent = FStates.size() - 1;
    return true;
}

void TDODLibEditHistory::MarkSaved()
{
    FSaved = Current();
}

std::string TDODLibEditHistory::UndoName() const
{
    return CanUndo() ? FStates[FCurrent].StepName : std::string();
}

std::string TDODLibEditHistory::RedoName() const
{
    return CanRedo() ? FStates[FCurrent + 1].StepName : std::string();
}

const std::string& TDODLibEditHistory::Undo()
{
    return FStates[--FCurrent].Text;
}

const std::string& TDODLibEditHistory::Redo()
{
    return FStates[++FCurrent].Text;
}

const std::string& TDODLibEditHistory::Current() const noexcept
{
    return FStates.empty() ? GNoState : FStates[FCurrent].Text;
}

} // namespace nuv
