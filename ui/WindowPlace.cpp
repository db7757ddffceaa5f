/*
 * Keeps the saved place only when its size needed no shrinking and the whole frame lies in the
 * free area. Otherwise the window is centred at the bounded size.
 */
#include "WindowPlace.h"

QRect WindowPlace(const QRect& available, std::optional<QRect> saved, const QSize& preferred,
                  const QMargins& frame, const QSize& minimum)
{
    if (saved && (saved->width() < minimum.width() || saved->height() < minimum.height()))
        saved.reset();
    const QSize room = available.marginsRemoved(frame).size();
    // For example, preferred 900x700 with margins (4,32,4,4) on 1024x768 leaves room of 1016x732,
    // so the size stays 900x700.
    const QSize size = (saved ? saved->size() : preferred).boundedTo(room).expandedTo(QSize(1, 1));
    const QSize framed = size.grownBy(frame);
    if (saved && saved->size() == size) {
        const QRect whole(saved->topLeft(), framed);
        if (available.contains(whole))
            return {saved->topLeft(), size};
    }
    // On (0,0,1024,768) the centre is (511,383). A 908x736 frame then gives (58,16).
    const QPoint centred =
        available.center() - QPoint(framed.width() / 2, framed.height() / 2) + QPoint(1, 1);
    // Integer halves can leave the frame a pixel off the free area: pull it back inside.
    const int x = std::clamp(centred.x(), available.left(), available.right() + 1 - framed.width());
    const int y = std::clamp(centred.y(), available.top(), available.bottom() + 1 - framed.height());
    return {QPoint(x, y), size};
}
