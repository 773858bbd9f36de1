"""Plain Xlib through ctypes, for the few calls that no command-line tool makes."""
import ctypes
import ctypes.util


def open_display(display):
    """libX11 with the calls every user here makes declared, and a connection to `display`."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    vp, ul = ctypes.c_void_p, ctypes.c_ulong
    x.XOpenDisplay.restype = vp
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ul
    x.XDefaultRootWindow.argtypes = [vp]
    x.XInternAtom.restype = ul
    x.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    x.XFlush.argtypes = [vp]
    x.XFree.argtypes = [vp]
    x.XCloseDisplay.argtypes = [vp]
    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    return x, dpy
