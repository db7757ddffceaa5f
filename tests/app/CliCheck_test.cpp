// The command line's check with a stage it has never heard of: the stage settles a name, and the
// check writes it out with the stage's evidence, like any other.
#include "CliCheck.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "SettlingStage.h"
#include "WhoisAnswers.h"
#include "WhoisTestServer.h"

namespace {

TEST(CliCheck, ANameANewStageSettlesIsWrittenWithItsEvidence)
{
    int argc = 1;
    char name[] = "CliCheck_test";
    char* argv[] = {name, nullptr};
    // QCoreApplication keeps a reference to argc, so argc lives in a variable for the whole test,
    // and the application exists before the core and the check that run under it.
    QCoreApplication application(argc, argv);
    QTemporaryDir data;
    // One scripted answer, the free .com record, serves the only question this test expects:
    // alpha.com.
    TWhoisTestServer server({TWhoisTestServer::Answer(FreeComAnswer())});

    TAppCoreSetup core;
    core.WhoisServers = LoopbackServers(server.Port());
    core.DataFolder = data.path();
    // The stage is made for "bravo", so bravo is settled before any registry is asked; were it
    // not, the server would see a second question and bravo's row would name the registry as its
    // source.
    core.Stages = {TSettlingStage::Factory("bravo")};
    TAppCore appCore(std::move(core));

    TCliCheckSetup setup;
    TScanRequest run;
    run.Command = TScanCommand::Run;
    run.Sources = {{TSourceKind::Text, "alpha bravo\n"}};
    run.Suffixes = {".com"};
    setup.Requests = {run};
    setup.Format = TExportFormat::JsonLines;
    setup.OutputFile = data.filePath("out.jsonl").toStdString();
    EXPECT_EQ(TCliCheck(appCore, std::move(setup)).Exec(), CliSettled);

    EXPECT_EQ(server.Received(), std::vector<std::string>{"alpha.com\r\n"}) << "bravo was never asked";
    std::ifstream written(data.filePath("out.jsonl").toStdString());
    std::map<std::string, nlohmann::json> rows;
    // Rows are keyed by domain, so their order in the file does not matter; a domain written twice
    // would leave one entry and fail the size check.
    for (std::string line; std::getline(written, line);) {
        const nlohmann::json row = nlohmann::json::parse(line);
        rows[row.at("domain")] = row;
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows["bravo.com"]["verdict"], "registered");
    EXPECT_EQ(rows["bravo.com"]["source"], TSettlingStage::Source);
    EXPECT_EQ(rows["alpha.com"]["verdict"], "available");
}

} // namespace
