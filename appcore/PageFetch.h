// Web pages had on the calling thread, whichever it is: a front end's bootstrap update, or a run's
// web source on the session's feeder. QtCore only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ScanSource.h"

class TStopSignal;

// The body at url, through the grabber and a loop of the calling thread's own; none with why when
// it could not be had, or when stop came first ("stopped").
std::optional<std::string> Download(const std::string& url, std::int64_t maxBytes, std::string& why,
                                    const TStopSignal* stop = nullptr);

// How a run reads a web page named as a source: its words as text.
TPageFetcher PageTextFetcher();
