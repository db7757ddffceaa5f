// The agent server's tools: one row each, with the JSON Schemas of its input and of its structured
// result, and the handler that answers it at once or queues its questions on the session.
#include "McpServer.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "CliArguments.h"
#include "Ideas.h"
#include "Idn.h"
#include "ResultText.h"
#include "TypedName.h"
#include "WatchList.h"

namespace {
// The longest domain a name server takes, and the most of a list an argument may hold: every
// argument is bounded before a tool reads it.
constexpr std::size_t LongestDomain = 253;
// The most suffixes a single argument list may hold.
constexpr std::size_t MostSuffixes = 100;

// Bounds both the count and the length of each string. Strings("…", 5000) lets check_domains take
// up to 5000 strings of at most 253 characters each.
TJson Strings(const char* description, std::size_t most, std::size_t longest = LongestDomain)
{
    return {{"type", "array"},
            {"items", {{"type", "string"}, {"maxLength", longest}}},
            {"maxItems", most},
            {"description", description}};
}

// A list of texts in a tool's answer.
TJson Said(const char* description)
{
    // Used only in output schemas, so it carries no bounds.
    return {{"type", "array"}, {"items", {{"type", "string"}}}, {"description", description}};
}

TJson Text(const char* description, std::size_t longest = LongestDomain)
{
    return {{"type", "string"}, {"maxLength", longest}, {"description", description}};
}

TJson TextOrNull()
{
    // The type is a list, so SchemaViolation's any-of test accepts either a string or null.
    return {{"type", {"string", "null"}}};
}

// A domain's row, as the command line's JSON writes it.
TJson RowSchema()
{
    // These four fields are plain strings, and the ten below may be null.
    TJson properties = TJson::object();
    for (const char* field : {"domain", "name", "suffix", "source"})
        properties[field] = {{"type", "string"}};
    // verdict has three values; grade splits them into the five that EndJob counts in the summary.
    properties["verdict"] = {{"type", "string"}, {"enum", {"registered", "available", "not-answered"}}};
    properties["grade"] = {
        {"type", "string"},
        {"enum", {"reserved", "registered", "premium", "available", "not-answered"}},
        {"description",
         "the verdict's strength: reserved > registered > premium > available > not-answered"}};
    for (const char* field : {"reason", "checked_at", "seen", "signal", "signal_detail", "expires",
                              "drops_on", "status", "drop_rule", "note"})
        properties[field] = TextOrNull();
    // The nullable fields listed here must be present even when null.
    return {{"type", "object"},
            {"properties", std::move(properties)},
            {"required", {"domain", "verdict", "reason", "source", "checked_at", "signal"}}};
}

// What every call that asks the session answers: a row per domain settled, the registries that
// stopped it (a limit, a budget), and what it could not ask.
TJson CheckedSchema(TJson extra = TJson::object())
{
    // summary is an object of integers keyed by grade. update merges the tool's extra fields, so
    // an extra field with a common name replaces the common one.
    TJson properties = {
        {"results", {{"type", "array"}, {"items", RowSchema()}}},
        {"summary",
         {{"type", "object"},
          {"description", "how many domains of each grade were settled, whatever only keeps"},
          {"additionalProperties", {{"type", "integer"}}}}},
        {"stopped_by", Said("why some domains were not asked: a registry's limit or daily budget, a stop")},
        {"skipped", Said("what was given but is no domain under a known suffix, or no name as typed")}};
    properties.update(extra);
    return {
        {"type", "object"}, {"properties", std::move(properties)}, {"required", {"results", "stopped_by"}}};
}

// additionalProperties false makes SchemaViolation refuse any argument name a tool does not
// declare, before the handler runs. "required" is written only when there is one.
TJson Object(TJson properties, std::vector<std::string> required = {})
{
    TJson schema = {
        {"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty())
        schema["required"] = required;
    return schema;
}

// No member is required here: CheckDomains itself demands at least one of domains and names.
TJson CheckDomainsInput()
{
    return Object(
        {{"domains", Strings("whole domains, e.g. \"sunbird.io\"", TMcpServer::MaxDomainsPerCall)},
         {"names", Strings("names without a suffix, checked under every one of suffixes",
                           TMcpServer::MaxDomainsPerCall)},
         {"suffixes", Strings("for names: the suffixes, e.g. \".com\"; none: the user's", MostSuffixes)},
         {"only",
          {{"type", "array"},
           {"items",
            {{"type", "string"},
             {"enum", {"reserved", "registered", "premium", "available", "not-answered"}}}},
           {"maxItems", 5},
           {"description", "the grades of the rows to answer with (the summary counts every one); "
                           "none: every row"}}},
         {"dns_first",
          {{"type", "boolean"},
           {"description", "ask the DNS first, so delegated names cost no registry "
                           "question (default: the user's setting)"}}}});
}

TJson SearchNameInput()
{
    // name is required and suffixes is optional; an absent suffixes means the user's favourites.
    return Object({{"name", Text("the name, as a user would type it")},
                   {"suffixes", Strings("the suffixes; none: the user's favourites", MostSuffixes)}},
                  {"name"});
}

TJson SearchNameOutput()
{
    return CheckedSchema({{"name", {{"type", "string"}}}});
}

TJson SuggestNamesInput()
{
    // generators takes at most 7 keys of at most 16 characters. count is bounded here and checked
    // again in SuggestNames.
    return Object(
        {{"words", Strings("the words the names are made from; \"a+b\" combines two lists", 20)},
         {"generators", Strings("affixes, combine, synonyms, hacks, mutations, patterns, inventions; "
                                "none: every one",
                                7, 16)},
         {"count", {{"type", "integer"}, {"minimum", 1}, {"maximum", 1000}, {"default", 30}}},
         {"suffixes", Strings("the suffixes the ideas are for; none: the user's", MostSuffixes)},
         {"check", {{"type", "boolean"}, {"description", "check every idea too"}}}},
        {"words"});
}

TJson SuggestNamesOutput()
{
    // An idea's suffix is null when the idea has no suffix of its own and is meant for the
    // suffixes given.
    const TJson idea = {{"type", "object"},
                        {"properties",
                         {{"name", {{"type", "string"}}},
                          {"suffix", TextOrNull()},
                          {"generator", {{"type", "string"}}},
                          {"why", {{"type", "string"}}}}},
                        {"required", {"name", "generator", "why"}}};
    return CheckedSchema({{"ideas", {{"type", "array"}, {"items", idea}}},
                          {"made", {{"type", "integer"}}},
                          {"notes", Said("what was not made, and why (a pattern too big, no WordNet)")}});
}

TJson SuffixInfoInput()
{
    // A suffix of at most 64 characters, with or without its dot.
    return Object({{"suffix", Text("e.g. \".io\" or \"co.uk\"", 64)}}, {"suffix"});
}

TJson SuffixInfoOutput()
{
    const TJson service = {
        {"type", "object"},
        {"properties", {{"protocol", {{"type", "string"}}}, {"address", {{"type", "string"}}}}}};
    // suffix_info is answered at once, so its output is not built on CheckedSchema.
    return {{"type", "object"},
            {"properties",
             {{"suffix", {{"type", "string"}}},
              {"registry", {{"type", "string"}}},
              {"services", {{"type", "array"}, {"items", service}}},
              {"spacing_ms", {{"type", "integer"}}},
              {"daily_limit", {{"type", {"integer", "null"}}}},
              {"budget_left", {{"type", {"integer", "null"}}}}}},
            {"required", {"suffix", "registry", "services", "spacing_ms"}}};
}

TJson WatchInput()
{
    // domains is optional, and list ignores it.
    return Object({{"action", {{"type", "string"}, {"enum", {"add", "remove", "list"}}}},
                   {"domains", Strings("for add and remove", 1000)}},
                  {"action"});
}

TJson WatchOutput()
{
    const TJson state = {{"type", "object"},
                         {"properties", {{"at", {{"type", "string"}}}, {"state", {{"type", "string"}}}}}};
    const TJson watched = {{"type", "object"},
                           {"properties",
                            {{"domain", {{"type", "string"}}},
                             {"state", TextOrNull()},
                             {"checked_at", TextOrNull()},
                             {"drops_on", TextOrNull()},
                             {"history", {{"type", "array"}, {"items", state}}}}},
                           {"required", {"domain", "state"}}};
    return {
        {"type", "object"},
        {"properties",
         {{"watched", {{"type", "array"}, {"items", watched}}}, {"refused", Said("not watched, and why")}}},
        {"required", {"watched"}}};
}

// The strings of arguments[key]; none when absent.
std::vector<std::string> StringList(const TJson& arguments, const char* key)
{
    // An absent key gives an empty list. A present value that is not an array of strings is
    // refused.
    if (!arguments.contains(key))
        return {};
    const TJson& value = arguments[key];
    if (!value.is_array() ||
        !std::all_of(value.begin(), value.end(), [](const TJson& item) { return item.is_string(); }))
        throw TInvalidParams(std::string(key) + " is an array of strings");
    return value.get<std::vector<std::string>>();
}

bool Flag(const TJson& arguments, const char* key, bool fallback)
{
    // An absent key gives fallback; a present non-boolean is refused.
    if (!arguments.contains(key))
        return fallback;
    if (!arguments[key].is_boolean())
        throw TInvalidParams(std::string(key) + " is true or false");
    return arguments[key].get<bool>();
}

std::string Join(const std::vector<std::string>& names)
{
    // Each name is followed by a newline, so {"a","b"} becomes "a\nb\n", one name per line of the
    // text source.
    std::string text;
    for (const std::string& name : names)
        text += name + '\n';
    return text;
}

// Levenshtein distance kept in one row: before each cell is overwritten, diagonal holds the
// previous row's value at j-1. ".cm" and ".com" are one insertion apart.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Saves the previous row's first cell as the diagonal and sets row[0] to i, the cost of
        // deleting i characters of a.
        std::size_t diagonal = row[0]++;
        for (std::size_t j = 1; j <= b.size(); ++j)
            diagonal = std::exchange(
                row[j], std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])}));
    }
    return row[b.size()];
}

