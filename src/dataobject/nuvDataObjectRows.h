#pragma once

#include "dataobject/nuvDataObjectFields.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace nuv
{

class TnuvCustomDataObject;

/// The row a data object stands on, as a range-for hands it out: its fields by name. It reads the data
/// object's current row, so it is valid only until the loop moves on.
class TnuvDataObjectRow
{
  public:
    explicit TnuvDataObjectRow(const TnuvCustomDataObject& AObject) noexcept : FObject(&AObject) {}

    /// The field named AFieldName (the data object's GetField: an unknown name raises EnuvDataObject).
    TnuvDataObjectField operator[](std::string_view AFieldName) const;
    /// The value of the field AFieldName as T (TnuvDataObjectField::Get).
    template <TnuvFieldReadable T> T Get(std::string_view AFieldName) const
    {
        return (*this)[AFieldName].template Get<T>();
    }
    /// As Get, but std::nullopt when the field holds Null.
    template <TnuvFieldReadable T> std::optional<T> GetOptional(std::string_view AFieldName) const
    {
        return (*this)[AFieldName].template GetOptional<T>();
    }

  private:
    const TnuvCustomDataObject* FObject;
};

/// The rows of a data object's current result, for one forward pass in a range-for:
///
///     for (const auto& Row : Articles->Rows())
///         std::cout << Row.Get<int>("ART_Nr") << ' ' << Row.Get<std::string>("ART_Bezeichnung") << '\n';
///
/// The loop starts at the first row (First) and moves with Next, so the data object itself stands on the
/// row the loop is at; afterwards it stands at the end. A data object whose select has not run yet runs
/// it first (Refresh, with the filters set so far); otherwise the loop reads the current result as it is,
/// so call Refresh to see changes made since.
class TnuvDataObjectRows
{
  public:
    /// An input iterator over the rows; it equals the end (std::default_sentinel) once past the last row.
    class TIterator
    {
      public:
        using value_type = TnuvDataObjectRow;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;

        TIterator(TnuvCustomDataObject& AObject, bool AOnRow) noexcept
            : FObject(&AObject), FRow(AObject), FOnRow(AOnRow)
        {
        }
        const TnuvDataObjectRow& operator*() const noexcept { return FRow; }
        const TnuvDataObjectRow* operator->() const noexcept { return &FRow; }
        /// Moves the data object to its next row.
        TIterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const noexcept { return !FOnRow; }

      private:
        TnuvCustomDataObject* FObject;
        TnuvDataObjectRow FRow;
        bool FOnRow;
    };

    explicit TnuvDataObjectRows(TnuvCustomDataObject& AObject) noexcept : FObject(&AObject) {}

    /// Moves the data object to its first row (after Refresh when its select has not run yet).
    TIterator begin() const;
    std::default_sentinel_t end() const noexcept { return {}; }

  private:
    TnuvCustomDataObject* FObject;
};

} // namespace nuv
