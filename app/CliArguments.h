// What sollentra-cli's commands share: reading their arguments and options, refusing bad ones as GNU
// tools do, and building the core every command runs on.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "AppCore.h"

std::string Local(const QString& text);
// Says why on standard error, with where help is; the status to exit with.
int Usage(const std::string& why);
// What was written to standard output is flushed: 0 when all went out, 141 when its reader went
// away (| head), 2 with the reason said when it could not be written (a full device).
int FinishOutput();
void Warn(const std::vector<std::string>& warnings);
// Why an open source, or the file at path, is none to read words from; empty when it is one.
std::string SourceProblem(int file);
std::string PathProblem(const std::string& path);
bool IsAddress(const QString& source);
// Whether servers is a DNS server list: addresses with optional ports.
bool IsServerList(const std::string& servers);
// The resolvers --dns-server names (the system's without it); none, with why, for a bad value.
std::optional<TNsResolverFactory> DnsServerOption(const QCommandLineParser& parser, std::string& why);
// The core as every command builds it; a check asks the DNS through resolver.
TAppCoreSetup CoreSetup(TNsResolverFactory resolver = {});
// Lays the "Servers" settings over core's table; what it does not take is named in warnings.
void LoadServers(TAppCore& core, std::vector<std::string>& warnings);
// The suffixes given, in ASCII form, each known to table; none, with why, when one is not.
std::optional<std::vector<std::string>> ParseSuffixes(const std::vector<std::string>& given,
                                                      const TWhoisServerTable& table, std::string& why);
// The items of comma-separated values.
std::vector<std::string> SplitList(const QStringList& values);
// The options of check and ideas, over the settings' own; nullopt with why for a bad value.
std::optional<TScanOptions> ReadOptions(const QCommandLineParser& parser, TScanOptions options,
                                        std::string& why);
// domain as a name and a suffix the table knows, both in ASCII form: the suffix after its first label.
std::optional<std::pair<std::string, std::string>> SplitDomain(const std::string& domain,
                                                               const TWhoisServerTable& table);
