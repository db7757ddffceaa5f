// Reading a WHOIS answer as today's registries write it: whether the name asked is free, taken, or
// not answered at all (a failure, a refusal for a limit, a registry without data for the suffix),
// and which part of the answer to show. The old fixed markers of the trimmed answer are the last
// step, for servers that still answer in that form.
#pragma once

#include <string>
#include <string_view>

#include "Verdict.h"
#include "Wordings.h"

// The verdict on answer, the untouched reply of a WHOIS server to the question about asked (name +
// suffix) under suffix, read by the rules every registry shares and by wording, the registry's own
// (none for a server whose wording is not known, such as one a user added: the wording most
// registries share then reads it, and the old markers last):
//  1. empty, or the client's own error text: not answered (failed);
//  2. a limit answer: limited, with the wait the server names;
//  3. out of service or refusing this client: not answered (failed); without data for the suffix:
//     not answered (unsupported);
//  4. a name reserved or blocked from registration: not answered (reserved);
//  5. a not-found answer for asked: free, with the wording's note, and in evidence the registry's
//     words where it says the name is premium;
//  6. a record of asked: taken;
//  7. anything else from a registry whose wording is known: not answered (unrecognised);
//  8. else the old markers of the trimmed answer: free, or taken.
// Steps 2 to 6 mark the verdict Recognised; a taken verdict that is not is listed but never cached.
TVerdict ClassifyAnswer(std::string_view answer, std::string_view suffix, std::string_view asked,
                        const TWording* wording, TSignals* evidence = nullptr);

// The expiry date ("2027-03-01") and the statuses a registered name's record names in the labels
// most registries share ("Registry Expiry Date:", "Domain Status:"), into evidence.
void ReadRecordEnd(std::string_view answer, TSignals& evidence);

// At most this much of an answer is shown: a label laying out a megabyte freezes the window.
inline constexpr std::size_t MaxShownAnswer = 64 * 1024;

// What the "Who Is?" panel shows of answer: for an answer in a registry's own wording, its lines up
// to the end-of-record line (without the terms of use that follow); for any other, the answer
// trimmed the old way. Never more than MaxShownAnswer.
std::string AnswerToShow(std::string_view answer, std::string_view suffix, const TVerdict& verdict);
