// A fixture that builds the real main window with the modal boxes answered by the test, its WHOIS
// questions and web pages served by loopback servers of the test's own, its caches and scan file in
// a folder of the test's own, and its browser hand-offs recorded. The window's commands run in the
// background: a test waits for the window to be idle again before it looks.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Animate.h"
#include "HttpTestServer.h"
#include "MRUList.h"
#include "Modal.h"
#include "ResultView.h"
#include "TrayIcon.h"
#include "WhoisAnswers.h"
#include "WhoisTestServer.h"
#include "mainwebu.h"
#include "optionu.h"

inline void WriteText(const QString& fileName, const std::string& bytes)
{
    std::ofstream(fileName.toStdString(), std::ios::binary) << bytes;
}

inline std::string ReadText(const QString& fileName)
{
    std::ostringstream bytes;
    bytes << std::ifstream(fileName.toStdString(), std::ios::binary).rdbuf();
    return bytes.str();
}

inline QStringList Items(const TResultView* list)
{
    QStringList items;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        items << model->index(row, 0).data().toString();
    return items;
}

class TMainFormTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        FHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        TModal::SetHandler([this](const TModalRequest& request) {
            Shown.push_back(request);
            if (request.Kind == TModalKind::Dialog && OnDialog)
                return OnDialog(*request.Dialog);
            if (Answers.empty())
                return TModalAnswer{};
            TModalAnswer answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
        Form = MakeForm();
    }

    void TearDown() override
    {
        Form.reset();
        Core.reset();
        Server.reset();
        TModal::SetHandler({});
        if (FHadConfig)
            qputenv("XDG_CONFIG_HOME", FOldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // A window, over a core of its own, whose questions go to port on loopback: the fixture's
    // server unless told otherwise. The window before, and its core, go first.
    std::unique_ptr<TMainForm> MakeForm(uint16_t port = 0, std::unique_ptr<TIcmpTransport> icmp = {})
    {
        TAppCoreSetup core;
        core.WhoisServers = LoopbackServers(port ? port : Server->Port());
        core.DataFolder = Data.path();
        core.MakeNsResolver = NsResolver;
        if (Prepare)
            Prepare(core);
        Form.reset();
        Core = std::make_unique<TAppCore>(std::move(core));
        TMainFormSetup setup;
        setup.IcmpTransport = std::move(icmp);
        setup.VersionFileAddress = Web.Base() + "verno.txt";
        setup.OpenUrl = [this](const QUrl& url) {
            Opened << url.toString();
            return true;
        };
        setup.Notify = [this](const QString& summary, const QString& body) {
            Notices << summary + QStringLiteral(" | ") + body;
            return true;
        };
        return std::make_unique<TMainForm>(*Core, std::move(setup));
    }

    template <class T> T* Find(const char* name) const
    {
        T* control = Form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    // Waits until the window runs nothing, then lets the boxes it had to show come up.
    void WaitIdle(int longestMs = 15000)
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return Form->Activity() == TActivity::Idle; }, longestMs))
            << "the window is still busy";
        QCoreApplication::processEvents();
    }
    // Clicks the button and waits for what it started to end.
    void Run(const char* name)
    {
        Click(name);
        WaitIdle();
    }
    bool Cached(const std::string& name, const std::string& suffix = ".com")
    {
        return Core->Session().IsCached(name, suffix);
    }
    QString DataFile(const char* name) const { return Data.filePath(QLatin1String(name)); }

    // Ends the program's window and starts it again, as a user quitting and restarting would.
    void Restart()
    {
        Form.reset();
        Form = MakeForm();
    }

    // Loads a scan file of the given text through "Load &File".
    void LoadFile(const std::string& text)
    {
        WriteText(Folder.filePath("words.txt"), text);
        Answers.push_back({true, Folder.filePath("words.txt")});
        Run("CheckitBtn");
    }

    void Serve(std::vector<TWhoisTestServer::TScript> scripts) { Server->SetScripts(std::move(scripts)); }

    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    QStringList Registered() { return Items(Find<TResultView>("LB1")); }
    QStringList Available() { return Items(Find<TResultView>("LB2")); }
    // Selects row of a result list as a click would, and gives its index.
    QModelIndex Select(const char* listName, int row)
    {
        auto* list = Find<TResultView>(listName);
        const QModelIndex index = list->model()->index(row, 0);
        list->setCurrentIndex(index);
        return index;
    }
    // The texts of the boxes of one kind shown so far.
    QStringList ShownTexts(TModalKind kind) const
    {
        QStringList texts;
        for (const TModalRequest& request : Shown)
            if (request.Kind == kind)
                texts << request.Text;
        return texts;
    }

    std::vector<TModalRequest> Shown;
    std::deque<TModalAnswer> Answers;
    // Answers the program's own dialogs; without it they are answered from Answers like the rest.
    std::function<TModalAnswer(QDialog&)> OnDialog;
    QStringList Opened;  // the addresses handed to the browser
    QStringList Notices; // the desktop notifications, "summary | body"
    // How the windows made from now on ask the DNS; none: they never do.
    TNsResolverFactory NsResolver;
    // Changes the setup of the cores of the windows made from now on.
    std::function<void(TAppCoreSetup&)> Prepare;
    // Until a test serves its own scripts, every question is answered "taken".
    std::unique_ptr<TWhoisTestServer> Server =
        std::make_unique<TWhoisTestServer>(std::vector{TWhoisTestServer::Answer(TakenComAnswer())});
    // Serves the version file of the update check, and pages to load.
    THttpTestServer Web{{THttpTestServer::Reply(200, "2.15\n")}};
    QTemporaryDir Folder;
    QTemporaryDir Data; // the window's data folder: its caches and scan file
    std::unique_ptr<TAppCore> Core;
    std::unique_ptr<TMainForm> Form;

  private:
    QTemporaryDir FConfig;
    QByteArray FOldConfig;
    bool FHadConfig = false;
};
