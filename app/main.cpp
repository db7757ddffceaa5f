// Program entry: the application title comes first, since the settings file is named after it.
#include <QApplication>

#include "NsResolver.h"
#include "mainwebu.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sollentra");
    // Lets a Wayland desktop match the window with its desktop entry, and so with its icon.
    QApplication::setDesktopFileName("sollentra");

    TMainFormSetup setup;
    setup.SuffixSources = TSuffixSources{};
    // The system's resolvers, as /etc/resolv.conf names them.
    setup.MakeNsResolver = [] { return MakeNsResolver(); };
    TMainForm MainForm(std::move(setup));
    MainForm.show();
    return app.exec();
}
