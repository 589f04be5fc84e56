#pragma once

// The undo history of the definition editor: the definition's saved form (its .dod text) after each edit
// step, back to the last open or new, and the form the file had when last loaded or saved.

#include <cstddef>
#include <string>
#include <vector>

namespace nuv
{

/// States of one document, each the document's complete saved form, with the name of the step that led to
/// it. A whole text per step keeps undo exact whatever a step did (renames carried through a definition,
/// fields created from the database), at the cost of memory, which MaxSteps bounds.
class TDODLibEditHistory
{
  public:
    /// The number of steps kept; the oldest are forgotten first.
    static constexpr std::size_t MaxSteps = 200;

    /// Forgets every step: AState is the only state and the saved one.
    void Reset(std::string AState);
    /// Appends AState as the state after the step AName and drops the steps that could be redone. False
    /// and nothing appended when AState equals the current state or the history is empty.
    bool Add(std::string AName, std::string AState);
    /// The current state is the saved one from now on.
    void MarkSaved();

    bool IsEmpty() const noexcept { return FStates.empty(); }
    bool CanUndo() const noexcept { return FCurrent > 0; }
    bool CanRedo() const noexcept { return FCurrent + 1 < FStates.size(); }
    /// The step an undo takes back; empty when there is none.
    std::string UndoName() const;
    /// The step a redo makes again; empty when there is none.
    std::string RedoName() const;
    /// Steps back and returns the state before the step; CanUndo must hold.
    const std::string& Undo();
    /// Steps forward and returns the state after the step; CanRedo must hold.
    const std::string& Redo();
    /// The current state; empty when the history is empty.
    const std::string& Current() const noexcept;
    /// True when the current state differs from the saved one.
    bool IsModified() const noexcept { return Current() != FSaved; }

  private:
    struct TState
    {
        std::string StepName; // the step that led here; empty for the first state
        std::string Text;
    };
    std::vector<TState> FStates;
    std::size_t FCurrent = 0;
    std::string FSaved;
};

} // namespace nuv
