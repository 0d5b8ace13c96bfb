#ifndef FORMCACELSCAN_H
#define FORMCACELSCAN_H

#include <QWidget>

class Ui_formCacelScan;

// The window that asks the user to wait while a scan is being cancelled;
// one per process, an ordinary framed window with one label.
class formCacelScan : public QWidget
{
    Q_OBJECT
public:
    // The one window, created hidden on first use.
    static formCacelScan *getInstance();
    ~formCacelScan() override;

private:
    explicit formCacelScan(QWidget *parent);
    void initLanguageShow();

    Ui_formCacelScan *ui;
};

#endif // FORMCACELSCAN_H
