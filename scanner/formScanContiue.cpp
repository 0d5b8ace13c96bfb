#include "formScanContiue.h"

#include <QCoreApplication>

static formScanContiue *m_instance = nullptr;

formScanContiue *formScanContiue::getInstance()
{
    if (!m_instance) {
        m_instance = new formScanContiue(nullptr);
        // No parent: the window ends with the application's event loop.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_instance, [] {
            delete m_instance;
            m_instance = nullptr;
        });
    }
    return m_instance;
}

formScanContiue::formScanContiue(QWidget *parent) : QWidget(parent) {}

void formScanContiue::loadStyle(const QString &path)
{
    Q_UNUSED(path);
}

void formScanContiue::initLanguageShow() {}

void formScanContiue::on_btnScanYes_clicked()
{
    close();
    emit sendUiChooseResult(QStringLiteral("scanContinue"));
}

void formScanContiue::on_btnScanNo_clicked()
{
    close();
    emit sendUiChooseResult(QStringLiteral("scanEnd"));
}
