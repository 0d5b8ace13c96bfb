/*
 * Builds and shows, on demand, a fixed-size searching window with a translated label beside a
 * running spinner. Through the layouts, every part ends up owned by the window. The guarded
 * pointers become null when the window deletes them, so deleUI and the destructor can run in
 * either order without freeing anything twice.
 */
#include "QProgressWidget.h"

#include "QProgressIndicator.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 180;
} // namespace

QProgressWidget::QProgressWidget(QObject *parent) : QObject(parent) {}

QProgressWidget::~QProgressWidget()
{
    // Widgets are taken out of their layout before deletion; pointers already nulled by the
    // window's deletion skip this step.
    if (labelText) {
        if (layoutText)
            layoutText->removeWidget(labelText);
        delete labelText;
    }
    delete layoutText;
    if (spinner) {
        if (layoutFrame)
            layoutFrame->removeWidget(spinner);
        delete spinner;
    }
    delete layoutFrame;
    delete frame;
    delete mainWindow;
}

void QProgressWidget::createUI()
{
    mainWindow = new QMainWindow;
    spinner = new QProgressIndicator;
    frame = new QFrame;
    layoutText = new QVBoxLayout;

    labelText = new QLabel;
    labelText->setFont(QFont(QStringLiteral("黑体"), 15, QFont::Normal, false));
    layoutText->addWidget(labelText);

    layoutFrame = new QHBoxLayout(frame);
    layoutFrame->addLayout(layoutText);
    layoutFrame->addWidget(spinner);
    spinner->startAnimation();

    // The texts are set while the UI language's translator is in place.
    uiTranslator::applyWith(wekCommon::getLanguageShow(), [this] {
        labelText->setText(tr("正在查找设备......"));
        mainWindow->setWindowTitle(tr("查找"));
    });
    mainWindow->setFixedWidth(kWindowWidth);
    mainWindow->setFixedHeight(kWindowHeight);
    mainWindow->setCentralWidget(frame);
    mainWindow->show();
}

void QProgressWidget::showUI()
{
    if (mainWindow)
        mainWindow->show();
}

void QProgressWidget::hideUI()
{
    if (mainWindow)
        mainWindow->hide();
}

void QProgressWidget::deleUI()
{
    if (!mainWindow)
        return;
    mainWindow->hide();
    delete mainWindow;
}