// suffix in ASCII with its dot; a std::runtime_error the model can act on when table lacks it.
std::string KnownSuffix(std::string given, const TWhoisServerTable& table)
{
    // A leading dot is added, so "io" and ".io" name the same suffix.
    if (!given.starts_with('.'))
        given.insert(0, ".");
    // An internationalised suffix is looked up in its ASCII form. When ToAscii gives none, the
    // text is used as given.
    const std::string ascii = ToAscii(given).value_or(given);
    if (table.count(ascii))
        return ascii;
    std::string nearest;
    // Only suffixes within two edits are suggested. On a tie the first suffix in table order wins,
    // because the test is strict.
    std::size_t best = 3; // further than two edits is no suggestion
    for (const auto& [suffix, row] : table)
        if (const std::size_t distance = EditDistance(ascii, suffix); distance < best) {
            best = distance;
            nearest = suffix;
        }
    // Reached only for an unknown suffix. As a std::runtime_error, it becomes a tool error the
    // model can read in CallTool.
    throw std::runtime_error("unknown suffix " + given +
                             (nearest.empty() ? std::string("; suffix_info tells which are known")
                                              : "; did you mean " + ToUnicode(nearest) + "?"));
}
} // namespace

const std::vector<TMcpServer::TTool>& TMcpServer::Tools()
{
    // Built once on first use. Its order is the order tools/list answers, and CallTool finds tools
    // by name in it. Each row holds the name, title, description, the two schema builders, the
    // handler, ReadOnly and AsksRegistries.
    static const std::vector<TTool> Table = {
        {"check_domains", "Check domains",
         "Whether each domain is registered, available or not answered (with why), with what the verdict "
         "rests "
         "on: the cache, the DNS, the registry's WHOIS or RDAP. Give whole domains, or names with suffixes. "
         "Each registry is asked at its own pace within the user's daily budget; a domain a registry did not "
         "answer is not-answered, never available. Progress notifications carry each domain as it settles.",
         CheckDomainsInput, [] { return CheckedSchema(); }, &TMcpServer::CheckDomains, true, true},
        {"search_name", "Search a name",
         "A name under each of the user's favourite suffixes (or those given), as "
         "the program's instant search shows it.",
         SearchNameInput, SearchNameOutput, &TMcpServer::SearchName, true, true},
        {"suggest_names", "Suggest names",
         "Names made from words by the program's generators (affixes, combinations, synonyms, domain hacks, "
         "mutations, patterns, short inventions), best first, without those the user's cache knows taken; "
         "with "
         "check, every idea is checked as check_domains does.",
         SuggestNamesInput, SuggestNamesOutput, &TMcpServer::SuggestNames, true, true},
        {"suffix_info", "Suffix information",
         "The registry of a suffix, the services a name is put to in order, the spacing kept between "
         "questions "
         "and what is left of its daily budget.",
         SuffixInfoInput, SuffixInfoOutput, &TMcpServer::SuffixInfo, true, false},
        {"watch", "Watch list",
         "Adds domains to the user's watch list, removes them, or lists them with their states and predicted "
         "drops; the program checks them once a day.",
         WatchInput, WatchOutput, &TMcpServer::Watch, false, false},
    };
    return Table;
}

