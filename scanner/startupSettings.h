#ifndef STARTUPSETTINGS_H
#define STARTUPSETTINGS_H

#include <QString>

class AppConfig;

// The start-up switches of kivScanConfig.ini, read once by main and handed to
// the state store.
class startupSettings
{
public:
    // Reads groups Log, Language and Show, each key with its default.
    void read(AppConfig &config);
    // Passes the values to wekCommon, in start-up order.
    void apply() const;

    // File logging is on only for the exact text "Yes".
    bool logsOn() const;
    bool logUseSysTempPath() const;

    // Skin number from [Language] UiSkinType and UiLogo: 0 blue, 1 red with
    // the maker's logo, 2 red without it.
    static int skinNumber(const QString &skinType, const QString &logo);

    QString logManage;
    QString uiShow;
    QString uiShowUseQss;
    QString logUseSysTempPathText;
    QString uiSkinType;
    QString uiLogo;
    QString cfgFileUseSysTempPath;
    QString autoShowJpg;
    QString autoShowPdf;
    QString dpi1200;
};

#endif // STARTUPSETTINGS_H
