// Where the main window opens: where it was last closed and at its last size when that still fits
// the screen, else at its preferred size centred; never larger than the screen's free area, and
// never with its title bar out of reach.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

// The frame's top-left corner and the client area's size, for a screen whose free area is
// available, a window last closed at saved (frame position, client size) or never, a preferred
// client size, and the frame's margins around the client area (the title bar on top). A saved size
// smaller than minimum, the least the controls need now (it was saved at another scale), is not
// used: the window opens at its preferred size.
QRect WindowPlace(const QRect& available, std::optional<QRect> saved, const QSize& preferred,
                  const QMargins& frame, const QSize& minimum = {});
