/*
 * Reads the start-up options from the configuration into text fields, and apply() then hands them
 * to wekCommon. read has to run first, because apply uses only the stored texts. Skin type and
 * logo are turned into a skin number through a small rule table, and the log switches are judged
 * by kivcfg::isOn with their own keys.
 */
#include "startupSettings.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"

namespace {
struct SkinRule
{
    const char *skinType; // upper-cased [Language] UiSkinType
    // Compared after upper-casing the configured logo; a null entry matches any logo, an empty one
    // included.
    const char *logo;     // upper-cased [Language] UiLogo; nullptr: any
    // The number passed to wekCommon::setUiSkinType.
    int skin;
};

// First matching row decides; anything else is the blue skin.
const SkinRule kSkinRules[] = {
    {"BLUE", nullptr, 0},
    {"RED", "KIV", 1},
    {"RED", nullptr, 2},
};
// Used for an empty or unknown skin type.
constexpr int kDefaultSkin = 0;
} // namespace

void startupSettings::read(AppConfig &config)
{
    logManage = kivcfg::read(config, kivcfg::LogManage);
    KIV_LOG_CONSOLE("strLogManage is  {}", logManage);

    uiShow = kivcfg::read(config, kivcfg::UiShow);
    uiShowUseQss = kivcfg::read(config, kivcfg::UiShowUseQss);
    logUseSysTempPathText = kivcfg::read(config, kivcfg::LogUseSysTempPath);
    uiSkinType = kivcfg::read(config, kivcfg::UiSkinType);
    uiLogo = kivcfg::read(config, kivcfg::UiLogo);

    cfgFileUseSysTempPath = kivcfg::read(config, kivcfg::CfgFileUseSysTempPath);
    autoShowJpg = kivcfg::read(config, kivcfg::AutoShowJpg);
    autoShowPdf = kivcfg::read(config, kivcfg::AutoShowPdf);
    dpi1200 = kivcfg::read(config, kivcfg::Dpi1200);
}

void startupSettings::apply() const
{
    // Only a true value sets the flag; false leaves wekCommon's setting as it was.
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
    return kivcfg::isOn(kivcfg::LogManage, logManage);
}

bool startupSettings::logUseSysTempPath() const
{
    return kivcfg::isOn(kivcfg::LogUseSysTempPath, logUseSysTempPathText);
}

// Both inputs are compared in upper case, and rows are tried in order: "red" with the second row's
// logo gives 1, "Red" with any other logo gives 2, "blue" gives 0, and an unknown type falls
// through to kDefaultSkin.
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
