// How strong a verdict is, in one order every front end shares: a name held back outranks a taken
// one, a taken one a premium one, a premium one a plain free one, and any answer outranks none. When
// two services of a registry (or a registry and the DNS) say different things of one name, the
// stronger word stands: a weaker answer never overwrites a definite one.
#pragma once

#include "ResultList.h"
#include "Verdict.h"

enum class TGrade
{
    NotAnswered, // no usable answer: asked again next time
    Available,   // the registry holds no such name
    Premium,     // free, at the registry's premium price
    Registered,  // someone holds it
    Reserved,    // held back, blocked or prohibited by the registry: not to be had
};

// The grade of a verdict with its signal: a reserved name is told as not answered (never filed as
// available or registered), so its reason is what grades it.
TGrade GradeOf(TVerdictKind kind, TNoAnswer reason, TSignal signal);
TGrade GradeOf(const TCheckResult& result);
TGrade GradeOf(const TResultEntry& entry);

// The grade's word as the lists, the grid, the watch list and the agent server show it: "reserved",
// "registered", "premium", "available", "not-answered".
const char* GradeWord(TGrade grade);

// Whether a result is a definite word on the name that no other service may overrule: a record,
// a hold, a free name (plain or premium). A failure, a limit or an unknown wording is not.
bool IsDefinite(const TCheckResult& result);
