#include "startupSettings.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"

namespace {
struct SkinRule
{
    const char *skinType; // upper-cased [Language] UiSkinType
    const char *logo;     // upper-cased [Language] UiLogo; nullptr: any
    int skin;
};

// First matching row decides; anything else is the blue skin.
const SkinRule kSkinRules[] = {
    {"BLUE", nullptr, 0},
    {"RED", "KIV", 1},
    {"RED", nullptr, 2},
};
constexpr int kDefaultSkin = 0;
} // namespace

void startupSettings::read(AppConfig &config)
{
    config.beginGroup(QStringLiteral("Log"));
    logManage = config.ReadConfig(QStringLiteral("LogManage"), QStringLiteral("Yes"));
    config.endGroup();
    KIV_LOG_CONSOLE("strLogManage is  {}", logManage);

    config.beginGroup(QStringLiteral("Language"));
    uiShow = config.ReadConfig(QStringLiteral("UiShow"), QStringLiteral("chinese"));
    uiShowUseQss = config.ReadConfig(QStringLiteral("UiShowUseQss"), QStringLiteral("no"));
    logUseSysTempPathText = config.ReadConfig(QStringLiteral("LogUseSysTempPath"), QStringLiteral("no"));
    uiSkinType = config.ReadConfig(QStringLiteral("UiSkinType"), QStringLiteral("blue"));
    uiLogo = config.ReadConfig(QStringLiteral("UiLogo"), QStringLiteral("no"));
    config.endGroup();

    config.beginGroup(QStringLiteral("Show"));
    cfgFileUseSysTempPath = config.ReadConfig(QStringLiteral("CfgFileUseSysTempPath"), QStringLiteral("no"));
    autoShowJpg = config.ReadConfig(QStringLiteral("AutoShowJpg"), QStringLiteral("no"));
    autoShowPdf = config.ReadConfig(QStringLiteral("AutoShowPdf"), QStringLiteral("no"));
    dpi1200 = config.ReadConfig(QStringLiteral("Dpi1200"), QStringLiteral("no"));
    config.endGroup();
}

void startupSettings::apply() const
{
    if (logUseSysTempPath())
        wekCommon::setLogUseSysPath(true);
    wekCommon::setUiSkinType(skinNumber(uiSkinType, uiLogo));
    KIV_LOG_CONSOLE("strLanguage is  {}", uiShow);

    wekCommon::setCfgUse(cfgFileUseSysTempPath);
    wekCommon::setLanguageShow(uiShow);
    wekCommon::setUiQss(uiShowUseQss);
    wekCommon::setAutoShowJpg(autoShowJpg);
    wekCommon::setAutoShowPdf(autoShowPdf);
    wekCommon::setIsSuportDpi1200(dpi1200);
}

bool startupSettings::logsOn() const
{
    return logManage == QLatin1String("Yes");
}

bool startupSettings::logUseSysTempPath() const
{
    return logUseSysTempPathText.toUpper() == QLatin1String("YES");
}

int startupSettings::skinNumber(const QString &skinType, const QString &logo)
{
    const QString type = skinType.toUpper();
    const QString logoUpper = logo.toUpper();
    for (const SkinRule &rule : kSkinRules) {
        if (type != QLatin1String(rule.skinType))
            continue;
        if (!rule.logo || logoUpper == QLatin1String(rule.logo))
            return rule.skin;
    }
    return kDefaultSkin;
}
