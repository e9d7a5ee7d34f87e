#!/usr/bin/env python3
"""Starts an editor and times how long its window takes to be mapped and to show text:

    bench/first_paint.py LIMIT_S COMMAND...

prints the editor's process id and both times in milliseconds from the start ("-" for one that
did not come within LIMIT_S seconds); the editor goes on running. The window is found through
Xlib by its _NET_WM_PID, with or without a window manager's frame around it. Text shows when
the middle of the window (the text area of every editor measured) is mostly light and holds some
dark pixels: an unpainted window is black on this X server, an empty view is light only.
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


class XWindowAttributes(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int),
                ('height', ctypes.c_int), ('border_width', ctypes.c_int), ('depth', ctypes.c_int),
                ('visual', ctypes.c_void_p), ('root', ctypes.c_ulong), ('class_', ctypes.c_int),
                ('bit_gravity', ctypes.c_int), ('win_gravity', ctypes.c_int),
                ('backing_store', ctypes.c_int), ('backing_planes', ctypes.c_ulong),
                ('backing_pixel', ctypes.c_ulong), ('save_under', ctypes.c_int),
                ('colormap', ctypes.c_ulong), ('map_installed', ctypes.c_int),
                ('map_state', ctypes.c_int), ('all_event_masks', ctypes.c_long),
                ('your_event_mask', ctypes.c_long), ('do_not_propagate_mask', ctypes.c_long),
                ('override_redirect', ctypes.c_int), ('screen', ctypes.c_void_p)]


def load_x11():
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong))]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(XWindowAttributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x11.XTranslateCoordinates.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    return x11


# A window may go away between being listed and being asked about; that is no failure here.
IGNORE_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def children_of(x11, display, window):
    root_out, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root_out), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return []
    listed = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return listed


def owner_of(x11, display, window, pid_atom):
    kind, size = ctypes.c_ulong(), ctypes.c_int()
    items, after = ctypes.c_ulong(), ctypes.c_ulong()
    value = ctypes.POINTER(ctypes.c_ulong)()
    if x11.XGetWindowProperty(display, window, pid_atom, 0, 1, 0, 6, ctypes.byref(kind),
                              ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                              ctypes.byref(value)) != 0:
        return None
    owner = value[0] if items.value == 1 else None
    if value:
        x11.XFree(value)
    return owner


def mapped_window(x11, display, root, pid_atom, pid):
    """The largest viewable top-level window of the process, as (x, y, width, height) on the
    root. A window manager puts each top-level window into a frame of its own: the process's
    window is then a child (or grandchild) of a child of the root."""
    best = None
    level = children_of(x11, display, root)
    for depth in range(3):
        below = []
        for window in level:
            if owner_of(x11, display, window, pid_atom) != pid:
                if depth < 2:
                    below.extend(children_of(x11, display, window))
                continue
            attributes = XWindowAttributes()
            if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)) or \
                    attributes.map_state != 2:
                continue
            x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            x11.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(x),
                                      ctypes.byref(y), ctypes.byref(child))
            if best is None or attributes.width * attributes.height > best[2] * best[3]:
                best = (x.value, y.value, attributes.width, attributes.height)
        if best is not None:
            return best
        level = below
    return None


def shows_text(x11, display, root, left, top, width, height, classes):
    image = x11.XGetImage(display, root, left, top, width, height, 0xFFFFFFFF, 2)
    if not image:
        return False
    stride = image.contents.bytes_per_line
    data = ctypes.string_at(image.contents.data, stride * height)
    x11.XDestroyImage(image)
    # Every pixel's green byte (the order is blue, green, red, unused) sorted into dark, middle
    # and light by a table, so that the counting runs at C speed.
    green = b''.join(data[row * stride + 1:row * stride + width * 4:4]
                     for row in range(height)).translate(classes)
    return green.count(b'l') * 2 >= len(green) and green.count(b'd') * 300 >= len(green)


def main():
    limit = float(sys.argv[1])
    x11 = load_x11()
    display = x11.XOpenDisplay(None)
    x11.XSetErrorHandler(IGNORE_ERRORS)
    root = x11.XDefaultRootWindow(display)
    pid_atom = x11.XInternAtom(display, b'_NET_WM_PID', 0)
    classes = bytes(b'd' * 128 + b'm' * 72 + b'l' * 56)
    start = time.monotonic()
    editor = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = lambda: (time.monotonic() - start) * 1000
    mapped = painted = '-'
    geometry = None
    while elapsed() <= limit * 1000 and geometry is None:
        geometry = mapped_window(x11, display, root, pid_atom, editor.pid)
        if geometry is None:
            time.sleep(0.001)
    if geometry is not None:
        mapped = '%.0f' % elapsed()
        x, y, w, h = geometry
        region = (x + w // 5, y + h * 3 // 10, w * 3 // 5, h * 2 // 5)
        while elapsed() <= limit * 1000:
            if shows_text(x11, display, root, *region, classes):
                painted = '%.0f' % elapsed()
                break
            time.sleep(0.001)
    print(editor.pid, mapped, painted)


main()
