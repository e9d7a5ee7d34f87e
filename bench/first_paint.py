#!/usr/bin/env python3
"""Waits for the window of process PID to be mapped and then to show text, and prints both times
in milliseconds from START_NS (nanoseconds since the epoch, as `date +%s%N` gives):

    bench/first_paint.py PID START_NS [LIMIT_S]

Text shows when the middle of the window (the text area of every editor measured) is mostly
light and holds some dark pixels: an unpainted window is black on this X server, an empty view
is light only. Prints "- -" when the limit passes first.
"""
import ctypes
import subprocess
import sys
import time


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int)]


def main():
    pid, start = sys.argv[1], int(sys.argv[2])
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    display = x11.XOpenDisplay(None)
    root = x11.XDefaultRootWindow(display)
    elapsed = lambda: (time.time_ns() - start) / 1e6
    window = ''
    while not window:
        if elapsed() > limit * 1000:
            print('- -')
            return
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', pid],
                               capture_output=True, text=True).stdout.split()
        window = found[-1] if found else ''
    mapped = elapsed()
    geometry = dict(line.split('=') for line in subprocess.run(
        ['xdotool', 'getwindowgeometry', '--shell', window], capture_output=True,
        text=True).stdout.split())
    x, y = int(geometry['X']), int(geometry['Y'])
    w, h = int(geometry['WIDTH']), int(geometry['HEIGHT'])
    left, top, width, height = x + w // 5, y + h * 3 // 10, w * 3 // 5, h * 2 // 5
    while elapsed() <= limit * 1000:
        image = x11.XGetImage(display, root, left, top, width, height, 0xFFFFFFFF, 2)
        if image:
            data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
            stride = image.contents.bytes_per_line
            x11.XDestroyImage(image)
            light = dark = 0
            for row in range(0, height, 2):
                line = data[row * stride:row * stride + width * 4]
                for i in range(0, len(line), 4):
                    total = line[i] + line[i + 1] + line[i + 2]
                    if total >= 600:
                        light += 1
                    elif total < 384:
                        dark += 1
            pixels = width * ((height + 1) // 2)
            if light * 2 >= pixels and dark * 300 >= pixels:
                print('%.0f %.0f' % (mapped, elapsed()))
                return
        time.sleep(0.002)
    print('%.0f -' % mapped)


main()
