/*
 * Shared fixtures for the definition tests: a definition text and two helpers that load a
 * definition from a string and save it back to one through the DOD stream methods. The text holds
 * two tables, EMP at index 0 and D at index 1. It holds four table fields in this order: EMP_Nr,
 * EMP_Name, NAME, DEP_Name. It also holds two views, Main and Abteilungen. The tests rely on these
 * positions when they pass indexes.
 */
#pragma once

#include "dodedit/DODLibDataObjectDefinition.h"

#include <sstream>
#include <string>

using namespace nuv;

// A small definition: one table EMP, three table fields (EMP_Name with an empty caption, NAME whose alias,
// not column name, is NAME), a main view with a count field and an order-by entry, a grouped view.
inline const std::string SmallDOD = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="EMP" MainTablePKName="EMP_Nr" MainTablePKValueMode="SERIL" MainTablePKSequenceName="GEN_EMP" MainViewName="Main">
  <Tables>
    <Table Name="Employee" Alias="EMP" FieldPrefix="EMP"/>
    <Table Name="Dept" Alias="D" FieldPrefix="DEP" JoinType="join" JoinCondition="D.Nr = EMP.DeptNr"/>
  </Tables>
  <Fields>
    <Field FieldAlias="EMP_Nr" TblAlias="EMP" Name="Nr" Caption="Nummer" DataType="Int"/>
    <Field FieldAlias="EMP_Name" TblAlias="EMP" Name="Name" DataType="String" Width="40"/>
    <Field FieldAlias="NAME" TblAlias="EMP" Name="Vorname" DataType="String"/>
    <Field FieldAlias="DEP_Name" TblAlias="D" Name="Name" DataType="String"/>
  </Fields>
  <Views>
    <View Name="Main" Description="Alle" ViewPKName="EMP_Nr">
      <Fields>
        <Field TblFieldAlias="EMP_Nr"/>
        <Field TblFieldAlias="EMP_Name" Caption="Name"/>
        <Field TblFieldAlias="EMP_Nr" Aggregat="count"/>
      </Fields>
      <OrderBy>
        <Field TblFieldAlias="EMP_Name" Direction="DESC"/>
      </OrderBy>
    </View>
    <View Name="Abteilungen">
      <Fields>
        <Field TblFieldAlias="DEP_Name"/>
        <Field TblFieldAlias="EMP_Nr" Aggregat="count"/>
      </Fields>
      <GroupBy>
        <Field TblFieldAlias="DEP_Name"/>
      </GroupBy>
    </View>
  </Views>
</DataObject>
)";

// The text is wrapped in an input stream, so tests go through the same stream loader that file
// loading uses.
inline void LoadText(TDODLibDataObjectDefinition& ADefinition, const std::string& AText)
{
    std::istringstream Stream(AText);
    ADefinition.LoadFromDODStream(Stream);
}

// The whole written form is returned as one string. Tests compare these strings to decide whether
// two states are equal, so any difference in the written output counts as a difference.
inline std::string SaveText(const TDODLibDataObjectDefinition& ADefinition)
{
    std::ostringstream Stream;
    ADefinition.SaveToDODStream(Stream);
    return Stream.str();
}
