# Prints whether the X display shows a pointer now ("shown" or "hidden", then its size): the cursor image
# the server draws (XFixes), shown when any of its pixels is not wholly transparent.
#   DISPLAY=:N python3 pointer_shown.py
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6"); xf = ctypes.CDLL("libXfixes.so.3")
class Img(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort), ("serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)), ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
xf.XFixesGetCursorImage.restype = ctypes.POINTER(Img)
xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
d = x11.XOpenDisplay(None)
if not d: sys.exit(2)
im = xf.XFixesGetCursorImage(d)
if not im: sys.exit(2)
i = im.contents
seen = any((i.pixels[k] >> 24) & 0xFF for k in range(i.width * i.height))
print("shown" if seen else "hidden", i.width, i.height)
