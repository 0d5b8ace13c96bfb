#!/usr/bin/env bash
# Draws the settings panel's own simple artwork (ImageMagick): the pictures
# of setting.qrc. The files are checked in; run this only to redraw them:
# scanner/resources/makeSettingArtwork.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
IM=/usr/bin/convert

mkdir -p new/prefix/resUi ui/blue ui/red
# Window icon: a gear.
"$IM" -size 32x32 xc:none -fill none -stroke "rgb(56,100,135)" -strokewidth 2 \
    -draw "circle 16,16 16,8 line 16,2 16,6 line 16,26 16,30 line 2,16 6,16 line 26,16 30,16" \
    new/prefix/resUi/set3.png
# Grounds of the tab pages and of the red container.
"$IM" -size 600x600 gradient:"rgb(255,255,255)"-"rgb(240,246,253)" ui/blue/setUi.png
"$IM" -size 600x600 gradient:"rgb(255,255,255)"-"rgb(255,244,240)" ui/red/setUiTable.png
"$IM" -size 620x680 gradient:"rgb(253,236,230)"-"rgb(245,245,247)" ui/red/setUiMain.png
# Drop-down arrows of the combo boxes.
"$IM" -size 32x32 xc:none -fill "rgb(29,137,239)" -stroke none -draw "polygon 9,12 23,12 16,21" ui/blue/arrows32.png
"$IM" -size 32x32 xc:none -fill "rgb(241,84,53)" -stroke none -draw "polygon 9,12 23,12 16,21" ui/red/arrows3.png
# Tick of a checked box on the red skins.
"$IM" -size 15x15 xc:none -fill none -stroke white -strokewidth 2 -draw "polyline 3,8 6,11 12,4" ui/red/check-red-1-7.png
