#!/usr/bin/env bash
# Draws the main window's own simple artwork (ImageMagick): the pictures of
# mainwindow.qrc and mainwindowskin.qrc. The files are checked in; run this
# only to redraw them:  scanner/resources/makeArtwork.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
IM=/usr/bin/convert
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# glyph FILE SIZE COLOUR DRAW...: a transparent square with strokes in COLOUR.
glyph() {
    local file="$1" size="$2" colour="$3"; shift 3
    mkdir -p "$(dirname "$file")"
    "$IM" -size "${size}x${size}" xc:none -fill none -stroke "$colour" -strokewidth 3 "$@" "$file"
}
# Shapes on a 48 x 48 grid, scaled with the picture.
gear()    { echo "circle 24,24 24,12 line 24,4 24,10 line 24,38 24,44 line 4,24 10,24 line 38,24 44,24"; }
folder()  { echo "polyline 6,14 18,14 22,18 42,18 42,38 6,38 6,14"; }
disk()    { echo "rectangle 8,8 40,40 rectangle 15,8 33,18 rectangle 14,26 34,40"; }
picture() { echo "rectangle 6,10 42,38 polyline 10,34 20,22 28,30 32,26 38,34 circle 33,17 33,20"; }
bin()     { echo "line 10,12 38,12 line 20,8 28,8 polyline 13,12 15,40 33,40 35,12 line 21,18 21,34 line 27,18 27,34"; }
doc()     { echo "polyline 12,6 30,6 38,14 38,42 12,42 12,6 polyline 30,6 30,14 38,14"; }
# arc CX CY R FROM TO: a circular arc as short lines, angles in degrees
# counted counter-clockwise from the right. (This ImageMagick closes a stroked
# open path or polyline wider than 2 pixels, so the arc is drawn line by line.)
arc() {
    awk -v cx="$1" -v cy="$2" -v r="$3" -v a="$4" -v b="$5" 'BEGIN {
        n = 36
        for (i = 0; i <= n; i++) { t = (a + (b - a) * i / n) * atan2(0, -1) / 180; x[i] = cx + r * cos(t); y[i] = cy - r * sin(t) }
        for (i = 0; i < n; i++) printf "line %.2f,%.2f %.2f,%.2f ", x[i], y[i], x[i + 1], y[i + 1]
    }'
}
# Turn arrows: an open circle whose head, at the top, points the way it
# turns. Left: counter-clockwise, open at the upper left; right: its mirror.
arrowL()  { echo "stroke-linecap round $(arc 24 26 14 190 460) line 25,5.5 18.5,12.5 line 18.5,12.5 25,19.5"; }
arrowR()  { echo "stroke-linecap round $(arc 24 26 14 350 80) line 23,5.5 29.5,12.5 line 29.5,12.5 23,19.5"; }
text()    { echo "-stroke none -fill $1 -font $FONT -pointsize $2 -gravity center -annotate +0+0 $3"; }

skin() {
    local dir="$1" accent="$2" hover="$3"
    local name shape
    for pair in set:gear OpenCfg:folder saveCfg:disk saveFile:disk openPic:picture delFiles:bin; do
        name="${pair%%:*}"; shape="${pair##*:}"
        glyph "$dir/$name.png" 48 "$accent" -draw "$($shape)"
        glyph "$dir/${name}Hover.png" 48 "$hover" -strokewidth 4 -draw "$($shape)"
    done
    # shellcheck disable=SC2046
    glyph "$dir/ofd-new.png" 48 "$hover" -draw "$(doc)" $(text "$hover" 11 ofd)
    # shellcheck disable=SC2046
    glyph "$dir/ocr-new.png" 48 "$hover" -draw "$(doc)" $(text "$hover" 11 ocr)
}

skin ui/blue "rgb(29,137,239)" "rgb(12,96,190)"
skin ui/red "rgb(241,84,53)" "rgb(226,41,17)"

# Blue-only and red-only pictures.
glyph ui/blue/ofd-blue.png 48 none -fill "rgb(29,137,239)" -draw "roundrectangle 4,4 44,44 8,8"
glyph ui/red/ofd.png 48 none -fill "rgb(241,84,53)" -draw "roundrectangle 4,4 44,44 8,8"
glyph ui/blue/ChooseDir-48.png 48 "rgb(29,137,239)" -draw "$(folder)"
glyph ui/red/chooseDir-32.png 32 "rgb(241,84,53)" -strokewidth 2 -draw "scale 0.66,0.66 $(folder)"
glyph ui/blue/leftFlip.png 48 "rgb(29,137,239)" -draw "$(arrowL)"
glyph ui/blue/RightFlip.png 48 "rgb(29,137,239)" -draw "$(arrowR)"
glyph ui/red/leftFLip-32.png 32 "rgb(241,84,53)" -strokewidth 2 -draw "scale 0.66,0.66 $(arrowL)"
glyph ui/red/rightFlip-32.png 32 "rgb(241,84,53)" -strokewidth 2 -draw "scale 0.66,0.66 $(arrowR)"
glyph ui/red/scanIcon.png 26 white -strokewidth 2 -draw "rectangle 3,6 23,20 line 3,13 23,13"
glyph ui/red/scanIcon--.png 26 "rgb(90,90,90)" -strokewidth 2 -draw "rectangle 3,6 23,20 line 3,13 23,13"
mkdir -p ui/red/new
"$IM" -size 666x537 gradient:"rgb(255,244,240)"-"rgb(255,255,255)" ui/red/new/listDeviceUi.png
"$IM" -size 1227x909 gradient:"rgb(253,236,230)"-"rgb(245,245,247)" ui/red/mainUi.png

# Pictures of the main window's form and actions.
glyph new/prefix/resUi/save.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(disk)"
glyph new/prefix/resUi/open.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(folder)"
glyph new/prefix/resUi/saveAs.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(picture)"
glyph new/prefix/resUi/file-search-fill.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(doc)" -draw "circle 18,20 18,26 line 22,24 28,30"
glyph new/prefix/resUi/ofd.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(doc)"
glyph new/prefix/resUi/copy.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "rectangle 6,10 20,28 rectangle 12,4 26,22"
glyph new/prefix/resUi/set2.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(gear)"
glyph new/prefix/resUi/del.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(bin)"
glyph new/prefix/images/4.png 32 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.66,0.66 $(doc)" -draw "line 10,18 22,18 line 10,23 22,23"
glyph new/prefix/images/12@2x.png 24 "rgb(56,100,135)" -strokewidth 2 -draw "scale 0.5,0.5 $(arrowL)"
glyph new/prefix/images/Light.png 24 "rgb(240,170,20)" -strokewidth 2 -draw "circle 12,12 12,7 line 12,1 12,3 line 12,21 12,23 line 1,12 3,12 line 21,12 23,12"
glyph new/prefix/images/Sharpness.png 24 "rgb(56,100,135)" -strokewidth 2 -draw "circle 12,12 12,3" -fill "rgb(56,100,135)" -draw "path 'M 12,3 A 9,9 0 0,1 12,21 Z'"
"$IM" -size 392x512 xc:white -fill "rgb(214,48,49)" -stroke none \
    -draw "polygon 40,24 280,24 352,96 352,488 40,488" -fill "rgb(240,140,140)" -draw "polygon 280,24 352,96 280,96" \
    -fill white -font "$FONT" -pointsize 120 -gravity center -annotate +0+60 pdf -quality 90 new/prefix/images/pdfView.jpg
