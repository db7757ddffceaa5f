#include "AnswerClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "DropRules.h"
#include "Suffixes.h"
#include "myutils.h"

namespace {
// The answer's lines, each without its leading and trailing blanks (the line end among them).
std::vector<std::string_view> Lines(std::string_view answer)
{
    std::vector<std::string_view> lines;
    while (!answer.empty()) {
        const std::size_t end = answer.find('\n');
        lines.push_back(TrimBlanks(answer.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        answer.remove_prefix(end + 1);
    }
    return lines;
}

// The line that closes a registry's record; the terms of use follow it.
bool IsEndOfRecord(std::string_view line)
{
    line = TrimBlanks(line);
    return StartsNoCase(line, ">>> Last update of") || StartsNoCase(line, "WHOIS lookup made at");
}

// Where the record ends in answer: just past its end-of-record line, or npos when it has none.
std::size_t EndOfRecord(std::string_view answer)
{
    std::size_t start = 0;
    while (start < answer.size()) {
        const std::size_t end = answer.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? answer.size() : end + 1;
        if (IsEndOfRecord(answer.substr(start, next - start)))
            return next;
        start = next;
    }
    return std::string_view::npos;
}

// rule with the domain asked in place of each "NAME", put in buffer.
std::string_view WithName(std::string_view rule, std::string_view asked, std::string& buffer)
{
    buffer.assign(rule);
    for (std::size_t at = buffer.find("NAME"); at != std::string::npos;
         at = buffer.find("NAME", at + asked.size()))
        buffer.replace(at, 4, asked);
    return buffer;
}

// Where needle, in any letter case, first stands in lowered, whose ASCII letters are all in lower
// case: a plain search for its first letter, then a comparison where that letter is found.
std::size_t FindInLowered(std::string_view lowered, std::string_view needle)
{
    if (needle.empty())
        return 0;
    const char first = LowerAscii(needle.front());
    for (std::size_t at = lowered.find(first);
         at != std::string_view::npos && lowered.size() - at >= needle.size();
         at = lowered.find(first, at + 1))
        if (EqualNoCase(lowered.substr(at, needle.size()), needle))
            return at;
    return std::string_view::npos;
}

std::string_view WithoutFullStop(std::string_view text)
{
    if (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return text;
}

// After a field's label: a colon, the dots some registries pad labels with, blanks.
bool IsLabelEnd(char c)
{
    return c == ':' || c == '.' || c == ' ' || c == '\t';
}

// A field rule ("label|value") holds when a line starts with the label and the value follows it,
// on the same line or the next.
bool FieldMatches(const std::vector<std::string_view>& lines, std::size_t index, std::string_view label,
                  std::string_view value)
{
    const std::string_view line = lines[index];
    if (!StartsNoCase(line, label) || (line.size() > label.size() && !IsLabelEnd(line[label.size()])))
        return false;
    std::string_view rest = line.substr(label.size());
    while (!rest.empty() && IsLabelEnd(rest.front()))
        rest.remove_prefix(1);
    if (rest.empty() && index + 1 < lines.size())
        rest = lines[index + 1];
    return value == "*" ? !rest.empty() : EqualNoCase(rest, value);
}

// text: the rule's text with the name asked put in (for a field rule, its value). lines are lowered.
bool RuleMatches(TMatch match, std::string_view label, std::string_view text,
                 const std::vector<std::string_view>& lines, std::size_t index)
{
    if (match == TMatch::Field)
        return FieldMatches(lines, index, label, text);
    const std::string_view line = lines[index];
    switch (match) {
    case TMatch::Line:
        return EqualNoCase(WithoutFullStop(line), WithoutFullStop(text));
    case TMatch::Starts:
        return StartsNoCase(line, text);
    case TMatch::Contains:
        return FindInLowered(line, text) != std::string_view::npos;
    case TMatch::Field:
        break;
    }
    return false;
}

// The first of lines (lowered) a rule of kind holds on, if any. The name asked is put into each rule
// that names it once, not once a line: every answer is read against every rule. buffer holds it.
std::optional<std::string_view> RuleLine(std::span<const TWordingRule> rules, TRuleKind kind,
                                         const std::vector<std::string_view>& lines, std::string_view asked,
                                         std::string& buffer)
{
    for (const TWordingRule& rule : rules) {
        if (rule.Kind != kind)
            continue;
        const std::string_view text = rule.NamesDomain ? WithName(rule.Value, asked, buffer) : rule.Value;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (RuleMatches(rule.Match, rule.Label, text, lines, i))
                return lines[i];
    }
    return std::nullopt;
}

// The wait a limit answer names: "replenished in 0.141 seconds", "grace period of 1 seconds",
// "Please go away for 13 Seconds", "wait 7 seconds".
std::optional<double> NamedWait(std::string_view answer)
{
    std::size_t at = std::string_view::npos;
    std::size_t length = 0;
    for (const std::string_view marker : {"replenished in ", "grace period of ", "go away for ", "wait "}) {
        at = FindNoCase(answer, marker);
        length = marker.size();
        if (at != std::string_view::npos)
            break;
    }
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string number(answer.substr(at + length, 32));
    char* end = nullptr;
    const double seconds = std::strtod(number.c_str(), &end);
    if (end == number.c_str() || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return std::min(seconds, MaxNamedWaitSeconds);
}

TVerdict Verdict(TVerdictKind kind, TNoAnswer reason = TNoAnswer::Failed, bool recognised = false)
{
    TVerdict verdict;
    verdict.Kind = kind;
    verdict.Reason = reason;
    verdict.Recognised = recognised;
    return verdict;
}

TVerdict Recognised(TVerdictKind kind, TNoAnswer reason = TNoAnswer::Failed)
{
    return Verdict(kind, reason, true);
}
} // namespace

TVerdict ClassifyAnswer(std::string_view answer, std::string_view suffix, std::string_view asked,
                        const TWording* wording, TSignals* signals)
{
    if (TrimBlanks(answer).empty())
        return Verdict(TVerdictKind::NotAnswered);

    // The record's lines, lowered once: a rule is then found by a plain search for its first letter.
    const std::size_t end = EndOfRecord(answer);
    const std::string lowered = LowerCase(answer.substr(0, end));
    std::vector<std::string_view> lines = Lines(lowered);
    // The last line is then the end-of-record line itself.
    if (end != std::string_view::npos)
        lines.pop_back();
    // A server whose wording is not known is read by the wording most registries share, then by
    // the old markers.
    const std::span<const TWordingRule> own = (wording ? wording : FindWording(GenericWording))->Rules;
    std::string buffer;
    const auto saying = [&](TRuleKind kind) {
        const auto line = RuleLine(CommonWordingRules(), kind, lines, asked, buffer);
        return line ? line : RuleLine(own, kind, lines, asked, buffer);
    };
    const auto said = [&](TRuleKind kind) { return saying(kind).has_value(); };
    // A line as the registry wrote it, rather than lowered.
    const auto original = [&](std::string_view line) {
        return std::string(TrimBlanks(answer.substr(std::size_t(line.data() - lowered.data()), line.size())));
    };

    if (said(TRuleKind::Limited)) {
        TVerdict verdict = Recognised(TVerdictKind::Limited, TNoAnswer::Limited);
        verdict.WaitSeconds = NamedWait(answer);
        return verdict;
    }
    if (said(TRuleKind::Failed))
        return Recognised(TVerdictKind::NotAnswered, TNoAnswer::Failed);
    if (said(TRuleKind::Unsupported))
        return Recognised(TVerdictKind::NotAnswered, TNoAnswer::Unsupported);
    // A name held back is no more to be had than a taken one, though no one holds it.
    if (said(TRuleKind::Reserved))
        return Recognised(TVerdictKind::NotAnswered, TNoAnswer::Reserved);
    if (said(TRuleKind::Available)) {
        TVerdict verdict = Recognised(TVerdictKind::Available);
        if (wording)
            verdict.Note = std::string(wording->FreeNote);
        if (const auto premium = saying(TRuleKind::Premium); premium && signals) {
            signals->Kind = TSignal::Premium;
            signals->Detail = original(*premium);
        }
        return verdict;
    }
    if (said(TRuleKind::Registered))
        return Recognised(TVerdictKind::Registered);

    // A registry whose wording is known said something else: a new wording, a refusal, a stale
    // server. Guessing from it would file names wrongly.
    if (wording)
        return Verdict(TVerdictKind::NotAnswered, TNoAnswer::Unrecognised);
    if (IsAvailableAnswer(TrimAnswer(answer, suffix), suffix))
        return Verdict(TVerdictKind::Available);
    return Verdict(TVerdictKind::Registered);
}

void ReadRecordEnd(std::string_view answer, TSignals& signals)
{
    std::string statuses;
    for (std::string_view line : Lines(answer.substr(0, EndOfRecord(answer)))) {
        line = TrimBlanks(line);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view label = TrimBlanks(line.substr(0, colon));
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (signals.Expires.empty() &&
            (EqualNoCase(label, "Registry Expiry Date") || EqualNoCase(label, "Expiry Date") ||
             EqualNoCase(label, "Expiration Date")))
            signals.Expires = IsoDay(value);
        // "clientTransferProhibited https://icann.org/epp#clientTransferProhibited": the status alone.
        else if (EqualNoCase(label, "Domain Status") && !value.empty())
            statuses += (statuses.empty() ? "" : ", ") + std::string(value.substr(0, value.find(' ')));
    }
    signals.Status = statuses;
}

std::string AnswerToShow(std::string_view answer, std::string_view suffix, const TVerdict& verdict)
{
    std::string shown;
    if (verdict.Recognised)
        shown = std::string(answer.substr(0, EndOfRecord(answer)));
    else
        shown = TrimAnswer(answer, suffix);
    if (shown.size() > MaxShownAnswer)
        shown.resize(MaxShownAnswer);
    return shown;
}
