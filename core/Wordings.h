// How registries word their WHOIS answers: for each family of registries that share a wording, the
// lines by which they say a name is free, taken, refused for a limit, or not served. Data, not code:
// adding a registry's wording is adding a family here. The classifier (AnswerClassifier) reads an
// answer line by line against these rules.
#pragma once

#include <span>
#include <string_view>

enum class TRuleKind
{
    Available,   // the registry holds no such name
    Registered,  // a record of the name
    Reserved,    // a name the registry holds back: nobody may register it now
    Premium,     // read beside a free rule: free, at the registry's premium price
    Limited,     // refused for a limit; asked again after a wait
    Unsupported, // the server holds no data for the suffix
    Failed,      // no verdict now: out of service, or this client is refused
};

enum class TMatch
{
    Line,     // the line is the text, a final full stop on either optional
    Starts,   // the line starts with the text
    Contains, // the line holds the text
    // "label|value": the line starts with the label, then a colon, dots, blanks or nothing, then
    // exactly the value; with nothing after the label, the next line is the value. "*" is any value.
    Field,
};

// A rule's text may hold "NAME": the domain asked stands there. Every comparison ignores the case
// of ASCII letters and is made on the line without its leading and trailing blanks.
struct TWordingRule
{
    constexpr TWordingRule(TRuleKind kind, TMatch match, std::string_view text)
        : Kind(kind), Match(match),
          Label(match == TMatch::Field ? text.substr(0, text.find('|')) : std::string_view()),
          Value(match == TMatch::Field ? text.substr(text.find('|') + 1) : text),
          NamesDomain(Value.find("NAME") != std::string_view::npos)
    {
    }

    TRuleKind Kind;
    TMatch Match;
    // The text split when the tables are built, rather than for every answer read:
    std::string_view Label; // a field rule's label; empty for the others
    std::string_view Value; // what a line is held against: the text, or a field rule's value
    bool NamesDomain;       // the value holds "NAME"
};

struct TWording
{
    std::string_view Name;
    std::span<const TWordingRule> Rules;
    // Set where the registry's "free" is no promise (it says so, or was seen saying it of a taken
    // name): an available name from it carries this note.
    std::string_view FreeNote;
};

// Rules every answer is read by, whatever its registry: limits, retired services, outages.
std::span<const TWordingRule> CommonWordingRules();

// The family called name; none for a name no family has (an answer then is read by the old markers).
const TWording* FindWording(std::string_view name);

// The family of the first seven suffixes' registries (Verisign, PIR, Nominet, GoDaddy, Identity
// Digital), which share their wordings.
inline constexpr std::string_view GenericWording = "generic";