std::vector<std::string> TMcpServer::Suffixes(const TJson& arguments, const char* key,
                                              const std::vector<std::string>& defaults) const
{
    // An empty list that is present is refused, which keeps it apart from an absent one, meaning
    // the defaults.
    if (arguments.contains(key) && StringList(arguments, key).empty())
        throw TInvalidParams(std::string(key) +
                             " is empty: name at least one suffix, or leave it out for the user's");
    std::vector<std::string> suffixes;
    // Each suffix is normalised by KnownSuffix, and duplicates found after normalising are
    // dropped, keeping the first: ["io", ".io"] becomes [".io"]. An unknown suffix throws.
    for (const std::string& given : arguments.contains(key) ? StringList(arguments, key) : defaults)
        if (std::string suffix = KnownSuffix(given, *FSession.Registries());
            std::find(suffixes.begin(), suffixes.end(), suffix) == suffixes.end())
            suffixes.push_back(std::move(suffix));
    return suffixes;
}

TScanRequest TMcpServer::CheckRun(const std::string& names, std::vector<std::string> suffixes,
                                  bool dnsFirst) const
{
    // The user's options are copied, then the filters meant for words of a text are loosened, so
    // each given name is asked as it is.
    TScanRequest run;
    run.Command = TScanCommand::Run;
    run.Sources.push_back({TSourceKind::Text, names});
    run.Suffixes = std::move(suffixes);
    run.Options = FDefaults.Options;
    // Every name is asked as it was given: the list filters are for words of a text.
    run.Options.MinChars = 1;
    // 63 is the longest label the DNS allows.
    run.Options.MaxChars = 63;
    run.Options.StripNumbers = false;
    run.Options.StripHashes = false;
    run.Options.IgnoreWords = false;
    // No sorting, so the names are asked in the order given.
    run.Options.Sort = false;
    run.Options.DnsFirst = dnsFirst;
    return run;
}

