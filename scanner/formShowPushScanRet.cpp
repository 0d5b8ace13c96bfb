/*
 * Runs the push scan results window: a frameless list of delivered file paths with a running
 * count, plus lines for pushes that were not stored or were refused. The constructor picks the
 * texts for the configured language and keeps them in members. Every add method writes its line
 * through appendLine, but only addPicPath raises iFileCount and rewrites the count field. Mouse
 * events and the minimise and maximise buttons go to a framelessWindow with its default options,
 * and applySkin sets one joined style sheet for the blue or red skin.
 */
#include "formShowPushScanRet.h"
#include "ui_formShowPushScanRet.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/uiTranslator.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The count line is prefix, number and suffix joined with nothing between them; the other three
// members are patterns for QString::arg.
struct WindowTexts
{
    QString prefix;
    QString suffix;
    QString notStored;      // %1 name, %2 reason
    QString folderNotMade;  // %1 name, %2 folder, %3 reason
    QString refused;        // %1 peer, %2 device
};

// Only an exact match with the English or Russian setting picks those texts; any other value, an
// empty one included, gets the Chinese texts.
WindowTexts textsFor(const QString &language)
{
    if (language == IS_ENGLISH_SHOW)
        return {QStringLiteral("total generation"), QStringLiteral("Files"), QStringLiteral("Not saved: %1 (%2)"),
                QStringLiteral("Not saved: %1 (the folder %2 cannot be made: %3)"),
                QStringLiteral("Push from %1 refused: push scan serves %2")};
    if (language == IS_RUSSIAN_SHOW)
        return {QStringLiteral("Когенерация"), QStringLiteral("Файл"), QStringLiteral("Не сохранено: %1 (%2)"),
                QStringLiteral("Не сохранено: %1 (не удаётся создать папку %2: %3)"),
                QStringLiteral("Передача с %1 отклонена: push-сканирование обслуживает %2")};
    return {QStringLiteral("共生成"), QStringLiteral("个文件"), QStringLiteral("未保存：%1（%2）"),
            QStringLiteral("未保存：%1（无法创建文件夹 %2：%3）"),
            QStringLiteral("已拒绝来自 %1 的推扫描：推扫描服务的设备是 %2")};
}

} // namespace

// Kept at file scope, outside any namespace, because Q_INIT_RESOURCE cannot be used inside one. It
// runs before setupUi so the form's resources are loaded.
static void initPushScanRetResources()
{
    Q_INIT_RESOURCE(pushScanRet);
}

formShowPushScanRet::formShowPushScanRet(QWidget *parent)
    : QWidget(parent), ui(new Ui::formShowPushScanRet), iSkin(wekCommon::getUiSkinType())
{
    initPushScanRetResources();
    ui->setupUi(this);
    const QString language = wekCommon::getLanguageShow();
    uiTranslator::applyWith(language, [this] { ui->retranslateUi(this); });

    // The window is centred on the primary screen. With no screen it stays where it is. For
    // example, on a 1920x1080 screen (centre 959,539) a 600x400 window (centre 299,199) moves to
    // (660, 340).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    const WindowTexts texts = textsFor(language);
    strCountPrefix = texts.prefix;
    strCountSuffix = texts.suffix;
    strNotStored = texts.notStored;
    strFolderNotMade = texts.folderNotMade;
    strRefused = texts.refused;
    iFileCount = 0;

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(ui->btnMin, &QPushButton::clicked, this, &formShowPushScanRet::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &formShowPushScanRet::onMaximizeClicked);
    connect(ui->btnQuit, &QPushButton::clicked, this, &formShowPushScanRet::onQuitClicked);
    // Default options: edge resizing, title drag and double click, mouse
    // tracking for the window and its title bar, no trace lines.
    frame = new framelessWindow(this, ui->wiTitle);
    applySkin(iSkin);
}

formShowPushScanRet::~formShowPushScanRet()
{
    delete ui;
}

// The count field is replaced after each file. With the English texts, the third file shows "total
// generation3Files".
void formShowPushScanRet::addPicPath(QString path)
{
    ++iFileCount;
    appendLine(path);
    strCountLine = strCountPrefix + QString::number(iFileCount) + strCountSuffix;
    ui->teFileCounts->setText(strCountLine);
}

// Lines are added, but neither iFileCount nor the count field changes.
void formShowPushScanRet::init(QVector<QString> paths)
{
    for (const QString &path : paths)
        appendLine(path);
}

// The multi-argument arg fills all placeholders in one pass, so a % sign inside a name is not
// replaced again.
void formShowPushScanRet::addNotStored(const QString &name, const QString &reason)
{
    appendLine(strNotStored.arg(name, reason));
}

void formShowPushScanRet::addFolderNotMade(const QString &name, const QString &folder, const QString &reason)
{
    appendLine(strFolderNotMade.arg(name, folder, reason));
}

