// A downloaded page reduced to the text a scan reads: one line per run of text between tags that is
// not blank, with line breaks folded, references decoded, and what a browser never shows as text
// (comments, scripts, style sheets, noscript blocks) gone.
#pragma once

#include <string>
#include <string_view>

// The scan file's bytes for page: its comments removed, its lines split at CR, LF or CR LF (a NUL
// ends the page), tokenized, and each text token that is not blank and not inside a script, style
// or noscript element written as a line ended by CR LF.
std::string ConvertPageToText(std::string_view page);
