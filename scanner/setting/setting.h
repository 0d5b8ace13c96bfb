#ifndef SETTING_H
#define SETTING_H

#include "kivScannerParam.h"
#include "setting/regionGeometry.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class setting;
}
class AppConfig;
class QComboBox;
class QLabel;
class QMenu;
class QMouseEvent;
class framelessWindow;
class messagePresenter;
struct kivConfigKey;
struct pictureFit;

// The output file-name switches: append the date, the time, a picture number.
struct PicNameInfos
{
    bool bDate;
    bool bTime;
    bool bPicNum;
};

// The texts the panel's code shows, in the language last filled in
// (`strLanguage`). The form's own texts come from the translator instead.
struct stSetUiLanguageShow
{
    QString strLanguage;
    QString strFeeder;
    QString strPlaten;
    QString strAuto;
    QString strSkipBlankPage;
    QString strNone;
    QString strFullColor;
    QString strGrayscale;
    QString strMonochrome;
    QString strPageTip;
    QString strWarn;
    QString strNoConfigFile;
    QString strDelete;
    QString strSave;
    QString strText;
    QString strMsg600dpiColor;
    QString strMsgMonoPdf;
    QString strMsgLegalFeeder;
    QString strMsgScanJpgFirst;
    QString strInvoice;
    QString strInvoiceLandscape;
    QString strSimplex;
    QString strDuplex;
    QString strDuplexManual;
    QString strEncryptPdf;
    QString strCompactPdf;
    QString strSearchablePdf;
    QString strYes;
    QString strNo;
    QString strCancel;
    QString strClearPicsAsk;
    QString strSelectFolder;
    QString strPdfPwdRule;
    QString strJoinPictureUnreadable;
};

// Fills the table with one language's column: "english", "russian", and
// Chinese for every other tag.
void fillSetUiLanguageShow(stSetUiLanguageShow &texts, const QString &language);

// The scan settings panel, one per process: a frameless window whose scan
// tab offers the scan parameters the current device family can take. A
// choice goes at once into the main window's two scan records (protocol
// words and display words) and into the scan-settings file.
//
// The class is split by concern: setting.cpp (window, init), setting_texts,
// setting_tables (value tables, redisplay), setting_persist (file writers,
// apply), setting_rules (device capability rules), setting_handlers (choice
// handlers), setting_papersize, setting_hb7, setting_frame, and one file per
// tab concern: setting_naming, setting_options, setting_switches,
// setting_pdfjoin (system tab), setting_preview, setting_crop (preview tab),
// setting_testtab, setting_region (test tab). The canvas geometry is in
// pictureFit and regionGeometry.
class setting : public QWidget
{
    Q_OBJECT
    friend class settingTestAccess;

public:
    // Created hidden on first use; deleted when the application quits.
    static setting *getInstanceEx();
    // A second, separate panel; nothing in the program uses it.
    static setting *getInstance();
    ~setting() override;

    // (Re-)initialises the panel for a device. A non-empty output folder
    // (the first call) also loads the texts and the system-tab options.
    bool init(const QString &strOutPath, const QString &strDevInfo);

    // The self-test region and the two colour deviations of the test tab.
    bool getScanTestRoi(QRect &rect);
    QList<QString> getScanTestPar();

    // Applies a style-sheet file to the panel (see common/loadStyle.h).
    void loadStyle(const QString &path);

    void setIsHB7(bool bIsHB7);
    bool getIsHB7() const;

    // Every box of the panel is shown through this presenter.
    void setMessagePresenter(std::unique_ptr<messagePresenter> presenter);

    // Asks for a folder: (parent, caption, starting folder) -> the chosen
    // folder, empty when cancelled. The directory dialog unless replaced.
    using folderChooser = std::function<QString(QWidget *, const QString &, const QString &)>;
    void setFolderChooser(folderChooser chooser);

