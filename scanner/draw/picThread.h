#ifndef PICTHREAD_H
#define PICTHREAD_H

#include <QImage>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

// One adjustment job: the picture and the operation to run on it (1 cool,
// 2 warm, 3 brightness and contrast, 4 grey scale, 5 saturation, 6 blur,
// 7 sharpen, 8 frame, 9 contrast; anything else leaves the picture as it is).
struct IMAGE_INFO
{
    QImage image;
    int type = 0;
    int value1 = 0;   // the operation's delta; brightness for type 3
    int value2 = 0;   // sharpness for type 3
};

// The image-adjustment worker: a queue of jobs processed oldest first on the
// worker's thread, each result reported by ShowPicInDebugDlg. The picture
// operations work on copies and leave their input unchanged.
class picThread : public QThread
{
    Q_OBJECT
public:
    picThread();
    ~picThread() override;

    // Queues a job; the picture is deep-copied, so the caller's buffer may go
    // away at once. Called on the UI thread.
    void InsertImg(IMAGE_INFO &info);

    // Runs the operation info->type names and replaces info->image.
    void ProcessImg(IMAGE_INFO *info);

    // Each returns a new picture that the caller owns.
    QImage *AlgoCool(int delta, QImage *image);
    QImage *AlgoWarm(int delta, QImage *image);
    QImage *AlgoGreyScale(int delta, QImage *image);
    QImage *AlgoSaturation(int delta, QImage *image);
    QImage *AlgoBlur(int delta, QImage *image);
    QImage *AlgoSharpen(int delta, QImage *image);
    QImage *AlgoDrawFrame(int delta, QImage *image);
    QImage *AdjustContrast(int delta, QImage *image);
    QImage AlgoLight(int light, int contrast, QImage image);

    // high when value > high, else the larger of low and value.
    int Bound(int low, int value, int high);

    // The loop of run() goes on while this is true; clear it before quit().
    std::atomic<bool> bRun;

signals:
    void ShowPicInDebugDlg(QImage img);

protected:
    void run() override;

private:
    QList<IMAGE_INFO> listImageInfo; // new jobs at the front, taken from the back
    QMutex mutexImage;
};

#endif // PICTHREAD_H
