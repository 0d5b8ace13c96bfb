#ifndef SCANSTEPSFIXTURE_H
#define SCANSTEPSFIXTURE_H

// Helpers of the ID-card, manual duplex and cancel tests: a user who answers
// the tips window, and solid-colour pictures.
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Watches the tips window and answers each prompt: with its button, or by
// closing the window another way. Records the tip of every prompt.
class TipsAnswerer : public QObject
{
public:
    enum Action { Confirm, CloseOtherwise };
    explicit TipsAnswerer(Action action = Confirm);
    Action action;
    QStringList shown;

private:
    void poll();
    QTimer *timer;
};

// Writes a solid picture (format from the suffix); empty path on failure.
QString writeSolidPicture(const QString &path, int width, int height, const QColor &colour);

// The colours are near each other, allowing for JPEG losses at quality 50.
bool nearColour(const QColor &seen, const QColor &colour);

#endif // SCANSTEPSFIXTURE_H
