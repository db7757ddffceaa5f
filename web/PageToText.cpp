#include "PageToText.h"

#include <algorithm>
#include <array>

#include "HTMLPars.h"

namespace {
// Elements whose contents a browser never shows as text.
constexpr std::array<std::string_view, 3> HiddenElements{"SCRIPT", "STYLE", "NOSCRIPT"};

bool IsHidden(std::string_view tagName)
{
    // "<script/>" and "<style foo>" name the element as well as "<script>".
    const std::string_view name = tagName.substr(0, tagName.find('/', 1));
    return std::find(HiddenElements.begin(), HiddenElements.end(), name) != HiddenElements.end();
}

bool IsHiddenEnd(std::string_view tagName)
{
    return tagName.starts_with('/') && IsHidden(tagName.substr(1));
}

// page without its comments. A comment may hold ">" and "<", which the tokenizer would take for the
// end of a tag and the start of the next, leaving its words as text; so they go before it sees them.
std::string WithoutComments(std::string_view page)
{
    std::string kept;
    kept.reserve(page.size());
    for (;;) {
        const std::size_t open = page.find("<!--");
        if (open == std::string_view::npos)
            break;
        kept.append(page.substr(0, open));
        const std::size_t close = page.find("-->", open + 4);
        if (close == std::string_view::npos)
            return kept; // an unclosed comment runs to the end of the page
        page.remove_prefix(close + 3);
    }
    kept.append(page);
    return kept;
}

bool IsBlank(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}
} // namespace

std::string ConvertPageToText(std::string_view page)
{
    const std::string visible = WithoutComments(page.substr(0, page.find('\0')));
    std::string_view rest = visible;
    THTMLParser parser;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        parser.Lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    parser.Parse();

    std::string scanFile;
    bool hidden = false;
    for (const THTMLToken& token : parser.Tokens) {
        if (const auto* tag = std::get_if<THTMLTag>(&token)) {
            if (IsHidden(tag->Name))
                hidden = true;
            else if (IsHiddenEnd(tag->Name))
                hidden = false;
            continue;
        }
        // Lines the tokenizer skipped as a script's never reach here; what lies between the tags of
        // a script on one line, a style sheet or a noscript block does.
        const std::string& text = std::get<THTMLText>(token).Text;
        if (hidden || IsBlank(text))
            continue;
        scanFile += text + "\r\n";
    }
    return scanFile;
}