    // Names of the changed parameter handed to checkIsSupport600dpi, and the
    // duplex word of manual duplex (the records carry "simplex" meanwhile).
    static const QString IS_DUPLEX_MANUAL;
    static const QString IS_COLOR_MODE;
    static const QString IS_RESOLUTION;
    static const QString IS_FILE_FORMAT;

signals:
    void sendScanSetting(pScannerParam paramEn, pScannerParam paramCh);
    void sendCutRoi(QRect rec, QSize size);
    void sendPicName(QString str, PicNameInfos picInfos);
    void setScanBtnUse(bool bUse);
    void sendTestMode(bool bIsTestMode);
    void sigStartPushScan(bool bPushScan);
    void sigLanguageShow(int iShow);
    void sigSendSetErrMsg(QString str);
    void sigScanTips(bool bIdScan);
    void sigSetUiScanDoblueManual(bool bDo, QString strFileFormat);

public slots:
    void getScanParCh(pScannerParam param);
    void getScanParEn(pScannerParam param);
    void getScanSetThenShow(pScannerParam paramEn, pScannerParam paramCh);
    void slotSetPushScan(bool bWork);
    void slotSetScanContinue(bool bSet);
    void slotShowScanCounts(QString strSubFix, bool bAdd);
    void slotSetUiIDScanEnabled(bool bEnabled);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    // Scan tab: each receives the text of the newly selected entry.
    void on_comColorMode_currentIndexChanged(const QString &text);
    void on_comOriginalSource_currentIndexChanged(const QString &text);
    void on_comOriginalSize_currentIndexChanged(const QString &text);
    void on_comResolution_currentIndexChanged(const QString &text);
    void on_comExposureMode_currentIndexChanged(const QString &text);
    void on_comExposureLevel_currentIndexChanged(const QString &text);
    void on_comDuplexMode_currentIndexChanged(const QString &text);
    void on_comDuplexDir_currentIndexChanged(const QString &text);
    void on_comCompression_currentIndexChanged(const QString &text);
    void on_comCompressionRatio_currentIndexChanged(const QString &text);
    void on_comFileFormat_currentIndexChanged(const QString &text);
    void on_comSpecialMode_currentIndexChanged(const QString &text);
    void on_comImpermeability_currentIndexChanged(const QString &text);
    void on_comOriginalMedium_currentIndexChanged(const QString &text);
    void on_comPlatenScan_currentIndexChanged(const QString &text);
    void on_btnScanArgsSet_clicked();

    // System tab.
    void on_btnSysSet_clicked();
    void on_checkBoxDate_clicked();
    void on_checkBoxTime_clicked();
    void on_checkBoxPicNum_clicked();
    void on_leSysSetFileName_textChanged(const QString &text);
    void on_cbLanguage_currentIndexChanged(int index);
    void on_comSkin_currentIndexChanged(int index);
    void on_chLogManage_clicked();
    void on_btnLogOut_clicked();
    void on_chPushScan_clicked();
    void on_cbIDScan_clicked();
    void on_btnCovertToPdf_clicked();
    void on_btnClearAllPics_clicked();

    // Preview and test tabs.
    void on_btnGetRoi_clicked();
    void on_btnCancelRoi_clicked();
    void on_btnGetTestPicRoi_clicked();
    void on_btnGetPreview_clicked();
    void on_btnClearPreview_clicked();
    void on_btnGetTestPic_clicked();
    void on_btnGetTestPicRoiNot_clicked();
    void on_chTestMode_clicked();

    // Title bar.
    void onMinimizeClicked();
    void onMaximizeClicked();
    void onCloseClicked();

    // The preview's context menu: cut-out saving.
    void saveROIImage();

private:
    explicit setting(QWidget *parent);

    // Texts, skin, system-tab options and preview pane.
    void initLanguageShow();
    bool initLogManage();
    void initPreViewerUi();
    void applySkin(int skin);

