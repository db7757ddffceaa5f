// A stage of the tests' own, standing for any new source of evidence: it settles one name as
// registered, with evidence of its own, and hands every other name on untouched.
#pragma once

#include <memory>
#include <string>

#include "CheckStage.h"

class TSettlingStage : public TCheckStage
{
  public:
    static constexpr const char* Source = "test index";

    // The stage of every run, settling name.
    static TStageFactory Factory(std::string name)
    {
        return [name](TCommandRun&, TStageLinks links) -> std::unique_ptr<TCheckStage> {
            return std::make_unique<TSettlingStage>(name, std::move(links));
        };
    }

    TSettlingStage(std::string name, TStageLinks links) : FName(std::move(name)), FLinks(std::move(links)) {}

    bool Push(TQuestion question) override
    {
        if (question.AskedName() == FName) {
            auto result = std::make_shared<TCheckResult>();
            result->Verdict.Kind = TVerdictKind::Registered;
            result->Verdict.Recognised = true;
            result->Source = Source;
            result->Answer = FName + question.Suffix + " is in the test index.";
            question.Settled = std::move(result);
        }
        return FLinks.Hand(std::move(question));
    }
    void Close() override {}

  private:
    std::string FName;
    TStageLinks FLinks;
};
