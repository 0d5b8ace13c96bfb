/*
 * Test helpers for the ID-card, duplex and cancel tests: a timer-driven answerer that records and
 * answers each visible tips prompt, a writer of one-colour pictures, and a per-channel colour
 * comparison with a fixed tolerance.
 */
#include "scanStepsFixture.h"

#include "formScanTips.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

namespace {
constexpr int kPollMs = 20;
constexpr int kColourTolerance = 64;
} // namespace

TipsAnswerer::TipsAnswerer(Action a) : action(a), timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, [this] { poll(); });
    timer->start(kPollMs);
}

void TipsAnswerer::poll()
{
    formScanTips *tips = formScanTips::getInstance();
    if (!tips->isVisible())
        return;
    auto *label = tips->findChild<QLabel *>(QStringLiteral("label"));
    shown << (label ? label->text() : QString());
    if (action == Confirm)
        tips->findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
    else
        tips->close();
}

QString writeSolidPicture(const QString &path, int width, int height, const QColor &colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    // Empty string when save fails, for instance for an unknown suffix or a missing folder;
    // callers check isEmpty.
    return picture.save(path) ? path : QString();
}

bool nearColour(const QColor &seen, const QColor &colour)
{
    // Inclusive bound of 64 per channel: (255,0,0) against (191,0,0) passes, against (190,0,0) it
    // does not.
    return std::abs(seen.red() - colour.red()) <= kColourTolerance &&
           std::abs(seen.green() - colour.green()) <= kColourTolerance &&
           std::abs(seen.blue() - colour.blue()) <= kColourTolerance;
}
