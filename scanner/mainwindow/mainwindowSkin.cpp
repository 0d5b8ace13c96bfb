// The three skins of the main window as one rule table.
#include "mainwindowSkin.h"

#include <QString>

namespace {

// Column count of every declarations row; the skin index given to mainWindowSkinRules picks one
// column.
constexpr int kSkinCount = 3;

// One style-sheet rule per table row; rows are emitted in table order, so where two rows set the
// same property on the same widget the later one wins.
struct Rule
{
    // Comma-separated Qt style-sheet selector, possibly with a pseudo-state such as :hover or a
    // sub-control such as ::title.
    const char *selector;
    // Per skin (blue, red with logo, red): the declarations, nullptr when the
    // skin has no such rule. "%1" stands for the skin's image folder.
    const char *declarations[kSkinCount];
};

// Gives all three skins the same declarations pointer.
#define SAME(d) {d, d, d}
// Adjacent literals join at compile time; the "%1" left before the file name is later replaced by
// the skin's folder, so IMAGE("quit.png") under skin 0 becomes border-image:
// url(:/ui/blue/quit.png);.
#define IMAGE(file) "border-image: url(%1" file ");"

// Marks the scan button's colour rule, which follows the display language.
const char kScanColours[] = "";

// Selector list shared by two status rows: the first carries the blue and red-with-logo
// declarations, the second only the plain red skin's, so that skin's status rule comes after the
// table and group-title rules.
const char kStatusFields[] =
    "#tePageSizePlaten,#textEditPicPath,#teTrayStatus,#lineCartridgesStatus,#lineWorkStatus,"
    "#lineErrorStatus,#lineEditScanTime";
// Used by skin 0 in the first status row and by skin 2 in the later one.
const char kStatusBlue[] = "color:black;background: #FFFFFF;border:1px solid #F0F2F4;";
// Skin 0 gets this text rule before the hover rows, the red skins after them.
const char kOfdFont[] = "font-size:11pt;color: white;text-align: center;padding:2px;";
// Shared by both red skins for the bottom buttons; kRedHover and kRedPressed pair with it for the
// hover and pressed states.
const char kRedButton[] =
    "background-color:rgb(255, 255, 255);color: rgb(226, 41, 17);border: 2px solid;border-color:rgb(226, 41, 17);";
// Hover colours of the red bottom buttons and the cancel button; skin 0 spells its own blue
// colours inline.
const char kRedHover[] = "color:rgb(255, 255, 255);background-color:rgb(226, 41, 17);";
// Given to every skin in a row of its own, after the colour row of the same buttons.
const char kBottomButtonPadding[] = "padding: 4px 12px;";
const char kRedPressed[] =
    "color:rgb(0, 0, 0);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#FC714D,stop:1#DF202A);";

// A nullptr entry drops that row for that skin only; every other entry becomes one rule string in
// the output.
const Rule kRules[] = {
    {"#cw",
     {"background: #F0F2F4;border-radius:10px;",
      IMAGE("mainUi.png") "border-top-right-radius:10px;border-top-left-radius:10px;",
      "background: #F0F2F4;border-radius:10px;"}},
    {"#wiBtn",
     {"background-color:rgb(255, 255,255);border-bottom-left-radius:10px;",
      "background-color: rgb(255, 255, 255);border-radius:10px;",
      "background-color:rgb(255, 255,255);border-bottom-left-radius:10px;"}},
    {"QGroupBox",
     {"font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius: 5px;margin-top: 10px;",
      "font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius:3px;margin-top:2ex;",
      "font-size:9pt;border: 1px solid rgb(255, 255, 255);border-radius: 5px;margin-top: 10px;"}},
    {"QGroupBox::title",
     {"color: rgb(0, 0, 0);subcontrol-position: top left;top: -8px;",
      "color: rgb(0, 0, 0);subcontrol-position: top left;left:10px;top:0px;padding:0px;",
      "color: rgb(0, 0, 0);subcontrol-position: top left;top: -8px;"}},
    {"#gbShowPic", SAME("background-color: rgb(255, 255, 255);border-radius:8px;")},
    {"#wiTitle",
     {"background-color:rgb(255, 255, 255);border-top-right-radius:10px;border-top-left-radius:10px;",
      "background-color:rgb(241, 84, 53);border-top-right-radius:8px;border-top-left-radius:8px;",
      "background-color:rgb(241, 84, 53);font-size:12pt;border-top-right-radius:10px;border-top-left-radius:10px;"}},
    {"#laTitleTxt", {"color:rgb(0, 0, 0);", "color:rgb(255,255,255);", "color:rgb(255,255,255);"}},
    {kStatusFields, {kStatusBlue, "color:black;background:transparent; border:1px white;", nullptr}},
    {"#tableViewImages",
     {"color:#333333;font-size:9pt;background:#F0F2F4;border:0px white;gridline-color:white;",
      "color:black;font-size:9pt;background:transparent; border:0px white;gridline-color:white;",
      "color:#333333;font-size:9pt;background:#F0F2F4;border:0px white;gridline-color:white;"}},
    {"#gbPicAttr1::title", {"background: #FFFFFF;", nullptr, "background: #FFFFFF;"}},
    // The red skin without logo gives the status fields after the table rules.
    {kStatusFields, {nullptr, nullptr, kStatusBlue}},
    {"#textEditPicPath",
     {nullptr, "color:black;background:transparent; border:1px solid white;border-color:rgb(255, 255, 255);", nullptr}},
    {"#progressBarScan", {nullptr, "color:black;background-color:rgb(255, 255, 255);border:1px white;", nullptr}},
    {"#progressBarScan:chunk", {nullptr, "background-color:rgb(255, 0, 0);", nullptr}},
    {"#laTitleName", SAME(IMAGE("scanner.png"))},
    {"#btnQuit", SAME(IMAGE("quit.png"))},
    {"#btnMax", SAME(IMAGE("max.png"))},
    {"#btnMin", SAME(IMAGE("min.png"))},
    {"#laFindTxt", SAME("border-color: rgb(255, 255, 255);")},
    {"#btnQuit:hover,#btnMax:hover,#btnMin:hover", SAME("background-color:rgb(179, 200, 192);")},
    {"#laVer", SAME("background: transparent;")},
    {"#btnSet", SAME(IMAGE("set.png"))},
    {"#btnOpenCfg", SAME(IMAGE("OpenCfg.png"))},
    {"#btnSaveCfg", SAME(IMAGE("saveCfg.png"))},
    {"#btnSaveFile", SAME(IMAGE("saveFile.png"))},
    {"#btnOfd", {IMAGE("ofd-blue.png") "color: rgb(255, 255, 255);", IMAGE("ofd.png"), IMAGE("ofd.png")}},
    {"#btnOcr", {IMAGE("ofd-blue.png") "color: rgb(255, 255, 255);", IMAGE("ofd.png"), IMAGE("ofd.png")}},
    {"#btnOfd,#btnOcr", {kOfdFont, nullptr, nullptr}},
    {"#btnOpenFile", SAME(IMAGE("openPic.png"))},
    {"#btnDelFiles", SAME(IMAGE("delFiles.png"))},
    {"#btnSet:hover,#btnOpenCfg:hover,#btnSaveCfg:hover,#btnSaveFile:hover,#btnOpenFile:hover,"
     "#btnDelFiles:hover,#btnOfd:hover,#btnOcr:hover",
     SAME("background: transparent;")},
    {"#btnSet:hover", SAME(IMAGE("setHover.png"))},
    {"#btnOpenCfg:hover", SAME(IMAGE("OpenCfgHover.png"))},
    {"#btnSaveCfg:hover", SAME(IMAGE("saveCfgHover.png"))},
    {"#btnSaveFile:hover", SAME(IMAGE("saveFileHover.png"))},
    {"#btnOpenFile:hover", SAME(IMAGE("openPicHover.png"))},
    {"#btnDelFiles:hover", SAME(IMAGE("delFilesHover.png"))},
    {"#btnOfd:hover", SAME(IMAGE("ofd-new.png"))},
    {"#btnOcr:hover", SAME(IMAGE("ocr-new.png"))},
    // The red skins give the text rule of the two document buttons after
    // the hover rules.
    {"#btnOfd,#btnOcr", {nullptr, kOfdFont, kOfdFont}},
    {"#btnPicPath:hover", SAME("background-color: rgb(179, 200, 192);")},
    {"#btnPicPath",
     {IMAGE("ChooseDir-48.png"), "background-color: rgb(255, 255, 255);" IMAGE("chooseDir-32.png"),
      "background-color: rgb(255, 255, 255);" IMAGE("chooseDir-32.png")}},
    {"#btnLeftFlip", {IMAGE("leftFlip.png"), IMAGE("leftFLip-32.png"), IMAGE("leftFLip-32.png")}},
    {"#btnRIghtFlip", {IMAGE("RightFlip.png"), IMAGE("rightFlip-32.png"), IMAGE("rightFlip-32.png")}},
    {"#btnLeftFlip:hover,#btnRIghtFlip:hover", SAME("background-color: rgb(179, 200, 192);")},
    {"#btnScan", SAME("")},
    // The grey scan icon of the disabled button is the icon's own disabled
    // picture: a background picture as well would sit on the button's text.
    {"#btnScan:disabled",
     SAME("color:rgb(0, 0, 0);font-size: 12pt;background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);")},
    {"#btnScan", SAME(kScanColours)},
    {"#btnScan:hover",
     {"color:rgb(255, 255, 255);border-color:rgb(241, 84, 53);background-color:rgb(241, 84, 53);",
      "color:rgb(255, 255, 255);border-color:rgb(226, 41, 17);background-color:rgb(226, 41, 17);",
      "color:rgb(255, 255, 255);border-color:rgb(226, 41, 17);background-color:rgb(226, 41, 17);"}},
    {"#progressBarScan:chunk", {"background-color:rgb(29, 137, 239);", nullptr, "background-color:rgb(255, 0, 0);"}},
    {"#btnCancelScan",
     {"font-size: 16px;text-align :center;color:rgb(29, 137, 239);border: 2px solid;border-color:rgb(29, 137, 239);",
      "font-size: 16px;text-align :center;background-color:rgb(255, 255, 255);color:rgb(226, 41, 17);"
      "border: 2px solid;border-color:rgb(226, 41, 17);",
      "font-size: 16px;text-align :center;padding-center:100px;background-color:rgb(255, 255, 255);"
      "color:rgb(226, 41, 17);border: 2px solid;border-color:rgb(226, 41, 17);"}},
    {"#btnCancelScan:disabled",
     SAME("color:rgb(0, 0, 0);background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);font-size: 16px;")},
    {"#btnScanSet,#btnPort,#btnAbout,#btnClose",
     {"background-color:rgb(255, 255, 255);color: rgb(29, 137, 239);border: 2px solid;border-color:rgb(29, 137, 239);",
      kRedButton, kRedButton}},
    // Air between the bottom buttons' texts and their borders, whatever the
    // language; the buttons grow by it.
    {"#btnScanSet,#btnPort,#btnAbout,#btnClose", SAME(kBottomButtonPadding)},
    {"#btnScanSet:hover,#btnPort:hover,#btnAbout:hover,#btnClose:hover,#btnCancelScan:hover",
     {"color:rgb(255, 255, 255);background-color:rgb(29, 137, 239);", kRedHover, kRedHover}},
    {"#btnScanSet:pressed,#btnPort:pressed,#btnAbout:pressed,#btnClose:pressed,#btnCancelScan:pressed",
     {"color:rgb(0, 0, 0);background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);",
      kRedPressed, kRedPressed}},
};

#undef SAME
#undef IMAGE

// The scan button's colours; "%1" is where the icon sits.
const char *const kScanColourRules[kSkinCount] = {
    "background-origin: content;background-position: %1;background-repeat: no-repeat;"
    "background-color:rgb(29, 137, 239);color: rgb(255, 255, 255);font-size: 14pt;border: 2px solid;"
    "border-color:rgb(29, 137, 239);",
    "background-origin: content;background-position: %1;background-repeat: no-repeat;"
    "background-color:rgb(241, 84, 53);color:rgb(255, 255, 255);font-size: 14pt;border: 2px solid;"
    "border-color:rgb(241, 84, 53);",
    "background-origin: content;background-position: %1;background-repeat: no-repeat;"
    "background-color:rgb(241, 84, 53);color: rgb(255, 255, 255);font-size: 14pt;border: 2px solid;"
    "border-color:rgb(241, 84, 53);",
};

} // namespace

