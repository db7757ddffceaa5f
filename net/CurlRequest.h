// One way every HTTP request of the program is set up, whatever asks (RDAP, a web page, ICANN's zone
// service, the update check): one User-Agent naming the program and its version, the schemes allowed
// and where a redirect may lead, and a bound on every wait. The handles of libcurl, each with its one
// release.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

struct TCurlEasyCleanup
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct TCurlMultiCleanup
{
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct TCurlListCleanup
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyCleanup>;
using TCurlMulti = std::unique_ptr<CURLM, TCurlMultiCleanup>;
using TCurlList = std::unique_ptr<curl_slist, TCurlListCleanup>;

// How far a request may go and how long it may wait.
struct TRequestRules
{
    // Plain http allowed for the address given, and for where a redirect leads (a web page the user
    // names); off: https alone. On loopback (the tests' services) both are allowed.
    bool PlainHttp = false;
    bool PlainRedirects = false;
    long MaxRedirects = 5;
    long ConnectTimeoutMs = 15000;
    long TotalTimeoutMs = 0;   // the whole exchange; 0 for a download of any length, then:
    long LowSpeedSeconds = 60; // a transfer that stalls this long fails
};

// The easy handle, made once libcurl is set up; none where it cannot be made.
TCurlEasy NewRequest();
// Sets url and rules on handle, with the program's User-Agent and no signals (threads wait in it).
void SetUpRequest(CURL* handle, const std::string& url, const TRequestRules& rules);
// Whether url names a loopback host (127.0.0.0/8, localhost, ::1).
bool IsLoopbackAddress(const std::string& url);