void formShowPushScanRet::addRefused(const QString &peer, const QString &device)
{
    appendLine(strRefused.arg(peer, device));
}

// The cursor is moved to the end first so each line is appended whatever the user selected. A new
// block is started only when the list already has text, so there is no empty first line.
// insertText adds the line as plain text, and the list then scrolls to show it.
void formShowPushScanRet::appendLine(const QString &line)
{
    QTextEdit *list = ui->tePushFilePaths;
    list->moveCursor(QTextCursor::End);
    QTextCursor cursor = list->textCursor();
    if (!list->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    list->setTextCursor(cursor);
    list->ensureCursorVisible();
}

// The list is emptied and the count restarts, so the next file is counted as 1.
void formShowPushScanRet::on_btnExit_clicked()
{
    ui->tePushFilePaths->clear();
    iFileCount = 0;
    close();
}

void formShowPushScanRet::onQuitClicked()
{
    close();
}

void formShowPushScanRet::onMinimizeClicked()
{
    frame->minimize();
}

void formShowPushScanRet::onMaximizeClicked()
{
    frame->toggleMaximized();
}

// Skin 1 only logs and returns, leaving the designed styles. Numbers other than 0, 1 and 2 change
// nothing. Skin 0 adds the blue rules and skin 2 the red ones, after the two rules that all of
// them share.
void formShowPushScanRet::applySkin(int skin)
{
    if (skin == 1) {
        KIV_LOG_INFO("skin use red");
        return;
    }
    if (skin != 0 && skin != 2)
        return;
    QStringList rules = {
        QStringLiteral("#formShowPushScanRet,#tePushFilePaths{border-radius: 8px;}"),
        QStringLiteral("#formShowPushScanRet{border-image: url(:/ui/blue/listUi.png);border-radius: 8px;}"),
    };
    if (skin == 0) {
        rules << QStringLiteral("#btnExit{background-color:rgb(255, 255, 255);color:rgb(29, 137, 239);"
                                "border: 2px solid;border-color:rgb(29, 137, 239);}")
              << QStringLiteral("#btnExit:hover{color:rgb(255, 255, 255);background-color:rgb(29, 137, 239);}")
              << QStringLiteral("#btnExit:pressed{color:rgb(255, 255, 255);background: qlineargradient("
                                "x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);}")
              << QStringLiteral("#wiTitle{background-color:rgb(255, 255, 255);border-top-right-radius:8px;"
                                "border-top-left-radius:8px;}")
              << QStringLiteral("#laTitleName{border-image: url(:/ui/blue/scanner-16.png);}")
              << QStringLiteral("#btnQuit{border-image: url(:/ui/blue/quit-16.png);}")
              << QStringLiteral("#btnMax{border-image: url(:/ui/blue/max-16.png);}")
              << QStringLiteral("#btnMin{border-image: url(:/ui/blue/min-16.png);}")
              << QStringLiteral("#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
    } else {
        rules << QStringLiteral("#btnExit{background-color:rgb(255, 255, 255);color:rgb(226, 41, 17);"
                                "border: 2px solid;border-color:rgb(226, 41, 17);}")
              << QStringLiteral("#btnExit:hover{color:rgb(255, 255, 255);background-color:rgb(226, 41, 17);}")
              << QStringLiteral("#btnExit:pressed{color:rgb(0, 0, 0);background: qlineargradient("
                                "x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,stop:1#DF202A);}")
              << QStringLiteral("#laTitleTxt{color:rgb(255, 255, 255);}")
              << QStringLiteral("#wiTitle{background-color:rgb(241, 84, 53);border-top-right-radius:8px;"
                                "border-top-left-radius:8px;}")
              << QStringLiteral("#laTitleName{border-image: url(:/ui/red/scanner-16.png);}")
              << QStringLiteral("#btnQuit{border-image: url(:/ui/red/quit-16.png);}")
              << QStringLiteral("#btnMax{border-image: url(:/ui/red/max-16.png);}")
              << QStringLiteral("#btnMin{border-image: url(:/ui/red/min-16.png);}");
    }
    rules << QStringLiteral("#laFindTxt{border-color: rgb(255, 255, 255);}");
    // Every rule ends with a closing brace, so the rules are joined with no separator.
    setStyleSheet(rules.join(QString()));
}

// Presses, releases, double clicks and moves all go to frame, which resizes, drags and maximises
// the window.
void formShowPushScanRet::mousePressEvent(QMouseEvent *event)
{
    frame->mousePress(event);
}

void formShowPushScanRet::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

void formShowPushScanRet::mouseDoubleClickEvent(QMouseEvent *event)
{
    frame->mouseDoubleClick(event);
}

void formShowPushScanRet::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void formShowPushScanRet::paintEvent(QPaintEvent *)
{
    framelessWindow::paintBackground(this);
}
