#ifndef PICTHREAD_H
#define PICTHREAD_H

#include <QImage>
#include <QList>
#include <QMutex>
#include <QThread>
#include <atomic>

// One picture-adjustment job.
struct IMAGE_INFO
{
    QImage image;
    int type = 0;
    int value1 = 0;
    int value2 = 0;
};

// Image-adjustment worker thread with a queue of jobs.
//
// This first stage is what the main window constructs and stops; the
// picture operations come later.
class picThread : public QThread
{
    Q_OBJECT
public:
    picThread();
    ~picThread() override;

    // Cleared by the owner before it quits and waits for the thread.
    std::atomic<bool> bRun{true};

signals:
    void ShowPicInDebugDlg(QImage img);

protected:
    void run() override;

private:
    QList<IMAGE_INFO> listImageInfo;
    QMutex mutexImage;
};

#endif // PICTHREAD_H
