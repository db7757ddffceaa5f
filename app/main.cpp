// Program entry: the application title comes first, since the settings file is named after it;
// then the program's core, and the window over it.
#include <QApplication>

#include "NsResolver.h"
#include "mainwebu.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sollentra");
    // Lets a Wayland desktop match the window with its desktop entry, and so with its icon.
    QApplication::setDesktopFileName("sollentra");

    TAppCoreSetup setup;
    setup.SuffixSources = TSuffixSources{};
    // The system's resolvers, as /etc/resolv.conf names them.
    setup.MakeNsResolver = [] { return MakeNsResolver(); };
    TAppCore core(std::move(setup));
    TMainForm MainForm(core);
    MainForm.show();
    return app.exec();
}
