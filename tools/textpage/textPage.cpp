/*
 * Renders text lines onto a white JPEG page with the first CJK font from a fixed list that exists
 * and registers with the application font database.
 */
#include "textPage.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace {

// The family of the first CJK font that loads, or an empty text.
QString cjkFamily()
{
    static const char *const kFonts[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    };
    // Files are tried in list order: a missing file is skipped, and one that fails to register (id
    // below zero) falls through to the next.
    for (const char *file : kFonts) {
        const QString path = QString::fromLatin1(file);
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0)
            return QFontDatabase::applicationFontFamilies(id).value(0);
    }
    return QString();
}

} // namespace

bool renderTextPage(const QString &path, const QStringList &lines, const QSize &size, int pixelSize)
{
    const QString family = cjkFamily();
    if (family.isEmpty())
        return false;
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // An empty list takes the else branch and saves a blank page.
    if (lines.size() == 1) {
        painter.drawText(page.rect(), Qt::AlignCenter, lines.first());
    } else {
        // Baselines are two pixel sizes apart; pixelSize 20 draws at x 80, y 120, 160, 200.
        const int step = pixelSize * 2;
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(pixelSize * 4, pixelSize * 6 + i * step, lines.at(i));
    }
    // Painting is ended before the image is saved.
    painter.end();
    return page.save(path, "JPEG", 90);
}
