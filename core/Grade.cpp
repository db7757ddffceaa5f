/*
 * Grades a verdict by its kind first: registered stands alone, available splits on the premium
 * signal, and a limited or unanswered kind is graded by its reason alone, as reserved or not
 * answered. GradeWord indexes a word table kept in TGrade's order.
 */
#include "Grade.h"

namespace {
// Each grade's word, in the order of the grades: one table for every front end.
constexpr const char* GradeWords[] = {"not-answered", "available", "premium", "registered", "reserved"};
} // namespace

TGrade GradeOf(TVerdictKind kind, TNoAnswer reason, TSignal signal)
{
    switch (kind) {
    case TVerdictKind::Registered:
        return TGrade::Registered;
    case TVerdictKind::Available:
        return signal == TSignal::Premium ? TGrade::Premium : TGrade::Available;
    case TVerdictKind::Limited:
    case TVerdictKind::NotAnswered:
        break;
    }
    return reason == TNoAnswer::Reserved ? TGrade::Reserved : TGrade::NotAnswered;
}

TGrade GradeOf(const TCheckResult& result)
{
    return GradeOf(result.Verdict.Kind, result.Verdict.Reason, result.Signals.Kind);
}

TGrade GradeOf(const TResultEntry& entry)
{
    return GradeOf(entry.Kind, entry.Reason, entry.Signals.Kind);
}

const char* GradeWord(TGrade grade)
{
    // The cast indexes the table directly, so the table and the enum must keep the same order and
    // count.
    return GradeWords[static_cast<int>(grade)];
}

bool IsDefinite(const TCheckResult& result)
{
    return GradeOf(result) != TGrade::NotAnswered;
}
