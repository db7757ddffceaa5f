// What a benchmark of the real window shares: the offscreen platform, settings in a folder of its
// own, and a box that no one would answer said and passed over.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <iostream>

#include "Modal.h"

// Before the application is made: the platform, and the settings' folder.
inline void PrepareOffscreen(const QTemporaryDir& settings)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
}

// Once it is made: its name, and no box left waiting.
inline void NameAndRefuseBoxes()
{
    QApplication::setApplicationName("Sollentra");
    TModal::SetHandler([](const TModalRequest& request) {
        std::cerr << "unexpected box: " << request.Text.toStdString() << '\n';
        return TModalAnswer{};
    });
}
