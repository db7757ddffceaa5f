/*
 * Makes libcurl easy handles and applies one set of request rules to each; SetUpRequest asks
 * IsLoopbackAddress whether to allow plain http whatever the rules say.
 */
#include "CurlRequest.h"

#include <mutex>

#include "Version.h"
#include "myutils.h"

TCurlEasy NewRequest()
{
    // call_once runs the global init exactly once even when several threads make their first
    // request together; curl_easy_init can still fail, which leaves the returned pointer empty.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return TCurlEasy(curl_easy_init());
}

bool IsLoopbackAddress(const std::string& url)
{
    std::string_view rest = url;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    return StartsNoCase(rest, "127.") || StartsNoCase(rest, "localhost") || StartsNoCase(rest, "[::1]");
}

void SetUpRequest(CURL* handle, const std::string& url, const TRequestRules& rules)
{
    const bool loopback = IsLoopbackAddress(url);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, rules.PlainHttp || loopback ? "http,https" : "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR,
                     rules.PlainRedirects || loopback ? "http,https" : "https");
    // Redirects are followed only for a positive MaxRedirects. A TotalTimeoutMs of 0 leaves
    // libcurl with no overall limit, so only the low-speed rule below ends a stalled download.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, rules.MaxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, rules.MaxRedirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, rules.ConnectTimeoutMs);
    if (rules.TotalTimeoutMs > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, rules.TotalTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, rules.LowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
}