// Walks the rule table once, taking the chosen skin's column and turning each non-null entry into
// "selector{declarations}"; the scan button's colour row is filled from kScanColourRules instead
// of the table.
QStringList mainWindowSkinRules(int skin, bool russian)
{
    // Out-of-range skins, negative or 3 and above, get an empty list rather than an index past the
    // columns.
    if (skin < 0 || skin >= kSkinCount)
        return {};
    // Only skin 0 reads images from the blue folder; skins 1 and 2 share the red one.
    const QString folder = skin == 0 ? QStringLiteral(":/ui/blue/") : QStringLiteral(":/ui/red/");
    // Skin 1 puts the icon left whatever the language; skins 0 and 2 only for the Russian display,
    // so skin 2 in another language gets center.
    const bool iconLeft = russian || skin == 1;
    QStringList rules;
    for (const Rule &rule : kRules) {
        const char *declarations = rule.declarations[skin];
        // A skip, not an empty rule, so the number of strings differs by skin: skins 0 and 2 leave
        // out the rows only the red-with-logo skin fills.
        if (!declarations)
            continue;
        // The rule text is rebuilt per row; in the replace path every "%1" becomes the folder, and
        // rows without one pass unchanged.
        QString body;
        // The marker is recognised by address, not by text: only rows holding kScanColours itself
        // take this branch, while the earlier "#btnScan" row, which holds a separate literal, goes
        // through the replace path.
        if (declarations == kScanColours)
            body = QString::fromLatin1(kScanColourRules[skin])
                       .arg(iconLeft ? QStringLiteral("left") : QStringLiteral("center"));
        else
            body = QString::fromLatin1(declarations).replace(QLatin1String("%1"), folder);
        // For example the "#laVer" row yields "#laVer{background: transparent;}" for every skin.
        rules << QString::fromLatin1(rule.selector) + QLatin1Char('{') + body + QLatin1Char('}');
    }
    // One string per non-null entry, in table order, so the list carries the override order of
    // repeated selectors.
    return rules;
}