    // Value tables and the redisplay from the scan record.
    void clearAllMaps();
    void initSetUiShowEn();
    bool initScanSetUiShowComn();
    void showRecordedChoice(QComboBox *combo, int index, bool offered);
    void initSetUiShow();
    void initHB7SetUiShow();
    bool initScanSetUiShow();
    void fillFormTables();
    void fillFileFormatChoices();

    // The scan-settings file.
    bool writeScanSetFile(const std::function<void(AppConfig &)> &write, bool boxOnFailure);
    bool saveScanSetUiParamStr(QString key, QString value);
    bool saveScanSetUiParamBool(QString key, bool value);
    bool saveScanSetUiParamInt(QString key, int value);

    // Device capability rules.
    void checkIsSupport600dpi(QString changed);
    void checkIsSupportBlackJpg(bool showMsg);
    bool checkIsMultiScan(QString name);
    bool checkIsWZModeScan();
    void set1200Dpi(bool on);

    // Paper-size kind and the Hb7-family choices.
    int checkIsOriSizeNew();
    bool checkIsOriSizeNewDuplex();
    void initHB7SetUiShowEn();
    void fillHb7Sizes(int sizeKind);
    bool keepOffered(const QMap<QString, int> &table, QString KivScannerParam::*field, const QString &fallback,
                     const QString &key);

    // Helpers of the choice handlers.
    void recordText(QString KivScannerParam::*field, const QString &value);
    bool onPlainChoice(QComboBox *combo, const QMap<QString, int> &map, const QString &text,
                       QString KivScannerParam::*field, const QString &key);
    void selectValue(QComboBox *combo, const QMap<QString, int> &map, const QString &value);
    void selectValue(QComboBox *combo, const QMap<int, int> &map, int value);
    void showNoConfigFileBox(const QString &path);
    bool takePdfPassword();
    // A modal warning question with Yes and No in the panel's language.
    bool askYesNo(const QString &title, const QString &text);

    // System tab: naming, options of the main configuration file, joining.
    void checkPicName();
    // Writes one entry of the main configuration file; a file that cannot be
    // opened is reported in a box and nothing is written.
    bool writeMainOption(const kivConfigKey &entry, const QString &value);
    bool checkIsAllJpg(int n);
    void exportLogs(const QString &folder);

    // Preview tab.
    // Shows the picture scaled into the label: the view picture replaced,
    // both factors set, the shared width-fit flag set for a width fit.
    pictureFit showFitted(const QImage &picture, QLabel *label, std::unique_ptr<QPixmap> &view, double &factorW,
                          double &factorH);
    void setPreviewButtonsEnabled(bool enabled);
    void initPreScanParam();
    void waitForPreScanFinish(const QFuture<QVector<QString>> &future);
    void showPrePic();
    void showPreviewPicture();
    // The shown preview fitted again to its canvas's new size.
    void refitPreview();

    // Test tab and the region editor.
    // Self-test mode on or off as chTestMode shows it: the main window first,
    // then IsTestModel in the main configuration file.
    void applyTestMode();
    void paintEventViewTest();
    void paintEventPreView();
    void mousePressEventCut(QMouseEvent *event);
    void mouseMoveEventCut(QMouseEvent *event);
    void mouseReleaseEventCut(QMouseEvent *event);
    int region(const QPoint &point);
    void paintRect(const QPoint &point);
    void moveRect(const QPoint &point);
    void scaleRect(const QPoint &point);
    // The same gestures over the test canvas (nothing forwards events to it).
    void mousePressEventCutTest(QMouseEvent *event);
    void mouseMoveEventCutTest(QMouseEvent *event);
    void mouseReleaseEventCutTest(QMouseEvent *event);
    int regionTest(const QPoint &point);
    void paintRectTest(const QPoint &point);
    void moveRectTest(const QPoint &point);

    void alignScanSetColumns();