void TMcpServer::AddRuns(TJob& job, const std::vector<std::string>& names,
                         const std::vector<std::string>& suffixes, bool dnsFirst) const
{
    // Budgets are copied into a local map and spent as each suffix is added, so suffixes of one
    // registry share what is left. With 5 left and 3 names under two suffixes of one registry, the
    // first asks 3, the second asks 2, and one name is not asked.
    std::map<std::string, TBudgetLeft> budgets;
    for (const TBudgetLeft& budget : FSession.BudgetsLeft())
        budgets[budget.Registry] = budget;
    const std::time_t now = std::time(nullptr);
    for (const std::string& suffix : suffixes) {
        // Expected counts every name, asked or not, so progress totals include the rows filled in
        // below.
        job.Expected += names.size();
        std::size_t asked = names.size();
        // Every name counts against the budget, though the cache or the DNS may settle some.
        const std::string registry = RegistryOf(FSession.Registries()->at(suffix));
        if (const auto budget = budgets.find(registry); budget != budgets.end()) {
            // A negative budget counts as zero.
            asked = std::min(asked, std::size_t(std::max(0, budget->second.Left)));
            budget->second.Left -= int(asked);
        }
        // Names past the budget become not-answered rows right away, marked Limited with the
        // registry as source. They appear in the summary and in the progress count.
        if (asked < names.size()) {
            job.StoppedBy.push_back(
                registry + " allows " + std::to_string(budgets[registry].Limit) +
                " questions a day, and today's are spent: " + std::to_string(names.size() - asked) +
                " domains under " + ToUnicode(suffix) + " were not asked");
            for (std::size_t i = asked; i < names.size(); ++i) {
                TResultEntry entry;
                entry.Name = names[i];
                entry.Suffix = suffix;
                entry.Reason = TNoAnswer::Limited;
                entry.Source = registry;
                entry.Time = now;
                job.Results.push_back(TJson::parse(JsonObject(entry)));
            }
        }
        // No request is made when nothing can be asked. The names that fit are the first ones, in
        // the order given.
        if (asked > 0)
            job.Requests.push_back(
                CheckRun(Join({names.begin(), names.begin() + std::ptrdiff_t(asked)}), {suffix}, dnsFirst));
    }
}

