#!/usr/bin/env python3
"""What the window tests need of the X server beyond xdotool and xwininfo.

  xwindow.py close WINDOW              ask a window to close, as a window
                                       manager's close button does
  xwindow.py ink FILE X Y W H          count the dark pixels of a rectangle of
                                       an xwd capture of one window
  xwindow.py digest FILE X Y W H       a digest of the pixels of that rectangle
  xwindow.py png FILE OUT              turn an xwd capture into a PNG
  xwindow.py same-icon ICO < PROPERTY  whether the window icon that
                                       `xprop -notype 32c _NET_WM_ICON` printed
                                       holds the 32-bit image of the .ico file

Plain Xvfb runs no window manager, so nobody turns Alt+F4 or a close request
on the root window into WM_DELETE_WINDOW: this sends it straight to the window.
"""
import ctypes
import ctypes.util
import hashlib
import struct
import sys
import zlib


def close(window):
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):  # an XEvent is 24 longs whatever its kind
        _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    event = Event()
    event.message.type = 33  # ClientMessage
    event.message.window = window
    event.message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.message.format = 32
    event.message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.message.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        sys.exit("cannot send the close request")
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def read_xwd(path):
    """Width, height and a function giving (r, g, b) at x, y of an xwd file."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        sys.exit(f"{path}: not an xwd file of version 7")
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel != 32:
        sys.exit(f"{path}: {bits_per_pixel} bits per pixel, expected 32")
    pixels = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(m, shift(m)) for m in (red_mask, green_mask, blue_mask)]

    def rgb(x, y):
        (value,) = struct.unpack_from(order + "I", data, pixels + y * bytes_per_line + 4 * x)
        return tuple((value & m) >> s for m, s in shifts)

    return width, height, rgb


def ink(path, x0, y0, w, h):
    width, height, rgb = read_xwd(path)
    dark = 0
    for y in range(max(0, y0), min(height, y0 + h)):
        for x in range(max(0, x0), min(width, x0 + w)):
            if sum(rgb(x, y)) < 3 * 0x80:
                dark += 1
    return dark


def digest(path, x0, y0, w, h):
    width, height, rgb = read_xwd(path)
    pixels = bytearray()
    for y in range(max(0, y0), min(height, y0 + h)):
        for x in range(max(0, x0), min(width, x0 + w)):
            pixels += bytes(rgb(x, y))
    return hashlib.sha1(pixels).hexdigest()


def png(path, out):
    width, height, rgb = read_xwd(path)
    raw = bytearray()
    for y in range(height):
        raw += b"\0"
        for x in range(width):
            raw += bytes(rgb(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def ico_pixels(path):
    """Width, height and 0xAARRGGBB pixels, top row first, of an .ico's first image."""
    data = open(path, "rb").read()
    size, offset = struct.unpack_from("<II", data, 6 + 8)
    header, width, height, _, bits = struct.unpack_from("<IiiHH", data, offset)
    if bits != 32:
        sys.exit(f"{path}: {bits} bits per pixel, expected 32")
    height //= 2
    rows = []
    for y in range(height):
        row = offset + header + (height - 1 - y) * width * 4
        rows += [b | g << 8 | r << 16 | a << 24 for b, g, r, a in struct.iter_unpack("BBBB", data[row:row + width * 4])]
    return width, height, rows


def same_icon(ico, prop):
    values = [int(v) for v in prop.split("=", 1)[1].split(",")] if "=" in prop else []
    want = ico_pixels(ico)
    # The property lists images one after the other: width, height, pixels.
    while len(values) >= 2:
        width, height = values[0], values[1]
        if (width, height, values[2:2 + width * height]) == want:
            return True
        values = values[2 + width * height:]
    return False


def main(args):
    if len(args) == 2 and args[0] == "close":
        close(int(args[1], 0))
    elif len(args) == 6 and args[0] == "ink":
        print(ink(args[1], *(int(a) for a in args[2:6])))
    elif len(args) == 6 and args[0] == "digest":
        print(digest(args[1], *(int(a) for a in args[2:6])))
    elif len(args) == 2 and args[0] == "same-icon":
        if not same_icon(args[1], sys.stdin.read()):
            sys.exit("the window's icon is not the one of " + args[1])
    elif len(args) == 3 and args[0] == "png":
        png(args[1], args[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