    // Frame and size adaptation.
    struct DpiFit
    {
        int width;
        int height;
        double scaleX;
        double scaleY;
    };
    static double dpiScale(double dpi);
    static DpiFit fitToScreen(double dpi, QSize desktop, QSize current);
    int CalCursorCol(QPoint pt);
    int CalCursorPos(QPoint pt, int col);
    void setCursorShape(int zone);
    void refreshDPI();
    // The size adaptation for a screen of this logical DPI.
    void fitToDpi(double dpi);
    void changeObjectSize(const QObject &obj, double x, double y);
    void changeObjectSize(const QObject &obj, double x);

    Ui::setting *ui;
    std::unique_ptr<messagePresenter> boxes;
    framelessWindow *frame = nullptr;

    // The device of the last init.
    QString strDeviceInfo;
    QString strConnectType;
    QString strUsbId;
    bool bIsHB7 = false;
    bool bIsWzMode = false;
    int iSystemType = 0;

    // The main window's records once handed over; until then the two
    // placeholders, which the panel owns.
    KivScannerParam placeholderEn;
    KivScannerParam placeholderCh;
    pScannerParam pScanParamEn = nullptr;
    pScannerParam pScanParamCh = nullptr;
    // Shared with a running preview task, which keeps it alive when an init
    // drops the panel's pointer meanwhile.
    std::shared_ptr<KivScannerParam> pScanParamPreview;
    QString DuplexModeTmp;

    QString strOutPath;
    QString strPicNamePrefix;
    PicNameInfos picNameInfos{true, true, true};
    stSetUiLanguageShow stLanShow;
    // The exposure-mode items of the form in the display language: the
    // general choices put them back after an Hb7 set-up reduced the list.
    QStringList listExposureModeItems;
    int iTestTabMoves = 0;
    // The skin choice writes only once the text set-up has chosen its entry.
    bool bTextsReady = false;
    folderChooser chooseFolder;

    // Preview: the produced files, the first at full size and as shown.
    QVector<QString> vecPreviewFiles;
    QImage imagePreview;
    std::unique_ptr<QPixmap> viewPixmap;
    double dViewFactorW = 0.0;
    double dViewFactorH = 0.0;
    int heiOutUp = 0;
    int heiOutDown = 0;
    bool bWidthFit = false;
    QMenu *pPreviewMenu = nullptr;

    // Crop region over the preview; nothing in the program edits it.
    QRect m_roiRect;
    QPoint m_paintStartPoint;
    QPoint m_moveStartPoint;
    bool bPainting = false;
    bool bMoving = false;
    bool bScaling = false;
    EmDirection emCurDirection = DIR_NONE;
    Qt::MouseButtons dragButton = Qt::LeftButton;
    bool bKylinV10Sp1 = false;

    // Test tab: sample picture, its view, the region in view and picture pixels.
    QString strTestPicPath;
    QImage imageTest;
    std::unique_ptr<QPixmap> testViewPixmap;
    double dTestFactorW = 0.0;
    double dTestFactorH = 0.0;
    QRect m_roiRectTest;
    QPoint testStartPoint;
    QPoint testPressPoint;
    bool bTestPainting = false;
    bool bTestMoving = false;
    QRect rectTestInPicture;
    QColor colorTestFrame;

    // Protocol value -> combo index, one value per index.
    QMap<QString, int> mapColorMode;
    QMap<QString, int> mapOriginalSource;
    QMap<QString, int> mapOriginalSize;
    QMap<int, int> mapResolution;
    QMap<QString, int> mapDuplexMode;
    QMap<QString, int> mapFileFormat;
    QMap<QString, int> mapExposureMode;
    QMap<int, int> mapExposureLevel;
    QMap<QString, int> mapCompression;
    QMap<QString, int> mapCompressionRatio;
    QMap<QString, int> mapRotation;
    QMap<QString, int> mapDuplexDir;
    QMap<QString, int> mapSpecialMode;
    QMap<QString, int> mapImpermeability;
    QMap<QString, int> mapOriginalMedium;
    QMap<QString, int> mapNextScanDialog;
};

#endif // SETTING_H
