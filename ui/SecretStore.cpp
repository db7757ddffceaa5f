/*
 * Reads and stores the zone service account as one libsecret password item, found by the schema's
 * "service" attribute. Lookup splits the stored text at its first line feed. Storing under the
 * same attribute replaces the earlier item. Both functions report failures through why.
 */
#include "SecretStore.h"

#include <libsecret/secret.h>

#include <memory>

namespace {
// One item: the username, a line feed, then the password.
const SecretSchema Schema = {
    "org.kavimor.Sollentra.Czds",
    SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
// Lookup and store pass this same value, so a store replaces the item that a lookup finds.
constexpr const char* Service = "czds";

struct TErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
struct TSecretFree
{
    void operator()(gchar* text) const { secret_password_free(text); }
};
} // namespace

std::optional<TCzdsAccount> SecretCzdsAccount(std::string& why)
{
    GError* failed = nullptr;
    const std::unique_ptr<gchar, TSecretFree> secret(
        secret_password_lookup_sync(&Schema, nullptr, &failed, "service", Service, nullptr));
    // The error is wrapped right after the call, so it is freed on every return path.
    const std::unique_ptr<GError, TErrorFree> error(failed);
    if (error) {
        why = std::string("The desktop's secret store did not answer: ") + error->message;
        return std::nullopt;
    }
    // When no item is found, the lookup yields null, which becomes empty text and fails the check
    // below.
    const std::string text = secret ? secret.get() : "";
    const std::size_t end = text.find('\n');
    // "alice\nxyz" gives end 5, so "alice" and "xyz". "\nxyz" (end 0) and "alice" (no line feed)
    // both count as no account.
    if (end == std::string::npos || end == 0) {
        why = "No account of ICANN's zone service is kept in the desktop's secret store";
        return std::nullopt;
    }
    // Only the first line feed splits, so the password keeps any later line feeds and may be
    // empty, as in "alice\n".
    return TCzdsAccount{text.substr(0, end), text.substr(end + 1)};
}

bool KeepSecretCzdsAccount(const TCzdsAccount& account, std::string& why)
{
    const std::string secret = account.Username + "\n" + account.Password;
    GError* failed = nullptr;
    const bool kept = secret_password_store_sync(
        &Schema, SECRET_COLLECTION_DEFAULT, "Sollentra: account of ICANN's zone data service", secret.c_str(),
        nullptr, &failed, "service", Service, nullptr);
    const std::unique_ptr<GError, TErrorFree> error(failed);
    if (!kept)
        why = std::string("The desktop's secret store did not keep the account: ") +
              (error ? error->message : "no reason given");
    return kept;
}