std::optional<TJson> TMcpServer::CheckDomains(const TJson& arguments, std::unique_ptr<TJob>& job)
{
    const std::vector<std::string> domains = StringList(arguments, "domains");
    const std::vector<std::string> given = StringList(arguments, "names");
    const bool dnsFirst = Flag(arguments, "dns_first", FDefaults.Options.DnsFirst);
    if (domains.empty() && given.empty())
        throw TInvalidParams("check_domains takes domains, or names with suffixes");
    // The job is made before parsing, so the entries that cannot be read collect in its skipped
    // list.
    job = std::make_unique<TJob>();
    // Each string is one name, asked as typed: "ca cb cc" is refused, not five names.
    std::vector<std::string> names;
    for (const std::string& name : given) {
        // A name that cannot be parsed is skipped with its error instead of failing the call.
        TTypedName typed = ParseTypedName(name, FDefaults.Options.International);
        if (typed.Error.empty())
            names.push_back(std::move(typed.Name));
        else
            job->Skipped.push_back(typed.Error);
    }
    // The domains of one suffix go as one run, in the order their suffixes came.
    std::vector<std::pair<std::string, std::vector<std::string>>> bySuffix;
    // A string that is no domain under a known suffix is skipped as given.
    for (const std::string& domain : domains) {
        const auto split = SplitDomain(domain, *FSession.Registries());
        if (!split) {
            job->Skipped.push_back(domain);
            continue;
        }
        auto group = std::find_if(bySuffix.begin(), bySuffix.end(),
                                  [&](const auto& group) { return group.first == split->second; });
        // Groups keep the order in which their suffixes first appear: a.io, b.com, c.io give [.io:
        // a, c] and [.com: b].
        if (group == bySuffix.end())
            group = bySuffix.insert(bySuffix.end(), {split->second, {}});
        group->second.push_back(split->first);
    }
    job->Only = StringList(arguments, "only");
    for (const auto& [suffix, group] : bySuffix)
        AddRuns(*job, group, {suffix}, dnsFirst);
    // Names are checked under the given suffixes, or the user's, and an unknown suffix throws.
    if (!names.empty())
        AddRuns(*job, names, Suffixes(arguments, "suffixes", FDefaults.Suffixes), dnsFirst);
    // The limit counts every domain after the runs are built, names times suffixes included: 100
    // names under 60 suffixes are 6000 and are refused. The throw discards the job, so nothing is
    // queued.
    if (job->Expected > MaxDomainsPerCall)
        throw std::runtime_error("at most " + std::to_string(MaxDomainsPerCall) +
                                 " domains a call; this one asks about " + std::to_string(job->Expected) +
                                 ": split it into several calls");
    return std::nullopt;
}

