#!/usr/bin/env python3
# Draws the device search's own simple artwork (pictures of searchDevice.qrc)
# with nothing but the standard library. The files are checked in; run this
# only to redraw them:  python3 scanner/resources/makeSearchArtwork.py
import math
import os
import struct
import sys
import zlib

def png(path, w, h, pixel):
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            row += bytes([max(0, min(255, int(v))) for v in (r, g, b, a)])
        rows.append(bytes(row))
    raw = b''.join(rows)
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

def cover(d):  # anti-aliased coverage from signed distance (negative inside)
    return max(0.0, min(1.0, 0.5 - d))

def rounded_rect_d(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    inside_core = (x0 + r <= x <= x1 - r) or (y0 + r <= y <= y1 - r)
    dx, dy = x - cx, y - cy
    if x0 <= x <= x1 and y0 <= y <= y1 and inside_core:
        return -min(x - x0, x1 - x, y - y0, y1 - y)
    return math.hypot(dx, dy) - r

def over(dst, src, a):
    return tuple(dst[i] * (1 - a) + src[i] * a for i in range(3)) + (min(255, dst[3] + (255 - dst[3]) * a),)

def blend(base, layers):
    c = base
    for col, a in layers:
        if a > 0:
            c = over(c, col, a)
    return c

def frame(accent):
    # A light panel with a soft top band in the skin's colour.
    def px(x, y, w=240, h=170):
        t = y / h
        bg = (250 - 8 * t, 251 - 6 * t, 253 - 4 * t, 255)
        band = cover(rounded_rect_d(x, y, 0, 0, w, 18, 0)) * 0.18
        return blend(bg, [(accent, band)])
    return px

def printer_with_lens(accent):
    # A simple printer, and a magnifying glass over its corner.
    def px(x, y):
        c = (0, 0, 0, 0)
        body = rounded_rect_d(x, y, 10, 30, 70, 62, 6)
        paper = rounded_rect_d(x, y, 22, 14, 58, 34, 2)
        tray = rounded_rect_d(x, y, 20, 56, 60, 72, 2)
        slot = rounded_rect_d(x, y, 18, 44, 62, 48, 1)
        layers = [((255, 255, 255), cover(paper)), ((120, 126, 134), cover(abs(paper) - 1.2)),
                  ((90, 96, 106), cover(body)), ((240, 242, 244), cover(tray)), ((60, 64, 70), cover(slot))]
        lens_c = (60, 52)
        ring = abs(math.hypot(x - lens_c[0], y - lens_c[1]) - 14) - 3
        glass = math.hypot(x - lens_c[0], y - lens_c[1]) - 12
        # handle along the diagonal
        hx, hy = x - lens_c[0], y - lens_c[1]
        along = (hx + hy) / math.sqrt(2)
        across = abs(hx - hy) / math.sqrt(2)
        handle = max(across - 3.5, max(14 - along, along - 30))
        layers += [((200, 225, 250), cover(glass) * 0.55), (accent, cover(ring)), (accent, cover(handle))]
        return blend(c, layers)
    return px

def device_icon():
    def px(x, y):
        body = rounded_rect_d(x, y, 3, 11, 29, 25, 3)
        paper = rounded_rect_d(x, y, 9, 4, 23, 13, 1)
        slot = rounded_rect_d(x, y, 8, 18, 24, 20, 0.5)
        return blend((0, 0, 0, 0), [((255, 255, 255), cover(paper)), ((29, 137, 239), cover(body)), ((255, 255, 255), cover(slot))])
    return px

blue = (29, 137, 239)
red = (226, 41, 17)
root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
png(root + '/ui/blue/findUi.png', 240, 170, frame(blue))
png(root + '/ui/red/findUi.png', 240, 170, frame(red))
png(root + '/ui/blue/findDevices.png', 90, 85, printer_with_lens(blue))
png(root + '/ui/red/findDevices.png', 90, 85, printer_with_lens(red))
png(root + '/new/prefix/resUi/deviceM.png', 32, 32, device_icon())
