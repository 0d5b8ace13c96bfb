// The panel's three skins: blue, red with the maker's look, and red on the
// plain blue ground.
#include "setting.h"

#include "ui_setting.h"

namespace {

// The look of one skin, as C strings that skinRules puts into the style rules by position. Each
// value must fit the rule it lands in. For example, wi is a rule body without braces, and
// imageFolder ends in a slash because picture file names are appended to it directly.
struct SkinLook
{
    const char *wi;           // rule body of the container
    const char *pageImage;    // border image of the four tab pages
    bool checkBoxes;          // red check boxes
    const char *tabSelected;  // text colour of the selected tab
    bool labelViewRadius;     // rounded preview canvas
    const char *titleGround;  // title-bar background
    const char *titleText;    // title text colour
    const char *imageFolder;  // title-bar pictures
    const char *groupBox;     // rule body of every group box
    const char *groupGround;  // background of the named groups
    const char *accent;       // action buttons
    const char *pressedFrom;  // pressed gradient
    // Right end of the horizontal pressed gradient; pressedFrom is its left end.
    const char *pressedTo;
    // Background of every combo box; it also shows behind the combo's rounded top corners.
    const char *comboGround;
    // Resource path of the drop-down arrow picture drawn in each combo box.
    const char *arrowImage;
    // Background of the arrow area while the pointer is over it.
    const char *arrowHover;
    const char *selection;    // selected text in the drop-down lists
};

// Skin 0 of applySkin. The values follow the struct's declaration order, so reordering the fields
// shifts every value into the wrong rule without an error.
const SkinLook kBlue = {
    "background:#F0F2F4;border-radius:10px;",
    ":/ui/blue/setUi.png",
    false,
    "rgb(29, 137, 239)",
    true,
    "white",
    "black",
    ":/ui/blue/",
    "font-size:9pt;border-radius:2px;border:1px solid rgb(240,242,244);background:#FFFFFF;margin-top:10px;",
    "#FFFFFF",
    "rgb(29, 137, 239)",
    "#B4D3F5",
    "#3690EF",
    "#F0F2F4",
    ":/ui/blue/arrows32.png",
    "rgb(29, 137, 239)",
    "rgb(29, 137, 239)",
};

// Skin 1. Its container body carries its own border image, the check boxes are red, and the
// preview canvas corners stay square.
const SkinLook kRed = {
    "border-image:url(:/ui/red/setUiMain.png);border-top-left-radius:8px;border-top-right-radius:8px;",
    ":/ui/red/setUiTable.png",
    true,
    "rgb(241, 84, 53)",
    false,
    "rgb(241, 84, 53)",
    "white",
    ":/ui/red/",
    "font-size:9pt;border:1px solid white;border-radius:5px;background:white;margin-top:10px;",
    "transparent",
    "rgb(226, 41, 17)",
    "#FC714D",
    "#DF202A",
    "white",
    ":/ui/red/arrows3.png",
    "rgb(255, 85, 0)",
    "rgb(255, 85, 0)",
};

// Red accents on the blue skin's ground and pages, without the maker's look.
SkinLook redWithoutLogo()
{
    // Starts from the whole red look, so only the two fields replaced below come from blue. The
    // red check boxes, square canvas, title colours and accents all stay red.
    SkinLook look = kRed;
    look.wi = kBlue.wi;
    look.pageImage = kBlue.pageImage;
    // Its choices are not held at 120 pixels: longer entries (Russian ones)
    // would be cut.
    return look;
}

// The %1 is filled with nothing, :hover or :pressed, and arg replaces every %1. So all eight
// selectors get the same state; with :hover the list starts
// #btnScanArgsSet:hover,#btnCancelRoi:hover.
const char kActionButtons[] = "#btnScanArgsSet%1,#btnCancelRoi%1,#btnClearPreview%1,#btnGetRoi%1,"
                              "#btnGetPreview%1,#btnCovertToPdf%1,#btnClearAllPics%1,#btnSysSet%1";

// applySkin joins these rules with no separator, so each rule must end in its own closing brace.
QStringList skinRules(const SkinLook &look)
{
    const QString accent = QString::fromLatin1(look.accent);
    const QString buttons = QString::fromLatin1(kActionButtons);
    const QString folder = QString::fromLatin1(look.imageFolder);
    QStringList rules;
    // The look's body goes into #wi as is: the red body brings a border image, while the blue one
    // only sets a background and a radius.
    rules << QStringLiteral("#wi{%1}").arg(QLatin1String(look.wi))
          << QStringLiteral("#tabScanSet,#tabSysSet,#tabPreSet,#tabScanTest{border-image:url(%1);"
                            "border-top-left-radius:8px;border-top-right-radius:8px;}")
                 .arg(QLatin1String(look.pageImage));
    // Without red check boxes no indicator rule is written, so the default indicators of the style
    // show.
    if (look.checkBoxes)
        rules << QStringLiteral("QCheckBox::indicator{width:15px;height:15px;background:white;"
                                "border:1px solid rgb(204,204,204);border-radius:2px;}")
              << QStringLiteral("QCheckBox::indicator:checked{background:rgb(241, 84, 53);"
                                "image:url(:/ui/red/check-red-1-7.png);border:1px solid rgb(241, 84, 53);"
                                "border-radius:2px;}");
    // On labelView the radius is added only when the look asks for it; otherwise %1 becomes empty
    // and only the background and border remain.
    rules << QStringLiteral("QTabBar::tab{font-size:10pt;min-width:220px;min-height:30px;padding:2px;"
                            "border-top-left-radius:8px;border-top-right-radius:8px;}")
          << QStringLiteral("QTabBar::tab:selected{background:white;color:%1;}").arg(QLatin1String(look.tabSelected))
          << QStringLiteral("#labelView{background:white;border:2px solid #D5E3FB;%1}")
                 .arg(look.labelViewRadius ? QStringLiteral("border-radius:5px;") : QString())
          << QStringLiteral("#wiTitle{background:%1;border-top-left-radius:10px;border-top-right-radius:10px;}")
                 .arg(QLatin1String(look.titleGround))
          << QStringLiteral("#laTitleTxt{color:%1;}").arg(QLatin1String(look.titleText))
          << QStringLiteral("#labelShowText{color:black;}")
          << QStringLiteral("#laTitleName{border-image:url(%1scanner.png);}").arg(folder)
          << QStringLiteral("#btnQuit{border-image:url(%1quit.png);}").arg(folder)
          << QStringLiteral("#btnMax{border-image:url(%1max.png);}").arg(folder)
          << QStringLiteral("#btnMin{border-image:url(%1min.png);}").arg(folder)
          << QStringLiteral("#btnQuit:hover,#btnMax:hover,#btnMin:hover{background:rgb(179, 200, 192);}")
          << QStringLiteral("#laFindTxt{border-color:white;}")
          << QStringLiteral("QGroupBox{%1}").arg(QLatin1String(look.groupBox))
          << QStringLiteral("QGroupBox::title{color:black;subcontrol-position:top left;top:-8px;}")
          << QStringLiteral("#gbScanParSet,#gbScanParSetEx,#gBLanSet,#gbSkin,#gBPushScan,#gbLog,#gbIDScan,"
                            "#gbJpgToPdf,#gbScanFileName{border:1px solid white;border-radius:5px;background:%1;}")
                 .arg(QLatin1String(look.groupGround))
          << buttons.arg(QString()) + QStringLiteral("{background:white;color:%1;border:2px solid %1;}").arg(accent)
          << buttons.arg(QStringLiteral(":hover")) + QStringLiteral("{color:white;background:%1;}").arg(accent)
          << buttons.arg(QStringLiteral(":pressed"))
                 + QStringLiteral("{color:white;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);}")
                       .arg(QLatin1String(look.pressedFrom), QLatin1String(look.pressedTo))
          << QStringLiteral("#btnCancelRoi:disabled,#btnClearPreview:disabled,#btnGetRoi:disabled,"
                            "#btnGetPreview:disabled{color:black;background:rgb(213, 227, 251);}")
          << QStringLiteral("#spPicCounts{min-width:70px;max-width:190px;border:1px solid;}"
                            "#spPicCounts::down-button{subcontrol-position:bottom right;width:25px;}"
                            "#spPicCounts::up-button{subcontrol-position:top right;width:25px;}")
          << QStringLiteral("QComboBox{border:1px;border-top-left-radius:8px;border-top-right-radius:8px;"
                            "padding:1px 18px 1px 3px;background:%1;min-width:120px;combobox-popup:0;"
                            "font-size:10pt;}")
                 .arg(QLatin1String(look.comboGround))
          << QStringLiteral("QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;"
                            "width:30px;image:url(%1);}")
                 .arg(QLatin1String(look.arrowImage))
          << QStringLiteral("QComboBox::drop-down:hover{background:%1;}").arg(QLatin1String(look.arrowHover))
          // The drop-down lists are as tall as their entries: a fixed least
          // height left a short list (three file formats) in a tall blank box.
          << QStringLiteral("#gbScanParSet QComboBox QAbstractItemView,#gbScanParSetEx QComboBox QAbstractItemView,"
                            "#gBLanSet QComboBox QAbstractItemView,#gbSkin QComboBox QAbstractItemView{"
                            "background:white;selection-color:%1;selection-background-color:white;}")
                 .arg(QLatin1String(look.selection));
    return rules;
}

} // namespace

// Skins 0, 1 and 2 pick blue, red, and red on the blue ground. Any other number returns before
// either sheet is touched, so the skin already shown stays.
void setting::applySkin(int skin)
{
    // Left unset here: every case below fills it, and the default case returns before it is read.
    SkinLook look;
    switch (skin) {
    case 0:
        look = kBlue;
        break;
    case 1:
        look = kRed;
        break;
    case 2:
        look = redWithoutLogo();
        break;
    default:
        return;
    }
    // Both sheets are emptied first. A widget's own sheet takes precedence over its parent's, so
    // anything left on wi would override the panel's new rules.
    setStyleSheet(QString());
    ui->wi->setStyleSheet(QString());
    // The whole skin goes on the panel alone and reaches wi and every other child through the
    // cascade, which is why wi's own sheet stays empty.
    setStyleSheet(skinRules(look).join(QString()));
}