std::optional<TJson> TMcpServer::SearchName(const TJson& arguments, std::unique_ptr<TJob>& job)
{
    const TJson name = arguments.value("name", TJson());
    if (!name.is_string())
        throw TInvalidParams("name is the text to search, a string");
    TTypedName typed = ParseTypedName(name.get<std::string>(), FDefaults.Options.International);
    // An unparsable name throws TInvalidParams, which CallTool answers as a tool error.
    if (!typed.Error.empty())
        throw TInvalidParams(typed.Error);
    TScanRequest request;
    request.Command = TScanCommand::Instant;
    request.Typed = std::move(typed.Name);
    // Unlike the other tools, search_name falls back on the user's favourites, not the user's
    // suffixes.
    request.Suffixes = Suffixes(arguments, "suffixes", FDefaults.Favourites);
    request.Options = FDefaults.Options;
    job = std::make_unique<TJob>();
    // One instant request covers every suffix, so the progress total is the number of suffixes.
    job->Expected = request.Suffixes.size();
    job->Extra["name"] = name;
    job->Requests.push_back(std::move(request));
    return std::nullopt;
}

std::optional<TJson> TMcpServer::SuggestNames(const TJson& arguments, std::unique_ptr<TJob>& job)
{
    TIdeaRequest request;
    request.Words = StringList(arguments, "words");
    if (request.Words.empty())
        throw TInvalidParams("words is an array of the words to make names from");
    request.Generators = StringList(arguments, "generators");
    // Each generator key must be known; the first unknown one fails the call.
    for (const std::string& key : request.Generators)
        if (!FindGenerator(key))
            throw std::runtime_error("unknown generator " + key +
                                     "; there are affixes, combine, synonyms, hacks, mutations, patterns and "
                                     "inventions");
    const TJson count = arguments.value("count", TJson(30));
    // Checked again, with a default of 30. Only after the range check does get<std::size_t> below
    // see a positive value.
    if (!count.is_number_integer() || count.get<long long>() < 1 || count.get<long long>() > 1000)
        throw TInvalidParams("count is a whole number from 1 to 1000");
    request.KeepHyphens = !FDefaults.Options.StripHashes;
    const std::vector<std::string> suffixes = Suffixes(arguments, "suffixes", FDefaults.Suffixes);
    const TScanOptions& options = FDefaults.Options;
    // The predicate asks the cache whether a candidate under a suffix is known to be taken, so
    // MakeIdeas can leave it out.
    const TIdeaList list = MakeIdeas(request, FCore.IdeaData(), options, count.get<std::size_t>(),
                                     [&](const TCandidate& name, const std::string& suffix) {
                                         return FCore.IdeaCachedTaken(name, suffix, suffixes, options);
                                     });
    TJson ideas = TJson::array();
    // Ideas are grouped for checking by their own suffix. Those without one share the "" key and
    // are checked under every suffix given.
    std::map<std::string, std::vector<std::string>> bySuffix; // "" for the suffixes given
    for (const TRankedIdea& idea : list.Ideas) {
        // The answer shows the name in Unicode, while bySuffix keeps the asked form for the
        // checks.
        ideas.push_back({{"name", ToUnicode(idea.Name.AskedName())},
                         {"suffix", idea.Suffix.empty() ? TJson() : TJson(ToUnicode(idea.Suffix))},
                         {"generator", std::string(idea.Generator)},
                         {"why", idea.Why}});
        bySuffix[idea.Suffix].push_back(idea.Name.AskedName());
    }
    // A pattern too big to run, a generator without its data: said, never an empty answer alone.
    if (list.Ideas.empty() && !list.Notes.empty()) {
        std::string notes;
        for (const std::string& note : list.Notes)
            notes += (notes.empty() ? "" : "; ") + note;
        throw std::runtime_error("No idea was made: " + notes);
    }
    // Without check the result is answered at once, with empty results and stopped_by so that it
    // meets the fields CheckedSchema requires.
    if (!Flag(arguments, "check", false))
        return TJson{{"ideas", std::move(ideas)},
                     {"made", list.Made},
                     {"notes", list.Notes},
                     {"results", TJson::array()},
                     {"stopped_by", TJson::array()}};
    job = std::make_unique<TJob>();
    job->Extra = {{"ideas", std::move(ideas)}, {"made", list.Made}, {"notes", list.Notes}};
    // std::map order puts the "" group first and then the suffixes sorted. Each group's runs come
    // from AddRuns within the registries' budgets.
    for (const auto& [suffix, names] : bySuffix)
        AddRuns(*job, names, suffix.empty() ? suffixes : std::vector{suffix}, FDefaults.Options.DnsFirst);
    return std::nullopt;
}

