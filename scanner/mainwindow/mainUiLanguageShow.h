#ifndef MAINUILANGUAGESHOW_H
#define MAINUILANGUAGESHOW_H

#include <QString>

// The main window's user-visible texts in the display language, filled once
// at start-up (MainWindow::initLanguageShow) and read-only afterwards.
struct stMainUiLanguageShow
{
    QString strScan;
    QString strScanEnd;
    QString strScanning;
    QString strPage;
    QString strDeviceState;
    QString strErrState;
    QString strPaperSize;
    QString strTonerVolumn;
    QString strDeviceOffline;
    QString strPdfPwdRule;
    QString strDisconnect;
    QString strNone;
    QString strRun;
    QString strDown;
    QString strIdle;
    QString strWarn;
    QString strSleep;
    QString strType;
    QString strBlack;
    QString strCyan;
    QString strMagenta;
    QString strYellow;
    QString strPlaten;
    QString strFeeder;
    QString strScale;
    QString strInsert;
    QString strTip;
    QString strUsbUnplugged;
    QString strOpen;
    QString strFail;
    QString strMessage;
    QString strCheckConnect;
    QString strSelectFolder;
    QString strNoWritePermission;
    QString strClientVersion;
    QString strServiceVersion;
    QString strNoFind;
    QString strOriImage;
    QString strPdfDoubleClick;
    QString strTooManyPictures;
    QString strNoFiles;
    QString strSaveFailed;
    QString strPictureSavedIn;
    QString strNoScanFileOrReader;
    QString strCreate;
    QString strSetParamFirst;
    QString strChooseSaveName;
    QString strConfigFile;
    QString strFileFail;
    QString strOpenConfigFail;
    QString strCreatingOcr;
    QString strScanImageFirst;
    QString strFileNotExist;
    QString strInputCanceled;
    QString strEmptyPhotosAsk;
    QString strCancelScanFailed;
    QString strPushScanDisconnect;
    QString strPushScanComplete;
    QString strSaveIn;
    QString strFileGenFailed;
    QString strFileCreateIn;
    QString strNoImagesLoaded;
    QString strScanTime;
    QString strOpenPicFail;
    QString strNotSaveOptions;
    QString strYes;
    QString strNo;
    QString strCancel;
    QString strOpenFailNotSupport;
    QString strFileNotSupported;
    QString strGetStatusFail;
    QString strGetConfigFail;
    QString strHasPaper;
    QString strPaperless;
    QString strIdFront;
    QString strIdBack;
    QString strPutReverse;
    QString strNotConnected;
    QString strCreatingOcr2;
    // What a failure box says went wrong, and why.
    QString strOfdNotMade;
    QString strReasonNoPictures;
    QString strReasonUnreadable;
    QString strReasonNotWritten;
    QString strReasonFolderNotMade;
    QString strReasonOcrData;
    QString strReasonNoMemory;
    QString strReasonNoFolder;
    QString strReasonNoMemoryTurn;
    // A picture refused from its headers as beyond what a page may cost.
    QString strPicTooLarge;
};

// Fills every text in the language of the word ("english", "russian";
// any other word gives Chinese).
void fillMainUiTexts(stMainUiLanguageShow &texts, const QString &languageWord);

// The why of a failure box: the reason, then the file it concerns and the
// system's words for the fault, each on a line of its own when given.
QString failureDetail(const QString &reason, const QString &path = QString(), const QString &cause = QString());

#endif // MAINUILANGUAGESHOW_H