std::optional<TJson> TMcpServer::SuffixInfo(const TJson& arguments, std::unique_ptr<TJob>&)
{
    const TJson given = arguments.value("suffix", TJson());
    if (!given.is_string())
        throw TInvalidParams("suffix is a string, e.g. \".io\"");
    // An unknown suffix throws with a suggestion, and CallTool answers it as a tool error.
    const std::string suffix = KnownSuffix(given, *FSession.Registries());
    const TWhoisServer& row = FSession.Registries()->at(suffix);
    TJson services = TJson::array();
    // Services are listed WHOIS first, then RDAP, each only when the row names one.
    if (!row.Host.empty())
        services.push_back({{"protocol", "whois"}, {"address", ServerName(row.Host, row.Port)}});
    if (!row.RdapBase.empty())
        services.push_back({{"protocol", "rdap"}, {"address", row.RdapBase}});
    // budget_left stays null when no budget is known for the registry, and daily_limit is null
    // when it is 0.
    TJson left;
    for (const TBudgetLeft& budget : FSession.BudgetsLeft())
        if (budget.Registry == RegistryOf(row))
            left = budget.Left;
    return TJson{{"suffix", ToUnicode(suffix)},
                 {"registry", RegistryOf(row)},
                 {"services", std::move(services)},
                 {"spacing_ms", row.SpacingMs},
                 {"daily_limit", row.DailyLimit ? TJson(row.DailyLimit) : TJson()},
                 {"budget_left", std::move(left)}};
}

std::optional<TJson> TMcpServer::Watch(const TJson& arguments, std::unique_ptr<TJob>&)
{
    const TJson action = arguments.value("action", TJson());
    // Checked again, so that add and remove below are the only other cases.
    if (action != "add" && action != "remove" && action != "list")
        throw TInvalidParams("action is add, remove or list");
    const std::vector<std::string> domains = StringList(arguments, "domains");
    const std::string file = FCore.WatchListFile();
    TJson refused = TJson::array();
    const std::time_t now = std::time(nullptr);
    // Runs on the list being changed for add or remove. Each domain that cannot be split, is
    // watched already or is not watched leaves a reason in refused instead of failing the call.
    const auto change = [&](TWatchList& list) {
        for (const std::string& domain : domains) {
            const auto split = SplitDomain(domain, *FSession.Registries());
            if (!split)
                refused.push_back(domain + ": not a domain under a suffix this program knows");
            else if (action == "add" ? !list.Add(split->first, split->second, now)
                                     : !list.Remove(split->first + split->second))
                refused.push_back(domain + (action == "add" ? ": watched already" : ": not watched"));
        }
    };
    // list only loads the file. add and remove go through Change, and the list it returns is what
    // is answered.
    const TWatchList list = action == "list" ? TWatchList::Load(file) : TWatchList::Change(file, change);
    TJson watched = TJson::array();
    for (const TWatched& item : list.Watched()) {
        TJson history = TJson::array();
        for (const TWatchedState& state : item.History)
            history.push_back({{"at", IsoTime(state.At)}, {"state", state.State}});
        // state, checked_at and drops_on are null when empty, zero or unknown, as WatchOutput
        // allows.
        watched.push_back(
            {{"domain", ToUnicode(item.Domain())},
             {"state", item.State().empty() ? TJson() : TJson(item.State())},
             {"checked_at", item.Checked ? TJson(IsoTime(item.Checked)) : TJson()},
             {"drops_on", item.Signals.DropsFrom.empty() ? TJson() : TJson(DropsOn(item.Signals))},
             {"history", std::move(history)}});
    }
    return TJson{{"watched", std::move(watched)}, {"refused", std::move(refused)}};
}
